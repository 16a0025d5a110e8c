#pragma once
// How well the built-in player plays: stand-ins for the people who play the
// game, from someone trying it on the bus to someone who knows every trick.
#include <optional>
#include <string_view>

namespace eg {

struct SkillProfile {
  std::string_view name;
  int reactionFrames;    // a creature must be in sight this long before it is shot at
  double tapsPerSecond;  // the most taps it makes in a second
  double aimError;       // the aim lands up to this far off (screen units, each axis)
  int holdFrames;        // a tap holds the pointer this many frames (1..4)
  bool gunChange;        // takes the fast-fire weapon at the start of a level
  bool strikes;          // calls in strikes on a crowd
  bool store;            // buys upgrades and strikes between levels
  // A person's aim: it trails a moving creature by this many frames of its
  // motion, and its scatter (aimError for a still creature of middling size)
  // grows by this share per unit of speed a frame and shrinks with the
  // creature's size.
  int aimLag = 0;
  double speedSpread = 0;
  bool seesOnlyDrawn = false;  // a creature behind scenery is no target
};

// casual, average or expert; nothing for another name.
std::optional<SkillProfile> skillProfile(std::string_view name);

}  // namespace eg
