// Every file the game reads or writes, with something hostile or careless in
// its place: a pipe, a device, links to a device, out of the directory and to
// nothing, a huge file, garbage, a byte-order mark, a file it may not read, a
// directory. Each read ends at once with the outcome the table gives, and a
// write either lands or leaves what was there as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "app/daily_file.h"
#include "app/replay.h"
#include "core/prefs.h"
#include "core/save.h"
#include "runtime/headless/headless_platform.h"
#include "runtime/safe_file.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace eg {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// What lstat tells of a path, to see that a refused write left it alone.
std::string lookOf(const fs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return "nothing";
  std::string look = std::to_string(st.st_mode) + ":" + std::to_string(st.st_rdev);
  std::error_code ec;
  if (S_ISLNK(st.st_mode)) look += "->" + fs::read_symlink(p, ec).string();
  if (S_ISREG(st.st_mode)) look += ":" + std::to_string(st.st_size);
  return look;
}

// One of the game's files: a good content for it, how the game reads it
// (the outcome as a line of text) and how it writes it.
struct GameFile {
  const char* name;
  const char* fileName;
  std::string good;
  std::function<std::string(const fs::path& dir)> read;
  std::function<std::string(const fs::path& dir)> write;
};

std::string replayText() {
  ReplayRecorder rec({std::string(gameVersion()), "desktop", 9, std::string("[save1]\ngold=3")});
  rec.add(FrameInput{});
  return rec.text();
}

std::vector<GameFile> gameFiles() {
  const auto game = [](const fs::path& dir, auto&& what) {
    HeadlessPlatform p("desktop", dir);
    testing::internal::CaptureStderr();
    std::string out = what(p);
    const std::string err = testing::internal::GetCapturedStderr();
    return out + (err.empty() ? "" : " | " + err);
  };
  return {
      {"save", "save.sav", "[save1]\ngold=77\n",
       [=](const fs::path& dir) {
         return game(dir, [](Platform& p) {
           GameState s;
           readStartup(s, p);
           return s.gold == 77 ? std::string("read")
                               : "defaults gold " + std::to_string(static_cast<long long>(s.gold));
         });
       },
       [=](const fs::path& dir) {
         return game(dir, [](Platform& p) {
           GameState s;
           s.gold = 5;
           writeLevelEnd(s, p);
           return std::string("done");
         });
       }},
      {"settings", "settings.ini", "[settings]\nsound=0\nfuture=7\n",
       [=](const fs::path& dir) {
         return game(dir, [](Platform& p) {
           return std::string(loadPrefs(p).sound ? "defaults" : "read");
         });
       },
       [=](const fs::path& dir) {
         return game(dir, [](Platform& p) {
           Prefs prefs;
           prefs.reduceFlashing = true;
           return std::string(savePrefs(prefs, p) ? "done" : "failed");
         });
       }},
      {"replay", "run.egr", replayText(),
       [](const fs::path& dir) {
         Replay r;
         std::string error;
         return loadReplay(dir / "run.egr", r, error) ? std::string("read") : "refused " + error;
       },
       [](const fs::path& dir) {
         std::string error;
         return writeFileAtomically(dir / "run.egr", replayText(), error) ? std::string("done")
                                                                          : "refused " + error;
       }},
      {"daily", "daily.ini", "[best]\n2027-01-01=77\n",
       [=](const fs::path& dir) {
         return game(dir, [](Platform& p) {
           return std::string(loadDailyRecord(p).bests.empty() ? "empty" : "read");
         });
       },
       [=](const fs::path& dir) {
         return game(dir, [](Platform& p) {
           return std::string(recordDailyRun(p, "2027-01-02", 5) ? "done" : "failed");
         });
       }},
      {"save for a replay", "save.sav", "[save1]\ngold=77\n",
       [](const fs::path& dir) {
         std::string error;
         const auto save = readSaveFile(dir, &error);
         return save ? std::string("read") : "none " + error;
       },
       nullptr},
      {"script", "play.txt", "frames 3\n",
       [](const fs::path& dir) {
         const FileRead r = readFileSafely(dir / "play.txt", kMaxScriptBytes);
         return r.status == FileRead::ok ? std::string("read") : "refused " + r.error;
       },
       nullptr},
  };
}

struct Hostile {
  const char* name;
  // Puts it at `at`; `outside` is a directory beside the game's.
  // False when this machine does not let the test make it.
  std::function<bool(const fs::path& at, const fs::path& outside, const GameFile& f)> make;
  // Substrings the outcomes must hold, by file (save, settings, replay,
  // daily, save for a replay, script); a write's outcome also tells what became of
  // the file.
  const char* read[6];
  const char* write[4];
};

bool makeNode(const fs::path& p) {
  // A private node with the numbers of a zero device: never one of the machine's.
  return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
}

TEST(HostileFiles, EveryFileTheGameUsesMeetsThemSafely) {
  const char* refusedPipe = "a pipe, not a regular file";
  const char* refusedDevice = "a device, not a regular file";
  const Hostile cases[] = {
      {"a pipe",
       [](const fs::path& at, const fs::path&, const GameFile&) {
         return ::mkfifo(at.c_str(), 0600) == 0;
       },
       {refusedPipe, "defaults", refusedPipe, refusedPipe, refusedPipe, refusedPipe},
       {"is a pipe, not a regular file; not written", "is a pipe", "is a pipe",
        "is a pipe, not a regular file; not written"}},
      {"a device",
       [](const fs::path& at, const fs::path&, const GameFile&) { return makeNode(at); },
       {refusedDevice, "defaults", refusedDevice, refusedDevice, refusedDevice, refusedDevice},
       {"is a device, not a regular file; not written", "is a device", "is a device",
        "is a device, not a regular file; not written"}},
      {"a link to a device",
       [](const fs::path& at, const fs::path& outside, const GameFile&) {
         if (!makeNode(outside / "zero")) return false;
         fs::create_symlink(outside / "zero", at);
         return true;
       },
       {refusedDevice, "defaults", refusedDevice, refusedDevice, refusedDevice, refusedDevice},
       {"is a link to a device", "is a link to a device", "is a link to a device",
        "is a link to a device"}},
      {"a link to a game file elsewhere",
       [](const fs::path& at, const fs::path& outside, const GameFile& f) {
         put(outside / "theirs", f.good);
         fs::create_symlink(outside / "theirs", at);
         return true;
       },
       {"read", "read", "read", "read", "read", "read"},
       {"done", "done", "done", "done"}},
      {"a link to the player's own file",
       [](const fs::path& at, const fs::path& outside, const GameFile&) {
         put(outside / "notes.txt", "export PATH=$HOME/bin:$PATH\n");
         fs::create_symlink(outside / "notes.txt", at);
         return true;
       },
       {"defaults gold 0 | eightgrounds: cannot read the save file", "defaults",
        "not a replay of this game", "empty | eightgrounds: cannot read", "read", "read"},
       {"kept as", "kept as", "done", "kept as"}},
      {"a link to nothing",
       [](const fs::path& at, const fs::path& outside, const GameFile&) {
         fs::create_symlink(outside / "missing", at);
         return true;
       },
       {"defaults gold 0", "defaults", "no such file", "empty", "none", "refused"},
       {"is a link to nothing; not written", "is a link to nothing", "is a link to nothing",
        "is a link to nothing; not written"}},
      {"huge",
       [](const fs::path& at, const fs::path&, const GameFile&) {
         put(at, "");
         fs::resize_file(at, kMaxReplayBytes + 1);  // sparse: no disk to speak of
         return true;
       },
       {"larger than 1048576 bytes", "defaults", "larger than 67108864 bytes",
        "larger than 1048576 bytes", "larger than", "larger than 16777216 bytes"},
       {"kept as", "kept as", "done", "kept as"}},
      {"garbage",
       [](const fs::path& at, const fs::path&, const GameFile&) {
         put(at, std::string("\x00\xff\x01garbage\n[[[\n", 14));
         return true;
       },
       {"no [save1] section", "defaults", "not a replay of this game",
        "no [best] or [streak] section", "read", "read"},
       {"kept as", "kept as", "done", "kept as"}},
      {"a byte-order mark",
       [](const fs::path& at, const fs::path&, const GameFile& f) {
         put(at, "\xEF\xBB\xBF" + f.good);
         return true;
       },
       {"read", "read", "read", "read", "read", "read"},
       {"done", "done", "done", "done"}},
      {"a file it may not read",
       [](const fs::path& at, const fs::path&, const GameFile& f) {
         put(at, f.good);
         fs::permissions(at, fs::perms::none);
         return true;
       },
       {"Permission denied", "defaults", "Permission denied", "Permission denied",
        "Permission denied", "Permission denied"},
       {"kept as", "kept as", "done", "kept as"}},
      {"a directory",
       [](const fs::path& at, const fs::path&, const GameFile&) {
         fs::create_directory(at);
         return true;
       },
       {"a directory, not a regular file", "defaults", "a directory, not a regular file",
        "a directory, not a regular file", "a directory", "a directory"},
       {"is a directory, not a regular file; not written", "is a directory", "is a directory",
        "is a directory, not a regular file; not written"}},
  };
  const std::vector<GameFile> files = gameFiles();
  for (const Hostile& h : cases) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const GameFile& f = files[i];
      SCOPED_TRACE(std::string(f.name) + " as " + h.name);
      test::TempDir root;
      const fs::path dir = root.path() / "game", outside = root.path() / "outside";
      fs::create_directories(dir);
      fs::create_directories(outside);
      // Open to the unprivileged user the unreadable case plays as.
      for (const fs::path& d : {root.path(), dir, outside}) fs::permissions(d, fs::perms::all);
      const fs::path at = dir / f.fileName;
      if (!h.make(at, outside, f)) {
        std::fprintf(stderr, "skipped: %s (no rights to make it here)\n", h.name);
        continue;
      }
      const std::string before = lookOf(at), outsideBefore = lookOf(outside / "zero");
      const bool unprivileged = std::string_view(h.name) == "a file it may not read";
      // Read and write in one go: as the unprivileged user, in a child, when
      // the case needs one (the answers then come back through a file).
      const fs::path answers = root.path() / "answers";
      const auto run = [&] {
        std::string out = f.read(dir) + "\n";
        if (f.write) out += f.write(dir);
        put(answers, out);
        return true;
      };
      if (unprivileged) {
        put(answers, "");
        fs::permissions(answers, fs::perms::all);
        ASSERT_TRUE(test::asUnprivileged(run));
      } else {
        run();
      }
      const std::string got = slurp(answers);
      const std::string readGot = got.substr(0, got.find('\n'));
      const std::string writeGot = got.substr(got.find('\n') + 1);
      EXPECT_NE(readGot.find(h.read[i]), std::string::npos) << "read: " << readGot;
      if (!f.write) continue;
      EXPECT_NE(writeGot.find(h.write[i]), std::string::npos) << "write: " << writeGot;
      if (writeGot.find("not written") != std::string::npos) {
        EXPECT_EQ(lookOf(at), before) << "a refused write changed what was there";
        EXPECT_EQ(lookOf(outside / "zero"), outsideBefore);
      } else {
        // Written: the file the game reads now is a regular file it can use.
        EXPECT_EQ(f.read(dir).substr(0, 4) == "read" ||
                      (i == 0 && f.read(dir).find("gold 5") != std::string::npos) ||
                      (i == 1 && f.read(dir).find("defaults") != std::string::npos),
                  true)
            << f.read(dir);
      }
      // No temporary file is left behind, here or beside a link's target.
      for (const fs::path& d : {dir, outside})
        for (const auto& e : fs::directory_iterator(d))
          EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
  }
}

// The start-up sweep takes the game's own temporary names only, and never
// any beside a linked save's target in another directory.
TEST(HostileFiles, TheSweepTakesOnlyTheGamesOwnTemporaries) {
  test::TempDir root;
  const fs::path dir = root.path() / "game", docs = root.path() / "docs";
  fs::create_directories(dir);
  fs::create_directories(docs);
  put(docs / "report.txt", "[save1]\ngold=4\n");
  fs::create_symlink(docs / "report.txt", dir / "save.sav");
  const std::vector<std::string> theirs = {"report.txt.tmp", "report.txt.tmp-backup",
                                           "report.txt.tmp-Ab12Cd"};
  for (const std::string& n : theirs) put(docs / n, "the player's");
  const std::vector<std::string> ours = {"save.sav.tmp", "save.sav.tmp-Ab12Cd",
                                         "settings.ini.tmp-x9Y8z7", "save.sav.tmp-probe-Q1w2E3"};
  const std::vector<std::string> notOurs = {"save.sav.tmp-my-backup", "save.sav.tmp-Ab12Cd.old",
                                            "settings.ini.tmp-12345", "other.tmp-Ab12Cd"};
  for (const std::string& n : ours) put(dir / n, "[save1]\ngold=");
  for (const std::string& n : notOurs) put(dir / n, "kept");
  HeadlessPlatform p("desktop", dir);
  GameState s;
  readStartup(s, p);
  EXPECT_EQ(s.gold, 4);
  for (const std::string& n : ours) EXPECT_FALSE(fs::exists(dir / n)) << n;
  for (const std::string& n : notOurs) EXPECT_TRUE(fs::exists(dir / n)) << n;
  for (const std::string& n : theirs) EXPECT_EQ(slurp(docs / n), "the player's") << n;
}

// A link planted under a temporary name the writer might pick, or a target
// that is a link to a regular file: the writer never writes through the
// first, and writes the second's target.
TEST(HostileFiles, TheWriterNeverFollowsAPlantedLink) {
  test::TempDir root;
  const fs::path victim = root.path() / "victim";
  put(victim, "precious");
  fs::create_symlink(victim, root.path() / "r.egr.tmp");
  std::string error;
  ASSERT_TRUE(writeFileSafely(root.path() / "r.egr", "replay", error)) << error;
  EXPECT_EQ(slurp(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(root.path() / "r.egr"));
  EXPECT_EQ(slurp(root.path() / "r.egr"), "replay");

  fs::create_symlink(victim, root.path() / "linked.egr");
  ASSERT_TRUE(writeFileSafely(root.path() / "linked.egr", "through", error)) << error;
  EXPECT_TRUE(fs::is_symlink(root.path() / "linked.egr"));
  EXPECT_EQ(slurp(victim), "through");
}

// A save that fails is remembered for the player to be told, until one
// succeeds; that one failed stays known for the run's exit status.
TEST(HostileFiles, AFailedSaveIsToldUntilOneSucceeds) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "save.sav");
  HeadlessPlatform p("desktop", dir.path());
  GameState s;
  testing::internal::CaptureStderr();
  writeLevelEnd(s, p);
  testing::internal::GetCapturedStderr();
  EXPECT_NE(p.saveFailure().find("is a directory"), std::string::npos) << p.saveFailure();
  fs::remove(dir.path() / "save.sav");
  writeLevelEnd(s, p);
  EXPECT_EQ(p.saveFailure(), "");
  EXPECT_TRUE(p.anySaveFailed());
}

}  // namespace
}  // namespace eg
