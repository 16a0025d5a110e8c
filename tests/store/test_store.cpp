// Store purchases: what each button buys, what it refuses, what it saves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "store/store_fixture.h"

namespace eg {
namespace {

using Save = std::map<std::string, double>;

// Keys the store never writes; they must come through every purchase as they were.
const Save kOtherKeys = {{"kill", 7}, {"diem3", 250}, {"rank", 4}, {"ammo", 99}};

// The map is taken by value, so the shared constant passed in stays unchanged. Keys in changes are
// added, or replace the ones already there.
Save with(Save s, const Save& changes) {
  for (const auto& [k, v] : changes) s[k] = v;
  return s;
}

// Gold equal to the price is enough, and one less is refused. Reload speed improves downwards, so
// its limit is 5 and a purchase takes 6 to 5. A refusal at the limit plays the same sound as one
// for gold but leaves no notice: ammo_up at 15 with 500 gold changes nothing.
TEST(StoreTest, EachPurchaseOrRefusalSavesExactlyGoldAndTheBoughtItem) {
  const struct {
    const char* button;
    const char* field;  // also its save-file key
    double price, gold, before;
    bool buys;
    double after;
    bool notice;  // refused for gold, not for the limit
  } cases[] = {
      {"ammo_up", "ammo_max", 50, 50, 14, true, 15, false},
      {"ammo_up", "ammo_max", 50, 500, 15, false, 15, false},
      {"ammo_up", "ammo_max", 50, 49, 6, false, 6, true},
      {"reloadup", "reload_speed", 80, 80, 6, true, 5, false},
      {"reloadup", "reload_speed", 80, 5000, 5, false, 5, false},
      {"reloadup", "reload_speed", 80, 79, 15, false, 15, true},
      {"buy_set", "set", 10, 10, 0, true, 1, false},
      {"buy_set", "set", 10, 9, 0, false, 0, true},
      {"buy_phao", "phao", 5, 12, 3, true, 4, false},
      {"buy_phao", "phao", 5, 4, 3, false, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " with gold " + std::to_string(c.gold));
    test::GameRun g(kOtherKeys);
    std::ostringstream script;
    // The script sets gold and the item in the running game only. The file still holds just the
    // other keys until a purchase writes to it, which is what lets the last check tell a purchase
    // from a refusal.
    script << "tapon store\nset gold " << c.gold << "\nset " << c.field << ' ' << c.before
           << "\ndump\ntapon " << c.button << "\n";
    g.run(script.str());
    EXPECT_EQ(*g.state().field(c.field), c.after);
    EXPECT_EQ(g.state().gold, c.buys ? c.gold - c.price : c.gold);
    EXPECT_EQ(g.platform.sounds,
              std::vector<std::string>{c.buys ? "sound_click" : "sound_outammo"});
    EXPECT_EQ(g.count("notenoughmoney"), c.notice ? 1 : 0);
    // A purchase adds two keys to the file. For buy_set with 10 gold these are gold 0 and set 1.
    // After a refusal the file must equal what the fixture wrote, without even a gold key.
    EXPECT_EQ(g.save(), c.buys ? with(kOtherKeys, {{"gold", g.state().gold}, {c.field, c.after}})
                               : kOtherKeys);
  }
}

// The first tap takes the magazine from 14 to 15 and gold from 100 to 50. The second could still
// pay the price of 50 exactly, so only the limit can refuse it.
TEST(StoreTest, MagazineStopsAtFifteenEvenWithGoldToSpare) {
  test::GameRun g;
  g.run("tapon store\nset gold 100\nset ammo_max 14\ntapon ammo_up\ntapon ammo_up\n");
  EXPECT_EQ(g.state().ammo_max, 15);
  EXPECT_EQ(g.state().gold, 50);
  EXPECT_EQ(g.platform.sounds, (std::vector<std::string>{"sound_click", "sound_outammo"}));
  // The game began without a save file, so the two keys written by the one purchase are its whole
  // content.
  EXPECT_EQ(g.save(), (Save{{"gold", 50}, {"ammo_max", 15}}));
  EXPECT_EQ(g.count("notenoughmoney"), 0);
}

TEST(StoreTest, NoticeLivesThirtyFramesFromTheLatestRefusal) {
  test::GameRun g;
  // The tap's release frame creates the notice and has run when tapon ends.
  g.run(
      "tapon store\ntapon buy_set\nstep 29\nexpect count(notenoughmoney) == 1\n"
      "step 1\nexpect count(notenoughmoney) == 0\n");
  // A second refusal while the first notice is still up leaves a single notice with its time
  // started again. Ten frames had already passed, so without the restart it would be gone well
  // before the 29 frames checked here.
  g.run(
      "tapon buy_phao\nstep 10\ntapon buy_set\nexpect count(notenoughmoney) == 1\n"
      "step 29\nexpect count(notenoughmoney) == 1\nstep 1\nexpect count(notenoughmoney) == 0\n");
  // Refusals alone do not even create the save file.
  EXPECT_FALSE(std::filesystem::exists(savePath(g.platform)));
}

// Labels follow their button at 90 to the right and 10 up. ammo_up is moved to (300, 200), so its
// label must be at (390, 190), while reloadup stays at (190, 300).
TEST(StoreTest, PriceLabelsStandBesideTheirButtonsInTheGoldFont) {
  test::GameRun g;
  g.run("tapon store\nsetinst ammo_up x 300\nsetinst ammo_up y 200\nstep\ndump\n");
  // Labels are keyed by their text, which works because the four prices differ. A label that was
  // not drawn reads as (0, 0) and fails the comparison.
  std::map<std::string, std::pair<double, double>> at;
  const nlohmann::json dump = g.lastDump();
  for (const auto& t : dump["world_texts"]) {
    if (t["font"] == "font_gold")
      at[t["text"].get<std::string>()] = {t["x"].get<double>(), t["y"].get<double>()};
  }
  EXPECT_EQ(at["50 GOLD"], std::make_pair(390.0, 190.0));
  EXPECT_EQ(at["80 GOLD"], std::make_pair(190.0 + 90, 300.0 - 10));
}

// Leaving the store plays the click sound once.
TEST(StoreTest, BackLeadsToGroundSelection) {
  test::GameRun g;
  g.run(
      "tapon store\ntapon back\nexpect room == room_levelselect\nexpect sound(sound_click) == 1\n");
}

}  // namespace
}  // namespace eg
