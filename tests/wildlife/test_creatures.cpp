// Creatures: speed, turning, the room edge, death timing and the boss.
#include <gtest/gtest.h>

#include "wildlife/field_fixture.h"

namespace eg {
namespace {

using test::Field;

// Kind one goes from 12 at level 1 on ground 1 to 28 at level 10 on ground 8, whereas kind four
// runs at 30 in both. Kinds ending in _l have the same speeds with a minus sign.
TEST(CreatureTest, WalkingSpeedFollowsLevelAndGround) {
  const struct {
    const char* kind;
    double level, cup;
    double hspeed;
  } cases[] = {
      {"enemy1_r", 1, 1, 12},  {"enemy1_l", 1, 1, -12}, {"enemy3_r", 1, 1, 17},
      {"enemy4_l", 1, 1, -30}, {"enemy4_r", 10, 8, 30}, {"enemy1_r", 10, 8, 28},
  };
  for (const auto& c : cases) {
    Field f;
    // Level and ground must be set before the creature is made, because its speed is fixed on
    // creation and read here without a step.
    f.state().level = c.level;
    f.state().cup = c.cup;
    Instance& i = *f.make(c.kind, 1000, 400);
    SCOPED_TRACE(c.kind);
    EXPECT_DOUBLE_EQ(i.hspeed, c.hspeed);
    EXPECT_EQ(i.imageSpeed, 0.2);
    EXPECT_TRUE(i.isA(f.world.kindId("enemygroup")));
  }
}

// Its motion comes from a path, so the test reads the path speed and not hspeed. A y below 400
// means higher on the screen.
TEST(CreatureTest, KindTwoHopsAlongItsPathAtItsSpeed) {
  Field f;
  Instance& hopper = *f.make("enemy2_l", 1000, 400);
  EXPECT_TRUE(hopper.onPath());
  EXPECT_DOUBLE_EQ(hopper.pathSpeed(), 12);
  f.step(3);
  EXPECT_LT(hopper.y, 400);  // off the ground in a hop
}

TEST(CreatureTest, DiesInTheStepAfterItsHealthRunsOut) {
  Field f;
  Creature& c = f.creature("enemy1_r", 1000, 400);
  f.step();
  // Setting hp does nothing by itself: the death is handled in the next step, so the count of
  // enemy1_die is still zero on the line below.
  c.hp = 0;  // as a hit in this frame's collisions would leave it
  EXPECT_EQ(f.count("enemy1_die"), 0);
  f.step();
  EXPECT_EQ(f.count("enemy1_r"), 0);
  EXPECT_EQ(f.count("enemy1_die"), 1);
  EXPECT_EQ(f.state().require, -1);
  EXPECT_EQ(f.state().gold, 100);
  EXPECT_EQ(f.state().kill, 1);
  EXPECT_EQ(f.sounds("sound_die"), 1);
}

// The requirement starts at 0 in a bare field, so it must still be 0 after each of these deaths.
// Kind one takes it to -1 in the test above.
TEST(CreatureTest, OnlyKindsOneToThreeLowerTheRequirement) {
  for (const char* kind : {"enemy4_l", "angel", "heart", "boss_l"}) {
    Field f;
    f.creature(kind, 1000, 400).hp = 0;
    f.step();
    SCOPED_TRACE(kind);
    EXPECT_EQ(f.state().require, 0);
  }
}

// Turning replaces the creature with a new one of the opposite kind, and hp is not carried over:
// -40 becomes the full 20, and no death is recorded.
TEST(CreatureTest, TurningMakesAFreshCreatureEvenWhenTheHealthRanOut) {
  Field f;
  Creature& c = f.creature("enemy1_r", 1000, 400);
  f.step();
  c.hp = -40;
  c.arm(0, 1);  // the turn timer fires before the death test
  f.step();
  EXPECT_EQ(f.count("enemy1_die"), 0);
  ASSERT_EQ(f.count("enemy1_l"), 1);
  auto& turned = static_cast<Creature&>(*f.world.first(f.world.kindId("enemy1_l")));
  EXPECT_EQ(turned.hp, 20);
  EXPECT_EQ(turned.hspeed, -12);
  // The new creature has its own turn timer of at least 100, which may already have counted down
  // by one in the frame that made it.
  EXPECT_GE(turned.timer(0), 100 - 1);
}

TEST(CreatureTest, TheRoomEdgeReversesItAndTurnsIt15FramesLater) {
  Field f;
  Instance& c = *f.make("enemy3_r", 5100, 400);  // about to cross the right edge
  // A long turn timer of its own keeps it from turning early, and shows that the edge replaces the
  // 200 with 15.
  c.arm(0, 200);
  f.step();
  EXPECT_LT(c.hspeed, 0);
  EXPECT_EQ(c.timer(0), 15);
  f.step(15);
  EXPECT_EQ(f.count("enemy3_l"), 1);
  EXPECT_EQ(f.count("enemy3_r"), 0);
}

// The field is 5120 by 800, so x 5300 is past its right side and y 1200 below its floor. Removal
// is not a death: no gold is paid and no enemy1_die appears.
TEST(CreatureTest, LeavingTheRoomRemovesItWithoutPaying) {
  Field f;
  f.make("enemy1_l", 5300, 400);  // laid out wholly outside the room
  f.make("heart", 2000, 1200);
  f.step(1);
  EXPECT_EQ(f.count("enemygroup"), 0);
  EXPECT_EQ(f.state().gold, 0);
  EXPECT_EQ(f.count("enemy1_die"), 0);
}

// The boss's speed is a range, 4 to 8 to the left, so the test checks bounds and not one value.
// The creature it calls in appears 50 below it, at y 350.
TEST(BossTest, CallsInKindFourBelowItAndIsPaidLikeKindOneWhenKilled) {
  Field f;
  Creature& boss = f.creature("boss_l", 3000, 300);
  boss.disarm(0);  // keep it from turning
  EXPECT_EQ(boss.hp, 5000);
  EXPECT_GE(-boss.hspeed, 4);
  EXPECT_LE(-boss.hspeed, 8);
  f.step(151);
  ASSERT_GE(f.count("enemy4_l"), 1);
  EXPECT_EQ(f.world.first(f.world.kindId("enemy4_l"))->y, 350);
  // The global boss_hp is set to a value other than 0, so that the check after the death shows
  // that the death cleared it.
  f.state().boss_hp = 900;
  boss.hp = 0;
  f.step();
  EXPECT_EQ(f.count("boss_l"), 0);
  EXPECT_EQ(f.count("enemy1_die"), 1);
  EXPECT_EQ(f.state().boss_hp, 0);
  EXPECT_EQ(f.state().require, 0);
}

// As with ordinary creatures, damage is lost on turning: 10 hp becomes 5000 on the new boss.
TEST(BossTest, ATurnedBossLeavesNothingAndStartsAtFullHealth) {
  Field f;
  Creature& boss = f.creature("boss_r", 3000, 300);
  f.step();
  boss.hp = 10;
  boss.arm(0, 1);
  f.step();
  EXPECT_EQ(f.count("enemy1_die"), 0);
  ASSERT_EQ(f.count("boss_l"), 1);
  EXPECT_EQ(static_cast<Creature*>(f.world.first(f.world.kindId("boss_l")))->hp, 5000);
}

// Each kind leaves its own blast, die_no for the angel and no for the heart, and neither gold nor
// the kill count moves.
TEST(PathCreatureTest, AngelAndHeartDieIntoBlastsAndPayNothing) {
  const struct {
    const char* kind;
    const char* blast;
  } cases[] = {{"angel", "die_no"}, {"heart", "no"}};
  for (const auto& c : cases) {
    Field f;
    f.creature(c.kind, 2000, 400).hp = 0;
    f.step();
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(f.count(c.kind), 0);
    EXPECT_EQ(f.count(c.blast), 1);
    EXPECT_EQ(f.state().gold, 0);
    EXPECT_EQ(f.state().kill, 0);
  }
}

}  // namespace
}  // namespace eg
