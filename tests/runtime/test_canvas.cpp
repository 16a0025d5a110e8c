#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/canvas.h"

namespace eg {
namespace {

// The canvas holds the characters of its texts: every command reads back
// what was drawn, across many blocks and a text longer than a block, and
// again after the next frame reuses the storage.
TEST(Canvas, TextsReadBackWhateverTheirNumberAndLength) {
  Canvas canvas;
  for (int frame = 0; frame < 3; ++frame) {
    canvas.clear();
    std::vector<std::string> drawn;
    for (int i = 0; i < 1500; ++i) {
      drawn.push_back(
          std::string(static_cast<std::size_t>(i % 40), static_cast<char>('a' + (i + frame) % 26)) +
          std::to_string(i));
      if (i == 700) drawn.back() += std::string(9000, 'z');
      canvas.text(0, 0, drawn.back());
      canvas.sprite(1, 0, 0, 0);
    }
    canvas.text(0, 0, "");
    std::size_t t = 0;
    for (const DrawCommand& c : canvas.commands()) {
      if (c.type == DrawCommand::Type::Text && t < drawn.size()) {
        EXPECT_EQ(c.text, drawn[t]);
        ++t;
      }
    }
    EXPECT_EQ(t, drawn.size());
    EXPECT_TRUE(canvas.commands().back().text.empty());
  }
}

// Ground pictures go after the leading backgrounds and the ground pictures
// before them, and before everything else, whenever the list is read: in
// the middle of the drawing or at its end. Each step draws one command
// (b: background, w: world, s: screen, g: ground, r: read the list), its
// sprite index telling them apart.
TEST(Canvas, GroundPicturesGoAfterTheBackgroundsAndBeforeTheRest) {
  const struct {
    const char* steps;
    std::vector<int> order;
  } cases[] = {
      {"bwgwg", {0, 2, 4, 1, 3}},
      {"gwbg", {0, 3, 1, 2}},
      {"bgbg", {0, 1, 3, 2}},
      {"bwgrwgsrg", {0, 2, 5, 8, 1, 4, 6}},
      {"g", {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    Canvas canvas;
    int n = 0;
    for (const char* p = c.steps; *p; ++p, ++n) {
      switch (*p) {
        case 'r':
          (void)canvas.commands();
          break;
        case 'g':
          canvas.setLayer(Layer::Screen);  // the ground is in the world whatever the layer
          canvas.spriteOnGround(n, 0, 0, 0, 1, 1, kWhite, 1);
          break;
        default:
          canvas.setLayer(*p == 'b' ? Layer::Background : *p == 'w' ? Layer::World : Layer::Screen);
          canvas.sprite(n, 0, 0, 0);
      }
    }
    std::vector<int> got;
    for (const DrawCommand& d : canvas.commands()) {
      got.push_back(d.sprite);
      if (c.steps[d.sprite] == 'g') {
        EXPECT_EQ(d.layer, Layer::World);
        EXPECT_EQ(d.owner, Canvas::kGroundOwner);
      }
    }
    EXPECT_EQ(got, c.order);
  }
}

}  // namespace
}  // namespace eg
