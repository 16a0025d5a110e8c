#pragma once
// The balance report: the built-in player, at each skill, plays a grid of
// grounds, levels and seeds, and a few careers from a fresh install; the
// results go to balance.csv and a self-contained page of charts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eg {

struct BalanceGrid {
  std::vector<int> grounds;
  std::vector<int> levels;
  int seeds = 20;
  std::vector<std::string> skills;
  int careerSeeds = 5;            // careers per skill
  double careerCapMinutes = 480;  // a career stops after this much play
  int jobs = 1;
};

// One level of the grid.
struct BalanceLevel {
  int ground = 0, level = 0, seed = 0;
  std::string skill;
  bool played = false;  // false when the run stopped before it
  bool won = false;
  std::int64_t frames = 0;
  double clockUsed = 0;  // share of the level's clock used, 0..1
  double kills = 0, goldEarned = 0, scoreEarned = 0, goldAfter = 0;
};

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
};

struct BalanceResult {
  std::vector<BalanceLevel> levels;
  std::vector<BalanceCareer> careers;
  double seconds = 0;  // wall-clock time of the run
  int jobs = 1;
};

// Parses "1-8", "2,5", "1-3,7" into numbers within [lo, hi].
bool parseNumberList(std::string_view text, int lo, int hi, std::vector<int>& out,
                     std::string& error);

// Plays the grid and the careers on grid.jobs threads; `progress` is called
// now and then from the calling thread with (levels done, levels in all).
BalanceResult playBalance(const BalanceGrid& grid,
                          const std::function<void(std::int64_t, std::int64_t)>& progress);

std::string balanceCsv(const BalanceResult& r);
std::string balanceHtml(const BalanceGrid& grid, const BalanceResult& r);

}  // namespace eg
