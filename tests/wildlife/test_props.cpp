// Props: fire, breakage, barrels that set each other off, and hiding.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "wildlife/field_fixture.h"

namespace eg {
namespace {

using test::Field;

// The pointer's screen point over an instance's hit box.
void shoot(Field& f, Instance& at) {
  // The hit box is in room coordinates and a tap takes screen coordinates, so the view position is
  // subtracted. The tap runs two frames, one pressed and one released.
  const Box b = at.bbox();
  f.tap((b.left + b.right) / 2 - f.world.viewX, (b.top + b.bottom) / 2 - f.world.viewY);
}

// The burning sprite and the timer of 180 are both in place when the tap ends. The tree is still
// there 179 frames later and goes in the next.
TEST(PropTest, AShotTreeBurnsAtOnceAndGoes180FramesLater) {
  Field f;
  f.make("rifle", 924, 515);
  Instance& tree = *f.make("treeone", 600, 500);
  f.step();
  shoot(f, tree);
  EXPECT_EQ(tree.sprite, f.world.registry().sprites().find("spr_treeone_chay"));
  EXPECT_EQ(tree.timer(2), 180);
  f.step(179);
  EXPECT_EQ(f.count("treeone"), 1);
  f.step(1);
  EXPECT_EQ(f.count("treeone"), 0);
}

// Burning grass is not used up, as one is still counted in both runs. What differs is whether it
// harms a hopper.
TEST(PropTest, ShotGrassBurnsHoppersButGrassLitOnlyByABlastDoesNot) {
  for (bool shot : {true, false}) {
    Field f;
    f.make("rifle", 924, 515);
    Instance& grass = *f.make("grass", 600, 500);
    f.step();
    if (shot) {
      shoot(f, grass);
    } else {
      f.make("die_no", 600, 480);
      f.step(16);
    }
    EXPECT_EQ(f.count("grass"), 1);
    Creature& hopper = f.creature("enemy2_r", 600, 500);
    // The hopper is taken off its path and the walker stopped, so that both stand in the grass for
    // the three frames and a missing kill cannot come from having moved away.
    hopper.endPath();
    Creature& walker = f.creature("enemy1_r", 600, 500);
    walker.hspeed = 0;
    f.step(3);
    SCOPED_TRACE(shot);
    EXPECT_EQ(f.count("enemy2_die"), shot ? 1 : 0);
    EXPECT_EQ(f.count("enemy1_r"), 1);  // not a burnable kind
  }
}

// The shot barrel is gone by the end of the tap, while the one 80 to the right still stands. It
// goes one frame later, so a chain of barrels spreads over frames and does not go off all at once.
TEST(PropTest, ABarrelShotLeavesABigAndASmallBlastAndSetsOffItsNeighbour) {
  Field f;
  f.make("rifle", 924, 515);
  Instance& first = *f.make("thungno", 600, 500);
  f.make("thungno", 680, 505);
  f.step();
  shoot(f, first);
  EXPECT_EQ(f.count("thungno"), 1);
  EXPECT_EQ(f.count("die_no"), 1);
  EXPECT_EQ(f.count("no"), 1);
  f.step();
  EXPECT_EQ(f.count("thungno"), 0);
  EXPECT_EQ(f.count("die_no"), 2);
}

// The wooden box first changes to its broken sprite and is removed within the next frames. Metal
// takes three hits without going, but each one sparks a small blast with a sound of its own, so
// sound_gun is counted seven times.
TEST(PropTest, BoxesBreakOrSparkAndMetalNeverGoes) {
  Field f;
  f.make("rifle", 924, 515);
  Instance& wooden = *f.make("woodenbox", 300, 500);
  Instance& metal = *f.make("metalbox", 800, 500);
  f.step();
  shoot(f, wooden);
  EXPECT_EQ(wooden.sprite, f.world.registry().sprites().find("spr_woodenbox_no"));
  for (int i = 0; i < 3; ++i) shoot(f, metal);
  EXPECT_EQ(f.sounds("sound_gun"), 4 + 3);  // four shots, one small blast per metal hit
  f.step(6);
  EXPECT_EQ(f.count("woodenbox"), 0);
  EXPECT_EQ(f.count("metalbox"), 1);
}

// The prop at y 100 is above a view that starts at 150. It is hidden by shrinking it to almost
// nothing and changing its depth, not by removing it, so panning back must restore both the scale
// of 0.3 and the depth.
TEST(PropTest, APropAboveTheViewHidesAndShowsAgainWhenPannedTo) {
  Field f;
  Instance& box = *f.make("dat", 600, 100);
  f.world.viewY = 150;
  f.step();
  EXPECT_EQ(box.xscale, 0.001);
  EXPECT_EQ(box.depth, 15000);
  f.world.viewY = 0;
  f.step();
  EXPECT_DOUBLE_EQ(box.xscale, 0.3);
  EXPECT_EQ(box.depth, 4900);
}

TEST(PropTest, EveryFieldHasItsOwnSpreadOfEachBreakableProp) {
  std::vector<std::vector<RoomPlacement>> layouts;
  for (int field = 1; field <= 4; ++field) {
    RoomDef room;
    addFieldProps(room, field);
    std::map<std::string, int> kinds;
    // These start beyond any real position, so the first placement sets both ends.
    double left = 1e9, right = -1e9;
    for (const RoomPlacement& p : room.placements) {
      ++kinds[p.kind];
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      EXPECT_GE(p.y, 300);
      EXPECT_LE(p.y, 650);
    }
    SCOPED_TRACE(field);
    for (const char* kind : {"grass", "woodenbox", "metalbox", "thungno", "dat"})
      EXPECT_GE(kinds[kind], 1) << kind;
    EXPECT_LT(left, 600);    // from one end of the field ...
    EXPECT_GT(right, 4500);  // ... to the other
    EXPECT_LE(right, 4900);
    // Each field is compared with every earlier one. Two layouts count as the same only if they
    // have equal length and the same kinds at the same x in the same order; a difference in y
    // alone would not tell them apart.
    for (const auto& other : layouts) {
      bool same = other.size() == room.placements.size();
      for (std::size_t i = 0; same && i < other.size(); ++i)
        same = other[i].kind == room.placements[i].kind && other[i].x == room.placements[i].x;
      EXPECT_FALSE(same);
    }
    layouts.push_back(room.placements);
  }
}

}  // namespace
}  // namespace eg
