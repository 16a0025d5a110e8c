// Flushing saves to the disk: a save directory the game made for itself (and
// removes at the end of the run) is written without flushes; a directory the
// player named keeps every one, also when reached through a link from a
// temporary directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "app/app.h"
#include "app/bot.h"
#include "app/save_dir.h"
#include "runtime/safe_file.h"

namespace eg {
namespace {

namespace fs = std::filesystem;

// A directory of the player's: made here, not by the game's TempDir.
class PlayersDir {
 public:
  PlayersDir() {
    std::string pattern = (fs::temp_directory_path() / "eg-players-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PlayersDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The flushes one write of `path` makes.
std::uint64_t flushesOf(const fs::path& path) {
  const std::uint64_t before = diskFlushCount();
  std::string error;
  EXPECT_TRUE(writeFileSafely(path, "gold=1\n", error)) << error;
  return diskFlushCount() - before;
}

TEST(SaveFlushes, OnlyAPlayersDirectoryIsFlushed) {
  PlayersDir players;
  ASSERT_FALSE(players.path().empty());
  fs::path gone;
  {
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    gone = temp.path();
    EXPECT_EQ(flushesOf(temp.path() / "save.sav"), 0u);
    fs::create_directory(temp.path() / "replays");
    EXPECT_EQ(flushesOf(temp.path() / "replays" / "a.egr"), 0u);
    // The file and the directory's rename, for a file that lands outside.
    EXPECT_EQ(flushesOf(players.path() / "save.sav"), 2u);
    fs::create_symlink(players.path() / "save.sav", temp.path() / "linked.sav");
    EXPECT_EQ(flushesOf(temp.path() / "linked.sav"), 2u);
    fs::create_directory_symlink(players.path(), temp.path() / "elsewhere");
    EXPECT_EQ(flushesOf(temp.path() / "elsewhere" / "other.sav"), 2u);
  }
  // Once removed, a directory made again under the name is the player's.
  fs::create_directory(gone);
  EXPECT_EQ(flushesOf(gone / "save.sav"), 2u);
  fs::remove_all(gone);
}

TEST(SaveFlushes, AnAutoplayRunFlushesOnlyWhenGivenASaveDirectory) {
  PlayersDir players;
  ASSERT_FALSE(players.path().empty());
  const auto run = [](const std::string& saveDir) {
    AppOptions o;
    o.headless = o.autoplay = true;
    o.levels = 2;
    o.seed = 1;
    o.saveDir = saveDir;
    std::ostringstream out, err;
    const std::uint64_t before = diskFlushCount();
    EXPECT_EQ(runAutoplay(o, out, err), 0) << err.str();
    return diskFlushCount() - before;
  };
  EXPECT_EQ(run(""), 0u);
  EXPECT_GT(run(players.path().string()), 0u);
  EXPECT_TRUE(fs::is_regular_file(players.path() / "save.sav"));
}

}  // namespace
}  // namespace eg
