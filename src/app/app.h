#pragma once
// The two ways to run the game, sharing one set of command-line options.
#include <cstdint>
#include <optional>
#include <string>

namespace eg {

struct AppOptions {
  bool headless = false;
  std::string script;  // headless: script file, or "-" for stdin
  std::optional<std::uint64_t> seed;
  std::string saveDir;  // empty: platform default
  bool noAds = false;
  std::string platform = "desktop";  // desktop, android or ios
  bool autoplay = false;
  int ground = 1;
  int levels = 1;
  int mode = 0;            // autoplay: 1..4 plays that war-game mode's campaign instead of a hunt
  std::string screenshot;  // windowed: save a PNG of the window then quit (for docs/CI)
  int screenshotFrame = 60;
};

int runWindowed(const AppOptions& options);

// The seed a run starts with: --seed, or one that differs from run to run.
std::uint64_t launchSeed(const AppOptions& options);
int runHeadless(const AppOptions& options);
// Headless play by the built-in player; one JSON line per level on stdout.
int runAutoplay(const AppOptions& options);

}  // namespace eg
