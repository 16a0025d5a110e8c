// Headless play: a script through the harness.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>

#include "app/app.h"
#include "app/harness.h"
#include "app/headless_game.h"
#include "app/save_dir.h"

namespace eg {

std::uint64_t launchSeed(const AppOptions& options) {
  if (options.seed) return *options.seed;
  std::random_device rd;
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

int runHeadless(const AppOptions& options) {
  std::optional<TempDir> temp;
  std::string error;
  const std::filesystem::path saveDir = saveDirFor(options.saveDir, temp, error);
  if (saveDir.empty()) {
    std::cerr << "eightgrounds: " << error << '\n';
    return 2;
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

  HeadlessGame g(options.platform, saveDir, launchSeed(options));
  Harness harness(g.world, g.platform, std::cout, std::cerr);
  return harness.run(*script);
}

}  // namespace eg
