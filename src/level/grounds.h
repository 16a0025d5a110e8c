#pragma once
// The eight hunting grounds: what makes each ground's level its own.
#include <string_view>
#include <vector>

#include "runtime/geometry.h"

namespace eg {

struct GroundInfo {
  int ground;                              // 1..8
  std::string_view controller;             // the controller kind's name
  double clock;                            // `timer` at level creation, in ticks of 30 frames
  double requireExtra;                     // added to the level's kill requirement
  std::vector<std::string_view> spawners;  // created at level start, in this order
  std::string_view readyText;
  Colour hudColour;           // of the LEVEL / TIME LEFT / REQUIRE / SCORE texts
  bool alwaysAdvertOnDefeat;  // else a defeat is counted like a completion
};

// Ground n (1..8); nullptr outside that range.
const GroundInfo* groundInfo(int ground);
// The game's own numbers, whatever a balance run's tuning says.
const GroundInfo* standardGroundInfo(int ground);

}  // namespace eg
