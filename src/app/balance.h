#pragma once
// The balance report: the built-in player, at each skill, plays a grid of
// grounds (or war-game modes), levels and seeds, and a few careers from a
// fresh install; the results go to balance.csv and a self-contained page of
// charts.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bot.h"

namespace eg {

struct BalanceGrid {
  std::vector<int> grounds;
  std::vector<int> modes;  // war-game modes whose campaigns are played (1..4)
  std::vector<int> levels;
  std::vector<int> modeLevels = {};  // the campaign's levels (empty: 1-22)
  int seeds = 20;
  std::vector<std::string> skills;
  // Store settings played side by side: nullopt plays each skill as its
  // profile says, false never shops, true always does.
  std::vector<std::optional<bool>> stores = {std::nullopt};
  int careerSeeds = 5;            // careers per skill
  double careerCapMinutes = 480;  // a career stops after this much play
  int levelFrameCap = 20000;      // a level not over by then is a stall
  int jobs = 1;
  std::filesystem::path recordDir;  // a replay of every game of the grid goes here (if set)
  std::string tuned;                // the tuning file in force, marked in those replays
};

// One game of the grid: what it plays and the two seeds that make it.
struct BalanceGame {
  int mode = 0;    // 0: a hunt on `ground`; 1..4: that mode's campaign
  int ground = 1;  // the hunt's ground
  std::string skill = "average";
  std::optional<bool> store;  // nullopt: as the skill's profile says
  std::vector<int> levels;
  std::uint64_t gameSeed = 1, botSeed = 1;
  int levelFrameCap = 20000;
};

// The seeds of game `seed` (1, 2, ...) of a hunt on `ground` (mode 0) or of a
// mode's campaign. The store setting plays the same games, so that with and
// without the store compare like with like.
BalanceGame balanceGame(int mode, int ground, const std::string& skill, int seed);
// The save a game of the grid starts from: for a hunt one that opens its
// ground and holds nothing else, for a campaign a fresh install.
std::string balanceStartSave(const BalanceGame& game);

struct BalanceOutcome {
  std::vector<LevelResult> results;
  std::vector<LevelFigures> figures;
  bool stalled = false;  // a level did not end within the frame cap
  std::string failure;
};

// Plays one game of the grid in `saveDir` (which holds its start save);
// `onInput` sees every frame's input, `onLevel` every level as it ends.
BalanceOutcome playBalanceGame(const BalanceGame& game, const std::filesystem::path& saveDir,
                               const std::function<void(const FrameInput&)>& onInput = {},
                               const std::function<void(std::size_t)>& onLevel = {});

// One level of the grid.
struct BalanceLevel {
  enum Status { kUnplayed, kPlayed, kStalled };
  int mode = 0, ground = 0, level = 0, seed = 0;
  std::string skill;
  std::optional<bool> store;
  std::uint64_t gameSeed = 0, botSeed = 0;
  Status status = kUnplayed;  // unplayed: a stall earlier in the game stopped it
  bool played() const { return status == kPlayed; }
  bool won = false;
  std::int64_t frames = 0;
  double clockUsed = 0;  // share of the level's clock used, 0..1
  double kills = 0, goldEarned = 0, scoreEarned = 0, goldAfter = 0, hp = 0;
  LevelFigures figures;
};

// The name a skill and store setting go by in the report: "expert",
// "expert, no store", "casual, store".
std::string playerName(const std::string& skill, const std::optional<bool>& store);

// A career from a fresh install: when each ground opened.
struct BalanceCareer {
  std::string skill;
  int seed = 0;
  double unlockMinutes[9] = {0, 0, -1, -1, -1, -1, -1, -1, -1};  // by ground; -1: not opened
  int unlockLevel[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};              // the level being played then
  double minutes = 0;                                            // play in all
  double goldUnspent = 0;                                        // at the end
  int levels = 0;                                                // levels played
  int adverts = 0;                                               // full-screen adverts closed
  int restarts = 0;  // times the player started the game again, stuck
  int stalls = 0;    // levels that did not end (the career starts the game again)
};

struct BalanceResult {
  std::vector<BalanceLevel> levels;
  std::vector<BalanceCareer> careers;
  double seconds = 0;  // wall-clock time of the run
  int jobs = 1;
  std::string tuneName;  // the tuning file the run played with, if any
};

// Parses "1-8", "2,5", "1-3,7" into numbers within [lo, hi].
bool parseNumberList(std::string_view text, int lo, int hi, std::vector<int>& out,
                     std::string& error);

// The share of wins and its 95 % Wilson interval.
struct WinRate {
  double rate, lo, hi;
};
WinRate wilson(int wins, int n);

// Plays the grid and the careers on grid.jobs threads; `progress` is called
// now and then from the calling thread with (levels done, levels in all).
BalanceResult playBalance(const BalanceGrid& grid,
                          const std::function<void(std::int64_t, std::int64_t)>& progress);

std::string balanceCsv(const BalanceResult& r);
std::string balanceHtml(const BalanceGrid& grid, const BalanceResult& r);
// docs/balance.md's tables, from the run that `run` (its command line) names.
std::string balanceDoc(const BalanceGrid& grid, const BalanceResult& r, const std::string& run);

}  // namespace eg
