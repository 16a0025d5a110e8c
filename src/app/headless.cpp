// Headless play: a script through the harness.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>

#include "app/app.h"
#include "app/harness.h"
#include "core/game.h"

namespace eg {
namespace {

// A save directory that is removed again at exit, for runs without --save-dir.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "eightgrounds-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::uint64_t launchSeed(const AppOptions& options) {
  if (options.seed) return *options.seed;
  std::random_device rd;
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

int runHeadless(const AppOptions& options) {
  std::optional<TempDir> temp;
  std::filesystem::path saveDir = options.saveDir;
  if (saveDir.empty()) {
    temp.emplace();
    saveDir = temp->path();
    if (saveDir.empty()) {
      std::cerr << "eightgrounds: cannot create a temporary save directory\n";
      return 2;
    }
  } else {
    std::error_code ec;
    std::filesystem::create_directories(saveDir, ec);
  }

  std::ifstream file;
  std::istream* script = &std::cin;
  if (options.script != "-") {
    file.open(options.script);
    if (!file) {
      std::cerr << "eightgrounds: cannot open script '" << options.script << "'\n";
      return 2;
    }
    script = &file;
  }

  HeadlessPlatform platform(options.platform, saveDir);
  Game game;
  game.startSeed = launchSeed(options);
  World world(gameRegistry(), platform, game.startSeed);
  startGame(world, game);
  Harness harness(world, platform, std::cout, std::cerr);
  return harness.run(*script);
}

}  // namespace eg
