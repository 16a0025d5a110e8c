// Spawners: the creation group, the level bands and the live-creature cap.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "wildlife/field_fixture.h"

namespace eg {
namespace {

using test::Field;

// Each filler creature stands still with timer 0 off, so the fillers hold the live count steady
// while a test steps the world.
void fill(Field& f, int n) {
  for (int i = 0; i < n; ++i) {
    Instance& c = *f.make("enemy4_l", 2500, 400);
    c.hspeed = 0;
    c.disarm(0);
  }
}

TEST(SpawnerTest, TheCapIsTestedOncePerFiringSoOneFiringCanPassTwenty) {
  Field f;
  fill(f, 19);
  Instance& s = *f.make("spawn05", 500, 100);
  // Creating the spawner already brought its own group. Removing it by kind, not through
  // "enemygroup", leaves the 19 fillers in place.
  f.world.destroyAll(f.world.kindId("enemy1_l"));
  f.world.destroyAll(f.world.kindId("enemy1_r"));
  EXPECT_EQ(f.count("enemygroup"), 19);
  s.arm(0, 1);
  f.step(2);
  // The firing saw 19, below the cap of 20, and then made its whole group of five: 19 + 5 = 24.
  EXPECT_EQ(f.count("enemygroup"), 24);
  EXPECT_GE(s.x, 200);
  EXPECT_LE(s.y, 500);

  const double x = s.x, y = s.y;  // 20 or more: nothing moves, nothing comes
  s.arm(0, 1);
  f.step(1);
  EXPECT_EQ(f.count("enemygroup"), 24);
  EXPECT_EQ(s.x, x);
  EXPECT_EQ(s.y, y);
  // A blocked firing still rearms timer 0; the 1 allows for a tick already counted off.
  EXPECT_GE(s.timer(0), 90 - 1);
}

TEST(SpawnerTest, FormationsRunDownOrRightFiftyApart) {
  Field f;
  Instance& s = *f.make("spawn05", 500, 100);
  std::vector<std::pair<double, double>> at;
  f.world.each(f.world.kindId("enemygroup"), [&](Instance& c) { at.emplace_back(c.x, c.y); });
  ASSERT_EQ(at.size(), 5u);
  // Either direction is accepted, and the second creature tells which: with i = 2 a column expects
  // (500, 200), a row (600, 100). This relies on visiting them in creation order.
  const bool column = at[1].first == 500;
  for (std::size_t i = 0; i < at.size(); ++i) {
    EXPECT_EQ(at[i].first, column ? 500 : 500 + 50.0 * static_cast<double>(i));
    EXPECT_EQ(at[i].second, column ? 100 + 50.0 * static_cast<double>(i) : 100);
  }
  EXPECT_EQ(s.timer(0), 300);
}

TEST(SpawnerTest, CreationUsesTheLevelOneTableAndHighLevelsStopTheBandedSpawners) {
  Field f;
  f.state().level = 60;
  Instance& s = *f.make("spawn01", 500, 100);
  EXPECT_EQ(f.count("enemy1_l") + f.count("enemy1_r"), 1);
  // Clears the creature made at creation, so the zero below speaks for the firing alone.
  f.world.destroyAll(f.world.kindId("enemygroup"));
  s.arm(0, 1);
  f.step(2);
  EXPECT_EQ(f.count("enemygroup"), 0);
  EXPECT_NE(s.x, 500);  // it still moved
}

TEST(SpawnerTest, LevelBandsBringInTheirKinds) {
  Field f;
  f.state().level = 3;
  Instance& s = *f.make("spawn01", 500, 100);
  f.world.destroyAll(f.world.kindId("enemygroup"));
  std::set<std::string> kinds;
  for (int i = 0; i < 200; ++i) {
    s.arm(0, 1);
    f.step(2);
    f.world.each(f.world.kindId("enemygroup"), [&](Instance& c) { kinds.insert(c.kindName()); });
    // Emptying the world each round keeps the cap from blocking later firings.
    f.world.destroyAll(f.world.kindId("enemygroup"));
  }
  // Exact equality also fails on a kind from outside the level 3 bands.
  EXPECT_EQ(kinds, (std::set<std::string>{"enemy1_l", "enemy1_r", "enemy2_l", "enemy2_r",
                                          "enemy4_l", "enemy4_r"}));
}

TEST(SpawnerTest, SpawnTreeScattersEightTrees) {
  Field f;
  f.make("spawn_tree", 0, 0);
  EXPECT_EQ(f.count("treeone"), 8);
  // The spawner's own (0, 0) lies outside these ranges.
  f.world.each(f.world.kindId("treeone"), [&](Instance& t) {
    EXPECT_GE(t.x, 100);
    EXPECT_LE(t.x, 5000);
    EXPECT_GE(t.y, 300);
    EXPECT_LE(t.y, 500);
  });
}

}  // namespace
}  // namespace eg
