// The letterbox fit and where scaled, mirrored pictures land.
#include <gtest/gtest.h>

#include "runtime/window/full_screen.h"
#include "runtime/window/letterbox.h"
#include "runtime/window/placement.h"

namespace eg {
namespace {

TEST(Letterbox, FitsTheLayoutCentredWithBarsOnTheSpareSides) {
  struct Case {
    int w, h;
    double scale, offsetX, offsetY;
  } cases[] = {
      {1136, 640, 1, 0, 0},        // exact
      {568, 320, 0.5, 0, 0},       // half size
      {2272, 640, 1, 568, 0},      // very wide: bars left and right
      {1136, 1280, 1, 0, 320},     // tall: bars top and bottom
      {1600, 900, 1.40625, 1, 0},  // 16:9 is a touch wider than the layout
      {1280, 720, 1.125, 1, 0},   {2048, 1536, 2048 / 1136.0, 0, 191},  // 4:3 tablet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Letterbox b = Letterbox::fit(c.w, c.h);
    EXPECT_DOUBLE_EQ(b.scale, c.scale);
    EXPECT_DOUBLE_EQ(b.offsetX, c.offsetX);
    EXPECT_DOUBLE_EQ(b.offsetY, c.offsetY);
    // The layout never spills out of the window.
    EXPECT_LE(b.offsetX + b.viewportWidth(), c.w + 0.5);
    EXPECT_LE(b.offsetY + b.viewportHeight(), c.h + 0.5);
  }
}

TEST(Letterbox, PointerMapsThroughTheBarsToLayoutUnits) {
  const Letterbox b = Letterbox::fit(2272, 1280);  // scale 2, no bars
  EXPECT_DOUBLE_EQ(b.toLayoutX(1136), 568);
  EXPECT_DOUBLE_EQ(b.toLayoutY(1280), 640);

  const Letterbox wide = Letterbox::fit(1936, 640);  // 400 px bars each side
  EXPECT_DOUBLE_EQ(wide.toLayoutX(400), 0);
  EXPECT_DOUBLE_EQ(wide.toLayoutX(400 + 1136), 1136);
  EXPECT_LT(wide.toLayoutX(100), 0);  // a press in a bar is outside the layout
  for (double x : {0.0, 1.0, 567.5, 1136.0}) EXPECT_DOUBLE_EQ(wide.toLayoutX(wide.toPixelX(x)), x);

  EXPECT_DOUBLE_EQ(Letterbox::fit(0, 0).scale > 0, true);  // a zero-sized window stays sane
}

// Where picture point (px, py) lands for a placement, by the game's rule:
// anchor + (p - origin) * scale.
TEST(Placement, ScalesAndMirrorsAboutTheOrigin) {
  struct Case {
    double xscale, yscale;
  } cases[] = {{1, 1}, {2, 0.5}, {-1, 1}, {-1.5, 1}, {1, -1}, {-2, -3}};
  const double ax = 300, ay = 200, w = 50, h = 20, ox = 10, oy = 15;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.xscale) + "," + std::to_string(c.yscale));
    const Placement p = place(ax, ay, w, h, ox, oy, c.xscale, c.yscale);
    EXPECT_EQ(p.flipX, c.xscale < 0);
    EXPECT_EQ(p.flipY, c.yscale < 0);
    EXPECT_DOUBLE_EQ(p.w, w * std::fabs(c.xscale));
    EXPECT_DOUBLE_EQ(p.h, h * std::fabs(c.yscale));
    // The pivot is the origin, so rotation turns about the anchor.
    EXPECT_DOUBLE_EQ(p.x + p.pivotX, ax);
    EXPECT_DOUBLE_EQ(p.y + p.pivotY, ay);
    // A picture's left edge (px = 0) lands on the box's left, or its right when mirrored.
    const double leftEdge = ax + (0 - ox) * c.xscale;
    EXPECT_DOUBLE_EQ(c.xscale < 0 ? p.x + p.w : p.x, leftEdge);
    const double topEdge = ay + (0 - oy) * c.yscale;
    EXPECT_DOUBLE_EQ(c.yscale < 0 ? p.y + p.h : p.y, topEdge);
  }
}

}  // namespace
}  // namespace eg

namespace eg {
namespace {

// F11 against stand-ins for the window system's size reports: with a window
// manager the window becomes the display; without one SDL already draws at
// the display's size while the window stays as it was, until it is made
// full by hand. Whatever the reports, the letterbox fits the real window.
TEST(FullScreenTest, F11AnyNumberOfTimesFitsTheRealWindowWithAndWithoutAWindowManager) {
  const PixelSize windowed{1136, 640}, display{1280, 720};
  for (const bool manager : {true, false}) {
    SCOPED_TRACE(manager ? "window manager" : "none");
    FullScreen fs;
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(fs.toggle(windowed), FullScreen::Step::AskWindowSystem);
      // SDL takes itself to be at the display's size at once.
      PixelSize real = manager ? display : windowed;
      const Letterbox during = fitShown(display, real);
      EXPECT_LE(during.offsetX + during.viewportWidth(), real.w + 0.5);
      EXPECT_LE(during.offsetY + during.viewportHeight(), real.h + 0.5);
      FullScreen::Step step = FullScreen::Step::None;
      int frames = 0;
      while (fs.pending() && frames < 100) step = fs.frame(real, display), ++frames;
      EXPECT_EQ(step, manager ? FullScreen::Step::None : FullScreen::Step::MakeByHand);
      EXPECT_LE(frames, manager ? 1 : FullScreen::kPatience);
      real = display;  // by the window system or by hand
      const Letterbox full = fitShown(display, real);
      EXPECT_DOUBLE_EQ(full.scale, 720.0 / 640);
      EXPECT_TRUE(fs.full());
      EXPECT_EQ(fs.toggle(display),
                manager ? FullScreen::Step::LeaveWindowSystem : FullScreen::Step::RestoreWindow);
      EXPECT_EQ(fs.windowedSize(), windowed);
      // Leaving, SDL's output may still be the display's size.
      const Letterbox back = fitShown(display, windowed);
      EXPECT_DOUBLE_EQ(back.scale, 1);
      EXPECT_EQ(back.offsetX, 0);
      EXPECT_EQ(back.offsetY, 0);
      EXPECT_FALSE(fs.full());
    }
  }
  // Without a report (not X11), SDL's output size is all there is.
  const Letterbox plain = fitShown({1280, 720}, {});
  EXPECT_DOUBLE_EQ(plain.scale, 720.0 / 640);
  FullScreen fs;
  fs.toggle({1136, 640});
  EXPECT_EQ(fs.frame({}, {1280, 720}), FullScreen::Step::None);
  EXPECT_FALSE(fs.pending());
}

}  // namespace
}  // namespace eg
