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

}  // namespace
}  // namespace eg
