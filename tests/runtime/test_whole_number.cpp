/*
 * Checks that doubles print as whole numbers without exponent or negative zero, first against
 * fixed texts, then against printf over a wide range, and last as parts of a joined line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "runtime/whole_number.h"

namespace eg {
namespace {

TEST(WholeNumber, PrintsTheRoundedDoubleAtAnySize) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},
               {-0.0, "0"},
               {-0.4, "0"},
               {-12, "-12"},
               {2.5, "3"},
               {-2.5, "-3"},
               {7000000, "7000000"},
               {9007199254740993.0, "9007199254740992"},
               {8.99e18, "8990000000000000000"},
               {1e19, "10000000000000000000"},
               {-1e19, "-10000000000000000000"},
               {std::numeric_limits<double>::infinity(), "inf"}};
  for (const auto& c : cases) EXPECT_EQ(wholeNumber(c.value), c.text) << c.value;
}

TEST(WholeNumber, AgreesWithPrintfOnLargeAndHugeNumbers) {
  for (double v = 1; v < 1e300; v *= 7.3) {
    char want[400];
    // Rounded first, because %.0f alone takes halves to the even neighbour: 2.5 would print as 2.
    // The buffer holds the 300 or so digits near 1e300.
    std::snprintf(want, sizeof want, "%.0f", std::round(v));
    EXPECT_EQ(wholeNumber(v), want) << v;
    EXPECT_EQ(wholeNumber(-v), std::string("-") + want) << v;
  }
}

TEST(WholeNumber, TextLineJoinsLabelsAndNumbers) {
  EXPECT_EQ(TextLine("SCORE ").whole(1802400).view(), "SCORE 1802400");
  EXPECT_EQ(TextLine().whole(-3).append(" / ").whole(1e20).view(), "-3 / 100000000000000000000");
}

}  // namespace
}  // namespace eg
