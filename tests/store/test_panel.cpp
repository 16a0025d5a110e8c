// The store panel: its own keys, silent refusals, and a rewrite on every press.
#include <gtest/gtest.h>

#include "store/store_fixture.h"

namespace eg {
namespace {

using Save = std::map<std::string, double>;

// The save gives ammo_max 9 but has no ammo key. The script checks 9 after entering the store,
// then 1000000 once the panel is created. That is far above the magazine limit of fifteen, so the
// ammo_up tap is refused by the limit and not for gold: 300 would cover the price of 50, and no
// notenoughmoney appears.
TEST(StorePanelTest, LoadsItsKeysAndAMissingAmmoKeyBlocksTheMagazineUpgrade) {
  test::GameRun g({{"gold", 300}, {"ammo_max", 9}, {"gunpower", 120}});
  g.run(
      "tapon store\nexpect ammo_max == 9\ncreate rpginstore 0 0\nexpect ammo_max == 1000000\n"
      "expect gun == 1\nexpect level == 1\nexpect gunpower == 120\nexpect gold == 300\n"
      "tapon ammo_up\nexpect ammo_max == 1000000\nexpect sound(sound_outammo) == 1\n"
      "expect count(notenoughmoney) == 0\nstep\ndump\n");
  const auto dump = g.lastDump();
  std::vector<std::string> texts;
  for (const auto& t : dump["screen_texts"]) {
    if (t["x"] < 600) continue;  // the gold counter
    EXPECT_EQ(t["colour"], nlohmann::json::array({255, 255, 0}));
    texts.push_back(t["text"].get<std::string>() + "@" + t["x"].dump() + "," + t["y"].dump());
  }
  // The order is the draw order, three labels first and then their three values. HEALTH reads 100
  // although the save has no hp key.
  EXPECT_EQ(texts, (std::vector<std::string>{"POWER@650,150", "HEALTH@650,200", "AMMO@650,250",
                                             "120@850,150", "100@850,200", "1000000@850,250"}));
}

// The cases pair a gold amount that just covers the price with one that is one short: 10000 buys
// ten gunpower and 9999 buys nothing. With 20500 gold, hp goes from 100 to 110 and 500 is left.
// The save carries an ammo key here, so ammo counts on from 40.
TEST(StorePanelTest, EveryPressRewritesItsSevenKeysBoughtOrNot) {
  const struct {
    const char* button;
    double gold;
    Save after;  // the panel's seven keys after the press
  } cases[] = {
      {"pwrupbut", 9999, {{"gunpower", 100}, {"hp", 100}, {"ammo", 40}, {"gold", 9999}}},
      {"pwrupbut", 10000, {{"gunpower", 110}, {"hp", 100}, {"ammo", 40}, {"gold", 0}}},
      {"hpupbut", 20500, {{"gunpower", 100}, {"hp", 110}, {"ammo", 40}, {"gold", 500}}},
      {"hpupbut", 19999, {{"gunpower", 100}, {"hp", 100}, {"ammo", 40}, {"gold", 19999}}},
      {"ammobut", 2000, {{"gunpower", 100}, {"hp", 100}, {"ammo", 41}, {"gold", 0}}},
      {"ammobut", 1999, {{"gunpower", 100}, {"hp", 100}, {"ammo", 40}, {"gold", 1999}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " with gold " + std::to_string(c.gold));
    test::GameRun g({{"ammo", 40}, {"ammo_max", 8}, {"kill", 3}, {"diem2", 70}});
    std::ostringstream script;
    script << "tapon store\ncreate rpginstore 0 0\ncreate " << c.button << " 568 600\nset gold "
           << c.gold << "\ndump\npresson " << c.button << "\nstep\n";
    g.run(script.str());
    Save expected = c.after;
    // The insert leaves keys already in the map alone, so the values of the case win. gun, kill
    // and level complete the panel's seven keys, while ammo_max and diem2 stand for keys that a
    // press must leave on disk as they were.
    expected.insert({{"gun", 1}, {"kill", 3}, {"level", 1}, {"ammo_max", 8}, {"diem2", 70}});
    EXPECT_EQ(g.save(), expected);
    // Neither a purchase nor a refusal makes a sound here, unlike the store's own buttons.
    EXPECT_TRUE(g.platform.sounds.empty());
  }
}

}  // namespace
}  // namespace eg
