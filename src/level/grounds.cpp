/*
 * Builds the settings of the eight grounds from short lists of spawner names and answers look-ups
 * by ground number. The table is made once, on the first look-up that needs it. groundInfo prefers
 * an installed tuning and falls back to this table; standardGroundInfo skips the tuning, so
 * installTuning can start from the plain numbers.
 */
#include "level/grounds.h"

#include <array>
#include <string>

#include "level/tuning.h"

namespace eg {

namespace {

using Names = std::vector<std::string_view>;

// `times` copies of `group`, one after another.
Names repeat(const Names& group, int times) {
  Names out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), group.begin(), group.end());
  return out;
}

Names join(std::initializer_list<Names> parts) {
  Names out;
  for (const Names& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Names kCreatures{"spawn01", "spawn02", "spawn03", "spawn04", "spawn05"};
const Names kTree{"spawn_tree"};
// Has to stay below the two lists it joins: constants in one file are initialised in the order
// they are written.
const Names kTreeAndCreatures = join({kTree, kCreatures});

constexpr std::string_view kDeerText = "READY? Let's Hunt All Deers!";
constexpr std::string_view kChickenText = "READY? Let's Hunt All Chicken!";

// Rows stand in ground order, because standardGroundInfo reads ground n at index n - 1. Ground 4
// gets 6 + 6 + 3 + 1 = 16 spawners, ground 7 gets 1 + 7 * 5 = 36.
std::array<GroundInfo, 8> makeGrounds() {
  return {{
      {1, "control", 90, 0, kTreeAndCreatures, kDeerText, kYellow, false},
      {2, "c2", 90, 5, join({kTree, repeat(kCreatures, 2)}), kChickenText, kGrey, true},
      {3, "c3", 90, 10, join({repeat(kTree, 2), repeat(kCreatures, 3)}), kChickenText, kGrey, true},
      {4, "c4", 90, 15,
       join({kTreeAndCreatures, kTreeAndCreatures, repeat({"spawn05"}, 3), {"spawn04"}}),
       kChickenText, kGrey, true},
      {5, "c5", 120, 30, repeat(kTreeAndCreatures, 4), kChickenText, kGrey, true},
      {6, "c6", 60, 0, repeat(kTreeAndCreatures, 3), kChickenText, kGrey, true},
      {7, "c7", 100, 30, join({kTree, repeat(kCreatures, 7)}), kChickenText, kGrey, true},
      {8, "c8", 30, 0, join({kTree, repeat(kCreatures, 8), repeat(kTree, 2)}), kChickenText, kGrey,
       true},
  }};
}

}  // namespace

const GroundInfo* standardGroundInfo(int ground) {
  static const std::array<GroundInfo, 8> grounds = makeGrounds();
  if (ground < 1 || ground > 8) return nullptr;
  return &grounds[static_cast<std::size_t>(ground - 1)];
}

const GroundInfo* groundInfo(int ground) {
  if (const GroundInfo* tuned = tunedGroundInfo(ground)) return tuned;
  return standardGroundInfo(ground);
}

}  // namespace eg
