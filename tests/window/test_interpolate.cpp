// Drawing between two simulation frames: what moved glides, what is new,
// removed or jumped is drawn where it is.
#include <gtest/gtest.h>

#include "runtime/window/interpolate.h"

namespace eg {
namespace {

DrawCommand sprite(std::uint64_t owner, double x, double y, int spr = 1, double xscale = 1) {
  DrawCommand c;
  c.owner = owner;
  c.sprite = spr;
  c.x = x;
  c.y = y;
  c.xscale = xscale;
  return c;
}

TEST(Interpolate, MotionAndViewGlideHalfway) {
  DrawnFrame prev{{sprite(5, 100, 200), sprite(6, 0, 0)}, 0, 0};
  DrawnFrame cur{{sprite(5, 110, 190), sprite(6, 4, 0)}, 20, 0};
  DrawnFrame out;
  interpolate(prev, cur, 0.5, out);
  ASSERT_EQ(out.commands.size(), 2u);
  EXPECT_DOUBLE_EQ(out.commands[0].x, 105);
  EXPECT_DOUBLE_EQ(out.commands[0].y, 195);
  EXPECT_DOUBLE_EQ(out.commands[1].x, 2);
  EXPECT_DOUBLE_EQ(out.viewX, 10);
  interpolate(prev, cur, 1, out);  // the end of the step is the current frame itself
  EXPECT_EQ(out.commands, cur.commands);
}

TEST(Interpolate, NewJumpingTurningAndUnownedAreNotSlid) {
  DrawnFrame prev{
      {sprite(5, 100, 200), sprite(7, 0, 0), sprite(8, 50, 50, 1, 1), sprite(9, 0, 0, 1)}, 0, 0};
  DrawnFrame cur{{sprite(5, 100 + kJumpDistance + 1, 200),  // teleported
                  sprite(7, 10, 0, 2),                      // another picture
                  sprite(8, 60, 50, 1, -1),                 // turned about
                  sprite(11, 30, 30),                       // new
                  sprite(0, 40, 40)},                       // the world's own
                 500,
                 0};  // the view jumped
  DrawnFrame out;
  interpolate(prev, cur, 0.5, out);
  ASSERT_EQ(out.commands.size(), 5u);
  EXPECT_DOUBLE_EQ(out.commands[0].x, 100 + kJumpDistance + 1);
  EXPECT_DOUBLE_EQ(out.commands[1].x, 10);
  EXPECT_DOUBLE_EQ(out.commands[2].x, 55);       // it moved: that glides
  EXPECT_DOUBLE_EQ(out.commands[2].xscale, -1);  // the turn does not
  EXPECT_DOUBLE_EQ(out.commands[3].x, 30);
  EXPECT_DOUBLE_EQ(out.commands[4].x, 40);
  EXPECT_DOUBLE_EQ(out.viewX, 500);
}

TEST(Interpolate, AnInstancesCommandsMatchInTheOrderDrawn) {
  // One instance drawing a body and a shadow: each glides from its own.
  DrawnFrame prev{{sprite(5, 0, 0, 1), sprite(5, 0, 100, 3)}, 0, 0};
  DrawnFrame cur{{sprite(5, 10, 0, 1), sprite(5, 10, 100, 3), sprite(5, 7, 7, 4)}, 0, 0};
  DrawnFrame out;
  interpolate(prev, cur, 0.25, out);
  EXPECT_DOUBLE_EQ(out.commands[0].x, 2.5);
  EXPECT_DOUBLE_EQ(out.commands[1].x, 2.5);
  EXPECT_DOUBLE_EQ(out.commands[1].y, 100);
  EXPECT_DOUBLE_EQ(out.commands[2].x, 7);  // drawn for the first time
}

}  // namespace
}  // namespace eg
