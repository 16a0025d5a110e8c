// Word wrapping of text drawn with a wrap width.
#include <gtest/gtest.h>

#include "runtime/window/text_wrap.h"

namespace eg {
namespace {

// Every byte is 10 units wide.
double tenPerChar(std::string_view s) { return 10.0 * static_cast<double>(s.size()); }

TEST(WrapText, BreaksAtSpacesWithinTheWidth) {
  struct Case {
    const char* text;
    double width;
    std::vector<std::string> lines;
  } cases[] = {
      {"hello world", 110, {"hello world"}},  // exactly fits
      {"hello world", 100, {"hello", "world"}},
      {"a b c d e f", 50, {"a b c", "d e f"}},
      {"one two three", -1, {"one two three"}},  // no wrap width
      {"one\ntwo", -1, {"one", "two"}},
      {"x\n\ny", 100, {"x", "", "y"}},  // blank lines are kept
      {"", 100, {""}},
      {"unbreakableword ok", 50, {"unbreakableword", "ok"}},  // too long alone: own line
      {"a   b   c", 30, {"a b", "c"}},                        // runs of spaces fold when wrapping
      {"wide line\nand short", 50, {"wide", "line", "and", "short"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.width));
    EXPECT_EQ(wrapText(c.text, c.width, tenPerChar), c.lines);
  }
}

TEST(WrapText, NoLineIsWiderThanTheLimitUnlessItIsOneWord) {
  const std::string text =
      "The quick brown fox jumps over the lazy dog while the hunter reloads his rifle";
  for (double width : {40.0, 90.0, 130.0, 250.0}) {
    for (const std::string& line : wrapText(text, width, tenPerChar)) {
      if (line.find(' ') != std::string::npos) {
        EXPECT_LE(tenPerChar(line), width) << line;
      }
    }
  }
}

}  // namespace
}  // namespace eg
