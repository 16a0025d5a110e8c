// Shots, blasts, the damage table and the special strikes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "arms/arms.h"
#include "wildlife/field_fixture.h"

namespace eg {
namespace {

using test::Field;

TEST(DamageTest, EachWeaponDrawsBetweenItsBoundsAndBothBoundsOccur) {
  const struct {
    double gun;
    double lo, hi;
  } cases[] = {{1, 70, 90}, {5, 40, 45}, {8, 110, 210}};
  for (const auto& c : cases) {
    Field f;
    f.state().gun = c.gun;
    Instance& hitter = *f.make("dan", 0, 0);
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < 400; ++i) {
      Creature& target = f.creature("enemy1_r", 2000, 400);
      landHit(static_cast<GameObject&>(hitter), target);
      lo = std::min(lo, 20 - target.hp);
      hi = std::max(hi, 20 - target.hp);
      target.destroy();
    }
    SCOPED_TRACE(c.gun);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
  }
}

TEST(DamageTest, WeaponOneLowersTheBossHealthFieldInsteadOfTheBoss) {
  Field f;
  f.state().boss_hp = 1000;
  Instance& hitter = *f.make("dan", 0, 0);
  Creature& boss = f.creature("boss_l", 2000, 400);
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 300; ++i) {
    const double before = f.state().boss_hp;
    landHit(static_cast<GameObject&>(hitter), boss);
    lo = std::min(lo, before - f.state().boss_hp);
    hi = std::max(hi, before - f.state().boss_hp);
  }
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 30);
  EXPECT_EQ(boss.hp, 5000);
  f.state().gun = 5;  // any other weapon hurts the boss itself
  landHit(static_cast<GameObject&>(hitter), boss);
  EXPECT_LT(boss.hp, 5000);
}

TEST(ShotTest, AShotOverTwoCreaturesHitsBothAndOverNoneLeavesOneDustPuff) {
  Field f;
  f.make("rifle", 924, 515);
  Creature& a = f.creature("enemy4_r", 400, 400);
  Creature& b = f.creature("enemy4_l", 400, 400);
  a.hspeed = b.hspeed = 0;
  f.step();
  f.tap(400, 380);  // the release frame's collisions hit both
  EXPECT_LE(a.hp, 20 - 70);
  EXPECT_LE(b.hp, 20 - 70);
  EXPECT_EQ(f.count("no"), 2);
  EXPECT_EQ(f.count("dust"), 0);
  EXPECT_EQ(f.sounds("sound_gun"), 3);  // the shot, then one per small blast

  Field g;
  g.make("rifle", 924, 515);
  g.tap(400, 100);
  EXPECT_EQ(g.count("dust"), 1);
  EXPECT_EQ(g.count("no"), 0);
}

TEST(BlastTest, BlastsHurtOnEveryFrameOfTheirLife) {
  const struct {
    const char* kind;
    int life;
    double perFrameLo, perFrameHi;
  } cases[] = {{"no", 4, 1, 1}, {"die_no", 15, 500, 500}, {"no_dan", 15, 400, 600}};
  for (const auto& c : cases) {
    Field f;
    Creature& boss = f.creature("boss_r", 1000, 400);
    boss.hp = 5000 + 1e6;  // outlasts every blast
    boss.hspeed = 0;
    boss.disarm(0);
    boss.disarm(1);
    // Made between frames, a blast of life n overlaps the boss in the n - 1
    // frames before its timer removes it (one made by a handler also hurts in
    // the frame it is made in).
    f.make(c.kind, 1000, 380);
    f.step(c.life + 2);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(f.count(c.kind), 0);
    EXPECT_GE(5000 + 1e6 - boss.hp, c.perFrameLo * (c.life - 1));
    EXPECT_LE(5000 + 1e6 - boss.hp, c.perFrameHi * (c.life - 1));
  }
}

TEST(StrikeTest, OneLightningStrikeDropsTenBoltsOverNinetyFrames) {
  Field f;
  f.world.viewX = 2000;
  f.make("set_control", 0, 0);
  std::set<std::uint64_t> bolts;
  for (int i = 0; i < 120; ++i) {
    f.world.each(f.world.kindId("set"), [&](Instance& b) {
      bolts.insert(b.id());
      EXPECT_GE(b.x, 2000);
      EXPECT_LE(b.x, 3136);
      EXPECT_LE(b.y, 568);
    });
    f.step();
  }
  EXPECT_EQ(bolts.size(), 10u);
  EXPECT_EQ(f.sounds("sound_gun"), 10);
  EXPECT_EQ(f.count("set_control"), 0);
}

// A view panned to a fractional origin: every bolt still falls inside the
// view and above its bottom 72 rows.
TEST(StrikeTest, BoltPointsStayInsideAViewAtAFractionalOrigin) {
  Field f;
  f.world.viewX = 2000.6;
  f.world.viewY = 100.6;
  for (int i = 0; i < 200; ++i) f.make("set_control", 0, 0);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (int i = 0; i < 92; ++i) {
    f.world.each(f.world.kindId("set"), [&](Instance& b) {
      minX = std::min(minX, b.x), maxX = std::max(maxX, b.x);
      minY = std::min(minY, b.y), maxY = std::max(maxY, b.y);
    });
    f.step();
  }
  EXPECT_GE(minX, 2000.6);
  EXPECT_LE(maxX, 2000.6 + 1136);
  EXPECT_GE(minY, 100.6);
  EXPECT_LE(maxY, 100.6 + 568);
}

TEST(StrikeTest, TwoBarragesMakeEighteenShellsInThePattern) {
  Field f;
  f.make("phao_control", 1000, 300);
  f.make("phao_control", 2000, 200);
  EXPECT_EQ(f.count("phao"), 18);
  EXPECT_EQ(f.sounds("sound_gun"), 18);
  int atCentre = 0, corner = 0;
  f.world.each(f.world.kindId("phao"), [&](Instance& s) {
    atCentre += (s.x == 1000 && s.y == 300) || (s.x == 2000 && s.y == 200);
    corner += s.x == 900 && s.y == 200;
  });
  EXPECT_EQ(atCentre, 2);
  EXPECT_EQ(corner, 1);
  f.step(6);  // made between frames: the timers count from the second frame
  EXPECT_EQ(f.count("phao_control"), 0);
  EXPECT_EQ(f.count("phao"), 18);
  f.step(5);
  EXPECT_EQ(f.count("phao"), 0);
}

TEST(StrikeTest, AShellHitsACreatureUnderItOnEveryFrameWithTheWeaponHeldAtTheHit) {
  Field f;
  Creature& boss = f.creature("boss_r", 1000, 400);
  boss.hspeed = 0;
  boss.disarm(0);
  boss.disarm(1);
  f.make("phao", 1000, 330);
  f.state().gun = 5;  // changed after the shell fell: its row counts
  f.step(10);
  EXPECT_GE(5000 - boss.hp, 10 * 40 + 10);  // ten hits of 40..45, plus their small blasts
  EXPECT_LE(5000 - boss.hp, 10 * 45 + 40);
}

}  // namespace
}  // namespace eg
