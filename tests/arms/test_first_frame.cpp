// Objects made during a frame are drawn at their place in the perspective
// from the first frame they are drawn, and a blast left by a hit hurts in the
// frame it is made.
#include <gtest/gtest.h>

#include "wildlife/field_fixture.h"

namespace eg {
namespace {

using test::Field;

// The draw commands of one sprite in the last frame, in drawing order.
std::vector<DrawCommand> drawsOf(const Field& f, std::string_view sprite) {
  const int index = f.world.registry().sprites().find(sprite);
  std::vector<DrawCommand> out;
  for (const DrawCommand& c : f.world.canvas().commands())
    if (c.type == DrawCommand::Type::Sprite && c.sprite == index) out.push_back(c);
  return out;
}

// Index in the draw list of the first command of a sprite, -1 for none.
int drawIndex(const Field& f, std::string_view sprite) {
  const int index = f.world.registry().sprites().find(sprite);
  const auto& cmds = f.world.canvas().commands();
  for (std::size_t i = 0; i < cmds.size(); ++i)
    if (cmds[i].type == DrawCommand::Type::Sprite && cmds[i].sprite == index)
      return static_cast<int>(i);
  return -1;
}

TEST(FirstFrameTest, AKilledCreatureFallsAtItsOwnSizeInFrontOfTheTreesBehindIt) {
  Field f;
  Creature& boar = f.creature("enemy3_l", 1000, 400);
  boar.hspeed = 0;
  boar.disarm(0);
  f.make("treeone", 1000, 300);  // further away: drawn behind the boar
  f.step();
  const double alive = boar.xscale;
  ASSERT_DOUBLE_EQ(alive, 400 * 0.003);
  boar.hp = 0;
  f.step();  // the step turns it into its death kind, drawn in this frame
  const auto dying = drawsOf(f, "spr_enemy3_die");
  ASSERT_EQ(dying.size(), 1u);
  EXPECT_DOUBLE_EQ(dying[0].xscale, alive);
  EXPECT_GT(drawIndex(f, "spr_enemy3_die"), drawIndex(f, "spr_treeone"));
}

TEST(FirstFrameTest, PuffsAndBlastsOfAShotAreDrawnAtTheirScaleInTheirFirstFrame) {
  const struct {
    bool overCreature;
    const char* sprite;
  } cases[] = {{false, "spr_dust"}, {true, "spr_no"}};
  for (const auto& c : cases) {
    Field f;
    if (c.overCreature) {
      Creature& boss = f.creature("boss_r", 1000, 500);
      boss.hp = 1e9;
      boss.hspeed = 0;
      boss.disarm(0);
      boss.disarm(1);
    }
    f.make("rifle", 924, 515);
    f.step();
    f.press(1000, 480);
    f.step();
    f.release();
    f.step();  // the release: the shot, its puff or blast are all made in this frame
    SCOPED_TRACE(c.sprite);
    const auto drawn = drawsOf(f, c.sprite);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_DOUBLE_EQ(drawn[0].xscale, 480 * 0.003);
  }
}

TEST(FirstFrameTest, ACreatureMadeAboveTheViewKeepsItsCreationScale) {
  Field f;
  f.world.viewY = 100;
  Instance& low = *f.make("enemy1_r", 1000, 400);
  Instance& high = *f.make("enemy1_r", 1000, 100);
  EXPECT_DOUBLE_EQ(low.xscale, 300 * 0.002);
  EXPECT_DOUBLE_EQ(low.depth, 5000 - 300);
  EXPECT_DOUBLE_EQ(high.xscale, 0.2);
}

TEST(FirstFrameTest, ASmallBlastLeftByAHitHurtsInEachOfItsFourFrames) {
  Field f;
  // Weapon 1 on the boss lowers the duel's health field, not the boss's own:
  // what the boss loses is the blast's.
  Creature& boss = f.creature("boss_r", 1000, 400);
  boss.hp = 1e6;
  boss.hspeed = 0;
  boss.disarm(0);
  boss.disarm(1);
  f.make("rifle", 924, 515);
  f.step();
  f.press(1000, 380);
  f.step();
  f.release();
  f.step();
  EXPECT_EQ(f.count("no"), 1);
  EXPECT_EQ(1e6 - boss.hp, 1);  // the blast's first frame
  f.step(10);
  EXPECT_EQ(f.count("no"), 0);
  EXPECT_EQ(1e6 - boss.hp, 4);
}

}  // namespace
}  // namespace eg
