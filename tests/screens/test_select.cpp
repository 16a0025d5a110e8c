// The ground selection screen: locks and scores on the buttons, the press
// scale, the gold counter and drag-to-scroll with its clamping.
#include <gtest/gtest.h>

#include "level/world_fixture.h"
#include "screens/select.h"

namespace eg {
namespace {

// Runs the ground selection room and a playable level headlessly, feeding in pointer input and
// checking the draw commands and instance fields that result. The fixture enters the selection
// room and runs one frame, so its tests start with the buttons present and a first set of draws to
// inspect. Tests that change saved scores must enter the room again, while a change to gold or the
// view needs just another frame. The panning test builds its own world for each room instead,
// because it also covers a level that scrolls vertically.
struct Select : test::GameWorld {
  Select() {
    world.startRoom("room_levelselect");
    frames(1);
  }
  // Looks the button up by its kind name, "cup1" for ground 1, and dereferences the result, so the
  // current room must hold that button.
  Instance& cup(int n) { return *world.first(world.kindId("cup" + std::to_string(n))); }
};

TEST(GroundSelect, LockTextOrHighScoreAtTheThreshold) {
  const struct {
    double diem;
    bool open;
  } cases[] = {{149999, false}, {150000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.diem);
    Select s;
    // The total is split over two grounds so that it has to be summed: 147499 + 2500 = 149999
    // stays locked, 147500 + 2500 = 150000 opens ground 2.
    s.state().diem_cup[0] = c.diem - 2500;
    s.state().diem_cup[1] = 2500;
    s.world.startRoom("room_levelselect");  // the total is computed on entry
    s.frames(1);
    EXPECT_DOUBLE_EQ(s.state().diem, c.diem);
    const Instance& two = s.cup(2);
    const DrawCommand* locked = s.text(Layer::World, "150000 to unlock");
    const DrawCommand* score = s.text(Layer::World, "HIGH SCORE 2500");
    EXPECT_EQ(locked != nullptr, !c.open);
    EXPECT_EQ(score != nullptr, c.open);
    const DrawCommand* shown = c.open ? score : locked;
    ASSERT_NE(shown, nullptr);
    EXPECT_DOUBLE_EQ(shown->x, two.x - 150);
    EXPECT_DOUBLE_EQ(shown->y, two.y + 100);
    EXPECT_DOUBLE_EQ(shown->wrapWidth, 900);
    EXPECT_DOUBLE_EQ(shown->lineSpacing, 80);
    EXPECT_EQ(shown->colour, kYellow);
    EXPECT_EQ(shown->font, s.world.registry().fonts().find("font_gold"));
    int locks = 0;
    // Each match adds 1, so grounds 2 to 8 give 7 locks, and 6 once ground 2 is open.
    for (const DrawCommand& d : s.drawn(Layer::World)) locks += d.sprite == s.sprite("spr_lock");
    EXPECT_EQ(locks, c.open ? 6 : 7);  // grounds 3..8 stay locked
    EXPECT_NE(s.text(Layer::World, "HIGH SCORE " + std::to_string(static_cast<int>(c.diem) - 2500)),
              nullptr);  // ground 1 is never locked
  }
  Select s;
  EXPECT_NE(s.text(Layer::World, "7000000 to unlock"), nullptr);
}

TEST(GroundSelect, ButtonGrowsFromAPressOnItUntilAReleaseOnIt) {
  Select s;
  Instance& one = s.cup(1);
  s.press(one.x, one.y);
  EXPECT_DOUBLE_EQ(one.xscale, 1.4);
  s.hold(one.x, one.y, 30);
  s.release(900, 600);  // elsewhere
  EXPECT_DOUBLE_EQ(one.xscale, 1.4);
  EXPECT_DOUBLE_EQ(one.yscale, 1.4);
  s.frames(5);
  // This press starts off the button, so the release over it shows that shrinking back depends on
  // where the pointer is let go, not where it went down.
  s.press(900, 600);
  s.hold(900, 600, 20);
  s.release(one.x, one.y);  // over it, after a long press: no pick
  EXPECT_DOUBLE_EQ(one.xscale, 1);
  s.frames(1);
  EXPECT_EQ(s.world.room().name, "room_levelselect");
}

TEST(GroundSelect, BackgroundCoversTheViewWhereverItIsScrolled) {
  Select s;
  const int bg = s.sprite("spr_select_bg");
  const SpriteInfo& info = s.world.registry().sprites()[bg];
  // The last value, 2272, is the room's width less the view's: the furthest scroll to the right.
  for (double vx : {0.0, 1000.0, 3408.0 - 1136.0}) {
    SCOPED_TRACE(vx);
    s.world.viewX = vx;
    s.frames(1);
    const std::vector<DrawCommand> world = s.drawn(Layer::World);
    ASSERT_FALSE(world.empty());
    EXPECT_EQ(world.front().sprite, bg);  // under the buttons
    EXPECT_LE(world.front().x, vx);
    EXPECT_GE(world.front().x + info.width, vx + 1136);
    EXPECT_DOUBLE_EQ(world.front().y, 0);
  }
}

TEST(GroundSelect, GoldCounterOnTheScreenLayer) {
  Select s;
  s.state().gold = 4321;
  s.frames(1);
  const std::vector<DrawCommand> screen = s.drawn(Layer::Screen);
  ASSERT_GE(screen.size(), 3u);
  EXPECT_EQ(screen[0].sprite, s.sprite("spr_khung"));
  EXPECT_EQ(screen[1].sprite, s.sprite("spr_goldshow"));
  for (int i : {0, 1}) {
    EXPECT_DOUBLE_EQ(screen[static_cast<std::size_t>(i)].x, 0);
    EXPECT_DOUBLE_EQ(screen[static_cast<std::size_t>(i)].y, 0);
  }
  const DrawCommand* gold = s.text(Layer::Screen, "4321");
  ASSERT_NE(gold, nullptr);
  EXPECT_DOUBLE_EQ(gold->x, 100);
  EXPECT_DOUBLE_EQ(gold->y, 10);
  EXPECT_EQ(gold->colour, kYellow);
  EXPECT_EQ(gold->font, s.world.registry().fonts().find("font0"));
}

TEST(Pan, TheGrabbedPointFollowsTheFingerAndTheViewStaysInTheRoom) {
  const struct {
    const char* room;
    // Room size less the 1136 x 640 view. A maxY of 0 means that room cannot scroll vertically.
    double maxX, maxY;
  } rooms[] = {{"room_levelselect", 3408 - 1136, 0}, {"room_level2", 5120 - 1136, 800 - 640}};
  for (const auto& r : rooms) {
    SCOPED_TRACE(r.room);
    test::GameWorld g;
    g.world.startRoom(r.room);
    g.world.viewX = 500;
    g.press(600, 300);  // grabs room point (1100, 300)
    // The view moves to the grabbed point less the pointer: 1100 - 400 = 700 across and 300 - 250
    // = 50 down, the latter clamped to 0 in the selection room.
    g.hold(400, 250);
    EXPECT_DOUBLE_EQ(g.world.viewX, 700);
    EXPECT_DOUBLE_EQ(g.world.viewY, std::min(50.0, r.maxY));
    g.hold(900, 300);
    EXPECT_DOUBLE_EQ(g.world.viewX, 200);
    // Unclamped, this would be 1100 - 1130 = -30 and 300 - 600 = -300.
    g.hold(1130, 600);  // past the left and top borders
    EXPECT_DOUBLE_EQ(g.world.viewX, 0);
    EXPECT_DOUBLE_EQ(g.world.viewY, 0);
    g.hold(-5000, -500);  // past the right and bottom borders
    EXPECT_DOUBLE_EQ(g.world.viewX, r.maxX);
    EXPECT_DOUBLE_EQ(g.world.viewY, r.maxY);
    g.release(-5000, -500);
    // A grab still held would pull the view to 1100 - 600 = 500, which differs from maxX in both
    // rooms.
    g.frames(1, {false, false, false, 600, 300, {}, {}});
    EXPECT_DOUBLE_EQ(g.world.viewX, r.maxX);  // no drag once released
  }
}

}  // namespace
}  // namespace eg
