// Drawing only: herds out of step, winter props on the snow field, strikes
// that linger and shake unless flashes are reduced.
#include <gtest/gtest.h>

#include "level/world_fixture.h"
#include "wildlife/field_fixture.h"

namespace eg {
namespace {

// Picks the drawn commands of one sprite on one layer. They are copied out, so the result still
// holds after a later frame redraws the canvas.
std::vector<DrawCommand> spritesOf(const World& w, std::string_view sprite, Layer layer) {
  const int index = w.registry().sprites().find(sprite);
  std::vector<DrawCommand> out;
  for (const DrawCommand& c : w.canvas().commands())
    if (c.type == DrawCommand::Type::Sprite && c.sprite == index && c.layer == layer)
      out.push_back(c);
  return out;
}

TEST(HerdLookTest, CreaturesSideBySideAreNotDrawnInLockStep) {
  test::Field f;
  std::vector<Instance*> herd;
  for (int i = 0; i < 4; ++i) herd.push_back(f.make("enemy1_r", 1000, 400));
  // With the same kind, spot and no sideways speed, a difference in the drawing can come only from
  // how each creature is drawn.
  for (Instance* c : herd) c->hspeed = 0;
  f.step();
  const auto drawn = spritesOf(f.world, "spr_enemy1_r", Layer::World);
  ASSERT_EQ(drawn.size(), 4u);
  bool differ = false;
  // Comparing with the first is enough: if none differs from it in picture or height, all four are
  // alike.
  for (const DrawCommand& c : drawn) differ |= c.subimage != drawn[0].subimage || c.y != drawn[0].y;
  EXPECT_TRUE(differ);
  for (const Instance* c : herd) EXPECT_EQ(c->y, 400);  // where they are is untouched
}

TEST(PropLookTest, TheSnowFieldShowsTheWinterTreeAndGrass) {
  // The second field is the control: there the plain tree must show once and the winter pictures
  // not at all.
  for (const char* field : {"spr_field4", "spr_field1"}) {
    test::Field f;
    // Set before the step, because the step is what draws the props against this background.
    f.world.background.sprite = f.world.registry().sprites().find(field);
    f.make("treeone", 500, 400);
    f.make("grass", 800, 450);
    f.step();
    const bool snow = std::string_view(field) == "spr_field4";
    SCOPED_TRACE(field);
    EXPECT_EQ(spritesOf(f.world, "spr_treeone_snow", Layer::World).size(), snow ? 1u : 0u);
    EXPECT_EQ(spritesOf(f.world, "spr_treeone", Layer::World).size(), snow ? 0u : 1u);
    EXPECT_EQ(spritesOf(f.world, "spr_grass_snow", Layer::World).size(), snow ? 1u : 0u);
  }
}

TEST(StrikeLookTest, BoltsLingerAndStrikesFlashAndShakeUnlessFlashesAreReduced) {
  for (const bool reduce : {false, true}) {
    test::GameWorld g;
    g.frames(1);
    g.game.prefs.reduceFlashing = reduce;
    g.world.gotoRoom("room_level1");
    g.frames(75);
    // Strikes are tried only once the level is under way; if it is not, the test stops here, as
    // the checks below would mean nothing.
    ASSERT_EQ(g.state().ready_go, 1);
    g.state().set = 1;
    g.state().phao = 1;
    // Key 98 brings the bolt and key 97, further down, the shells, each in a frame of its own so
    // that their effects are checked apart.
    g.key(98);
    g.frames(1);  // the bolt has gone; its mark stays
    SCOPED_TRACE(reduce);
    // Expected in both passes: reducing flashes takes away the flash and the shake, not the bolt's
    // mark.
    EXPECT_FALSE(spritesOf(g.world, "spr_bolt", Layer::Screen).empty());
    bool flash = false;
    for (const DrawCommand& c : g.drawn(Layer::Overlay))
      flash |= c.type == DrawCommand::Type::Rect && c.x == 0 && c.x2 == kScreenWidth;
    EXPECT_EQ(flash, !reduce);
    g.key(97);
    g.frames(1);  // the shells have come down
    const Canvas& cv = g.world.canvas();
    // Either axis will do, since a shake may leave one of them at zero in a given frame.
    EXPECT_EQ(cv.shakeX != 0 || cv.shakeY != 0, !reduce);
    EXPECT_EQ(g.world.viewX, 0);  // the view itself never moves for it
  }
}

}  // namespace
}  // namespace eg
