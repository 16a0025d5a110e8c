// The store's stock displays: pip rows and owned counts, redrawn every frame.
#include <gtest/gtest.h>

#include "runtime/canvas.h"
#include "store/stock.h"
#include "store/store_fixture.h"

namespace eg {
namespace {

// x of every spr_dem pip drawn in the last frame at the display's height.
std::vector<double> pipsAt(const World& w, double y) {
  // Sprites are matched by registry index, so the name is looked up once before the scan of the
  // draw commands.
  const int dem = w.registry().sprites().find("spr_dem");
  std::vector<double> xs;
  for (const DrawCommand& d : w.canvas().commands())
    if (d.type == DrawCommand::Type::Sprite && d.sprite == dem && d.y == y) xs.push_back(d.x);
  return xs;
}

// A magazine of 6 to 15 shows one pip per round. The reload row runs the other way, 20 minus the
// value: 15 gives 5 pips and 5 gives 15. One step outside either range, such as 16 or 4, draws no
// pips at all instead of a clamped row.
TEST(StockDisplayTest, PipRowsOnlyForValuesInTheirRange) {
  const struct {
    const char* display;
    const char* field;
    double value;
    std::size_t pips;
  } cases[] = {
      {"ammoshow", "ammo_max", 6, 6},        {"ammoshow", "ammo_max", 15, 15},
      {"ammoshow", "ammo_max", 16, 0},       {"ammoshow", "ammo_max", 5, 0},
      {"ammoshow", "ammo_max", 1000000, 0},  {"reloadshow", "reload_speed", 15, 5},
      {"reloadshow", "reload_speed", 5, 15}, {"reloadshow", "reload_speed", 16, 0},
      {"reloadshow", "reload_speed", 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.value));
    test::GameRun g;
    std::ostringstream script;
    // Both displays stand at y 40 so neither row is mistaken for the other.
    script << "tapon store\nsetinst ammoshow y 40\nsetinst reloadshow y 40\nsetinst " << c.display
           << " x 100\nsetinst " << c.display << " y 500\nset " << c.field << ' ' << c.value
           << "\nstep\n";
    g.run(script.str());
    const std::vector<double> xs = pipsAt(g.world, 500);
    // The count has to match before the positions are compared. For the cases with no pips, the
    // loop below then has nothing to check.
    ASSERT_EQ(xs.size(), c.pips);
    // The first 100 is the x given to the display, the second is the row's offset from it, and
    // pips stand 30 apart. The third pip is therefore at 100 + 100 + 60 = 260.
    for (std::size_t i = 0; i < xs.size(); ++i)
      EXPECT_EQ(xs[i], 100 + 100 + 30.0 * static_cast<double>(i));
  }
}

// Reload speed starts at 15, which shows 5 pips, and each purchase lowers it by one.
TEST(StockDisplayTest, EachReloadPurchaseAddsAPipTheNextFrame) {
  test::GameRun g;
  g.run("tapon store\nset gold 10000\nstep\n");
  const double y = g.world.first(g.world.kindId("reloadshow"))->y;
  // The row is checked before each tap, so the loop taps eleven times. Ten taps buy, taking the
  // value from 15 to 5, and the eleventh meets the limit, which is why the value is still 5
  // afterwards.
  for (std::size_t pips = 5; pips <= 15; ++pips) {
    SCOPED_TRACE(pips);
    EXPECT_EQ(pipsAt(g.world, y).size(), pips);
    g.run("tapon reloadup\n");
  }
  EXPECT_EQ(g.state().reload_speed, 5);
}

// The zero is a fixed prefix and not padding to a width: 0 prints as 00, 12 as 012 and 10 as 010.
// The purchase between the first two dumps uses up the 10 gold and raises set to 1.
TEST(StockDisplayTest, StrikeCountsKeepTheirLeadingZero) {
  test::GameRun g;
  g.run(
      "tapon store\nset set 0\nset phao 12\nset gold 10\nstep\ndump\ntapon buy_set\ndump\n"
      "set set 10\nstep\ndump\n");
  std::vector<std::string> seen;
  // Each dump is one line of JSON, so the output splits into three documents, one for each
  // expected string.
  std::istringstream lines(g.out.str());
  for (std::string line; std::getline(lines, line);) {
    const auto dump = nlohmann::json::parse(line);
    std::string texts;
    for (const auto& t : dump["world_texts"])
      if (t["font"] == "font0") texts += t["text"].get<std::string>() + " ";
    seen.push_back(texts);
  }
  // Lightning first, artillery second, as the displays stand in the room.
  EXPECT_EQ(seen, (std::vector<std::string>{"00 012 ", "01 012 ", "010 012 "}));
}

// Counts beyond 64 bits are printed whole, as the gold counter prints gold.
TEST(StockDisplayTest, HugeCountsPrintEveryDigit) {
  // The first count is 2 to the power 63, one more than a signed 64-bit integer can hold, so
  // converting through such an integer would break it. The zero prefix also stands before a minus
  // sign.
  const struct {
    double count;
    const char* text;
  } cases[] = {{9223372036854775808.0, "09223372036854775808"},
               {1e20, "0100000000000000000000"},
               {-1e19, "0-10000000000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(stockCountText(c.count), c.text);
}

// With setshow at (10, 20), the price is drawn at the same x and 124 lower, and the count 160 to
// the right and 25 lower, at (170, 45).
TEST(StockDisplayTest, PricesAndCountsStandAtTheirOffsets) {
  test::GameRun g;
  g.run("tapon store\nsetinst setshow x 10\nsetinst setshow y 20\nstep\ndump\n");
  const auto dump = g.lastDump();
  std::vector<std::tuple<std::string, double, double, std::string>> set;
  // The two x values pick out this display's texts from the rest of the room, so moving it to x 10
  // is part of the filter.
  for (const auto& t : dump["world_texts"])
    if (t["x"] == 10 || t["x"] == 170) set.emplace_back(t["text"], t["x"], t["y"], t["font"]);
  EXPECT_EQ(set, (std::vector<std::tuple<std::string, double, double, std::string>>{
                     {"10 GOLD", 10, 144, "font_gold"}, {"01", 170, 45, "font0"}}));
}

}  // namespace
}  // namespace eg
