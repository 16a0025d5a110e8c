// Kills pay at once and score 15 frames later, times the combo; coins.
#include <gtest/gtest.h>

#include "wildlife/field_fixture.h"

namespace eg {
namespace {

using test::Field;

// Each kill raises the combo first and then scores with it, so three kills due in the same frame
// are worth 100 x 1, 100 x 2 and 100 x 3, 600 in all. The gold is there before any frame has run.
TEST(KillTest, ScoresFifteenFramesLaterTimesTheComboRaisedBeforeIt) {
  Field f;
  for (int i = 0; i < 3; ++i) f.make("enemy1_die", 1000 + 200 * i, 400);
  EXPECT_EQ(f.state().gold, 300);
  EXPECT_EQ(f.state().kill, 3);
  // One frame short of the fifteenth, so the score must still be zero; the single step after it
  // brings all three in.
  f.step(14);
  EXPECT_EQ(f.state().diem_cup[0], 0);
  f.step();
  EXPECT_EQ(f.count("enemy1_die"), 0);
  EXPECT_EQ(f.state().combo, 3);
  EXPECT_EQ(f.state().diem_cup[0], 100 + 200 + 300);
  EXPECT_EQ(f.state().gold, 300);  // a coin pays only on its way out
}

TEST(KillTest, PointsDependOnTheKindAndTheGround) {
  const struct {
    const char* kind;
    double cup;
    double combo;
    double score;
  } cases[] = {
      {"enemy2_die", 5, 0, 290},
      {"enemy4_die", 3, 1, 600},
      {"enemy3_die", 8, 0, 500},
      {"enemy1_die", 0, 0, 0},  // no ground: no score
  };
  for (const auto& c : cases) {
    Field f;
    f.state().cup = c.cup;
    f.state().combo = c.combo;
    f.make(c.kind, 1000, 400);
    f.step(16);
    double total = 0;
    // Adding up all eight grounds shows that the points landed once; the check below shows they
    // landed on the ground in play.
    for (int g = 1; g <= 8; ++g) total += *f.state().groundScore(g);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(total, c.score);
    // With cup 0 there is no ground of its own to read, and the zero total already covers that
    // row.
    if (c.cup >= 1) {
      EXPECT_EQ(*f.state().groundScore(static_cast<int>(c.cup)), c.score);
    }
  }
}

TEST(KillTest, KindFourIsSilentAndOnlyKindsOneToThreeCountForMissions) {
  Field f;
  f.state().mode = 1;
  f.make("enemy4_die", 1000, 400);
  EXPECT_EQ(f.platform.sounds.size(), 0u);
  EXPECT_EQ(f.state().enemy_require, 0);
  // Made second, so the zeros checked above belong to enemy4_die alone. The count goes down from 0
  // to -1: it does not stop at zero.
  f.make("enemy3_die", 1000, 400);
  EXPECT_EQ(f.sounds("sound_growl"), 1);
  EXPECT_EQ(f.state().enemy_require, -1);
}

TEST(KillTest, BossDeathPaysButNeverScores) {
  Field f;
  f.make("boss_die", 1000, 400);
  // One frame past the fifteenth, when an ordinary kill would have scored.
  f.step(16);
  EXPECT_EQ(f.state().gold, 100);
  EXPECT_EQ(f.state().combo, 0);
  EXPECT_EQ(f.state().diem_cup[0], 0);
}

TEST(CoinTest, HangsTwentyFramesThenFliesOutAndPaysOneGold) {
  Field f;
  // The reference is read only while the coin still hangs or has just set off; after the long step
  // the test asks by count instead.
  Instance& coin = *f.make("coin", 3000, 300);
  f.step(19);
  EXPECT_EQ(coin.speed(), 0);
  f.step(1);
  EXPECT_NEAR(coin.speed(), 25, 1e-9);
  f.step(200);
  EXPECT_EQ(f.count("coin"), 0);
  EXPECT_EQ(f.state().gold, 1);
  EXPECT_EQ(f.sounds("sound_gold"), 1);

  Field g;  // dropped right on its target point, it still leaves
  g.make("coin", 568, 700);
  g.step(40);
  EXPECT_EQ(g.count("coin"), 0);
  EXPECT_EQ(g.state().gold, 1);
}

}  // namespace
}  // namespace eg
