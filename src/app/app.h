#pragma once
// The two ways to run the game, sharing one set of command-line options.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  int mode = 0;  // autoplay: 1..4 plays that war-game mode's campaign instead of a hunt
  std::optional<std::uint64_t> botSeed;  // autoplay: the built-in player's own seed (else --seed)
  std::string screenshot;  // windowed: save a PNG of the window then quit (for docs/CI)
  int screenshotFrame = 60;

  // Replays and checks
  std::string record;             // write a replay of the run to this file at its end
  std::string replay;             // play this replay back
  bool hash = false;              // headless: print the state hash at the end
  int speed = 1;                  // windowed replay: 1, 2 or 4 times real time
  bool perLevel = false;          // headless replay: one JSON line per level, not the final dump
  std::string skill = "average";  // the built-in player's skill
  std::string levelsText;         // --levels as given (a count, or for --balance a list)

  // The daily hunt
  bool daily = false;
  std::string date;    // --date YYYY-MM-DD; empty: today (UTC)
  std::string server;  // the board server (else settings.ini's server=; none: no board)

  // The balance report
  bool balance = false;
  std::string grounds = "1-8";
  bool groundsGiven = false;
  std::string modes;                 // war-game modes whose campaigns the grid plays
  std::string modeLevelsText;        // the campaign's levels (default 1-22)
  std::string store;                 // off, on, profile, or a list of them (autoplay: one)
  std::string tune;                  // a tuning file for this balance run only
  std::string doc;                   // the balance run also writes its Markdown tables here
  std::vector<std::string> compare;  // two balance CSVs whose differences --out shows
  int seeds = 20;
  std::string skills = "casual,average,expert";
  int jobs = 0;  // 0: every core
  std::string out;
};

int runWindowed(const AppOptions& options);

// The seed a run starts with: --seed, or one that differs from run to run.
std::uint64_t launchSeed(const AppOptions& options);
int runHeadless(const AppOptions& options);
// Headless play by the built-in player; one JSON line per level on stdout.
int runAutoplay(const AppOptions& options);
// Headless playback of --replay: the final dump, or one JSON line per level.
int runReplay(const AppOptions& options);
// --balance: the grid of grounds, levels, seeds and skills, on every core.
int runBalance(const AppOptions& options);

}  // namespace eg
