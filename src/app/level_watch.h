#pragma once
// Notices, from what is on screen, when a level of the hunt ends: the result
// buttons have appeared in a field. Used by replays (one JSON line a level)
// and by the built-in player's reports.
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/world.h"

namespace eg {

struct LevelResult {
  int ground = 0;
  int level = 0;
  bool won = false;
  std::int64_t frames = 0;  // from the field's start to the result buttons
  double kills = 0;         // kills made in the level
  double gold = 0;          // gold owned after it
  double score = 0;         // the ground's score after it
  int mode = 0;             // the war-game mode played, 0 for a hunt
  double hp = 0;            // the player's health after it (campaign)
  // For the balance report (not printed in the JSON line):
  double goldEarned = 0;   // gold made in the level
  double scoreEarned = 0;  // points added to the ground's score
  double clockLeft = 0;    // ticks left on the clock at the end
};

bool isFieldRoom(const World& w);

class LevelWatch {
 public:
  // Call after every frame; returns a level's result in the frame its
  // buttons first show.
  std::optional<LevelResult> after(const World& w);

 private:
  std::uint64_t roomStamp_ = 0;
  std::int64_t startFrame_ = 0;
  double startKills_ = 0;
  bool reported_ = false;
};

// One JSON line: {"ground":..,"level":..,"won":..,"frames":..,"kills":..,"gold":..,"score":..}
std::string levelJson(const LevelResult& r);

}  // namespace eg
