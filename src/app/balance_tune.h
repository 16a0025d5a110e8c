#pragma once
// The balance report's sandbox: a tuning file read for one balance run, and
// the comparison of two runs.
//
// A tuning file holds sections of key = value lines (# starts a comment):
//
//   [ground 8]
//   clock = 45            # ticks of a second
//   extra_kills = 0       # added to each level's kill requirement
//   unlock = 7000000      # the total score that opens the ground
//   spawners = spawn_tree spawn01 spawn02
//   [store]
//   ammo_up = 50          # prices: ammo_up, reload_up, lightning, artillery
//   magazine_limit = 15   # the largest magazine; reload_limit: the fastest reload
//   [kills]
//   reward = 100          # gold a kill pays
#include <filesystem>
#include <string>
#include <string_view>

#include "level/tuning.h"

namespace eg {

// Reads a tuning; a line it cannot use is an error naming the line.
bool parseTuning(std::string_view text, const std::string& name, Tuning& out, std::string& error);
bool loadTuning(const std::filesystem::path& path, Tuning& out, std::string& error);

// --compare A.csv B.csv --out DIR: a page of what moved from A to B (the
// walls, the minutes until each ground opens, the gold left).
int runCompare(const std::string& a, const std::string& b, const std::string& outDir);

}  // namespace eg
