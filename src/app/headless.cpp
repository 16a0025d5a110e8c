// Headless play: a script through the harness.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>

#include "app/app.h"
#include "app/harness.h"
#include "app/headless_game.h"
#include "app/save_dir.h"
#include "app/state_hash.h"
#include "runtime/safe_file.h"

namespace eg {

std::uint64_t launchSeed(const AppOptions& options) {
  if (options.seed) return *options.seed;
  std::random_device rd;
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

int runHeadless(const AppOptions& options) {
  std::optional<TempDir> temp;
  std::optional<SaveDirLock> lock;  // one game at a time in the directory
  std::string error;
  const std::filesystem::path saveDir = saveDirFor(options.saveDir, temp, lock, error);
  if (saveDir.empty()) {
    std::cerr << "eightgrounds: " << error << '\n';
    return 2;
  }

  // The whole script is read first, so that a script that cannot be read
  // (a directory, an I/O error) is an error and never an empty script.
  std::string text;
  if (options.script == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
    if (std::cin.bad()) {
      std::cerr << "eightgrounds: cannot read the script from standard input\n";
      return 2;
    }
  } else {
    FileRead file = readFileSafely(options.script, kMaxScriptBytes);
    if (file.status != FileRead::ok) {
      std::cerr << "eightgrounds: cannot read script '" << options.script << "': "
                << (file.status == FileRead::absent ? std::string("no such file") : file.error)
                << '\n';
      return 2;
    }
    text = std::move(file.bytes);
  }

  HeadlessGame g(options.platform, saveDir, launchSeed(options));
  Harness harness(g.world, g.platform, std::cout, std::cerr);
  const int status = harness.run(text);
  if (options.hash && status == 0) std::cout << "{\"hash\":\"" << stateHashText(g.world) << "\"}\n";
  return status;
}

}  // namespace eg
