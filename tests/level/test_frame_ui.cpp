// The frame around the game: settings file, sound switch, first-time hints,
// kill feedback, result summary and the store's labels.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/menu.h"
#include "core/prefs.h"
#include "core/save.h"
#include "level/frame_ui.h"
#include "level/world_fixture.h"
#include "runtime/ini.h"
#include "runtime/whole_number.h"

namespace eg {
namespace {

using test::GameWorld;

// Plays the game through taps, keys and frames and checks what the frame around it draws and
// remembers. The helpers build on each other: tapAt presses and releases at a screen position,
// tapOn finds an object and taps its middle, and enterField uses it to go from the menu into play.
// Tests then change the state or the view directly, run frames and look for texts by layer, mostly
// on Overlay. Settings are checked both in the running game and by loading them again from disk.
void tapAt(GameWorld& g, double x, double y) {
  g.press(x, y);
  g.release(x, y);
}

void tapOn(GameWorld& g, std::string_view kind) {
  // The result of first is used at once, so an object of this kind must exist in the current room.
  // Its box is in world coordinates, and taking off the view's corner gives the screen: a middle
  // of 420 with viewX 200 is tapped at 220.
  const Box b = g.world.first(g.world.kindId(kind))->bbox();
  tapAt(g, (b.left + b.right) / 2 - g.world.viewX, (b.top + b.bottom) / 2 - g.world.viewY);
}

// Onto ground 1's field, past the ready phase.
void enterField(GameWorld& g) {
  tapOn(g, "start");
  g.frames(3);
  tapOn(g, "cup1");
  g.frames(75);
  // A failed ASSERT leaves only this helper and needs it to return void; the calling test carries
  // on.
  ASSERT_EQ(g.state().ready_go, 1);
}

TEST(PrefsTest, DefaultsWhenMissingOrBrokenAndRoundTripsBesideTheSave) {
  test::TempDir dir;
  HeadlessPlatform p("desktop", dir.path());
  EXPECT_EQ(loadPrefs(p), Prefs{});
  { std::ofstream(prefsPath(p)) << "garbage\n[settings]\nsound=loud\n"; }
  EXPECT_TRUE(loadPrefs(p).sound);  // a value that is not a number reads as the default
  Prefs q;
  q.sound = false;
  q.learntShoot = true;
  ASSERT_TRUE(savePrefs(q, p));
  EXPECT_EQ(loadPrefs(p), q);
  EXPECT_EQ(prefsPath(p).parent_path(), dir.path());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "save.sav"));  // never in the save file
}

TEST(SoundSwitchTest, TheMenuSwitchSilencesTheGameAndIsRemembered) {
  GameWorld g;
  g.frames(1);
  // This box is already in screen coordinates, so unlike tapOn nothing is taken off for the view.
  const Box b = Quit::kSoundSwitch;
  const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  tapAt(g, cx, cy);
  EXPECT_FALSE(g.game.prefs.sound);
  EXPECT_FALSE(loadPrefs(g.platform).sound);
  EXPECT_EQ(g.world.room().name, "room_menu");  // the tap reached nothing else
  // Cleared so that only sounds from the next tap count. The room change below proves that this
  // tap landed, so the silence comes from the switch.
  g.platform.sounds.clear();
  tapOn(g, "start");
  EXPECT_EQ(g.world.room().name, "room_levelselect");
  EXPECT_TRUE(g.platform.sounds.empty());
  // A new run of the game on the same save directory starts silent.
  HeadlessGame again("desktop", g.dir.path(), 7);
  again.world.frame({});
  EXPECT_FALSE(again.game.prefs.sound);
}

TEST(HintsTest, EachHintShowsUntilDoneOnceAndIsRememberedInTheSettings) {
  GameWorld g;
  g.frames(1);
  enterField(g);
  g.frames(1);
  EXPECT_NE(g.text(Layer::Overlay, "DRAG TO LOOK AROUND"), nullptr);
  EXPECT_EQ(g.text(Layer::Screen, "DRAG TO LOOK AROUND"), nullptr);
  g.world.viewX += 200;  // as a drag does
  g.frames(1);
  EXPECT_NE(g.text(Layer::Overlay, "TAP AN ANIMAL TO SHOOT"), nullptr);
  tapAt(g, 600, 300);
  g.frames(1);
  // A touch screen has no Shift to name; a keyboard, once used, has.
  EXPECT_NE(g.text(Layer::Overlay, "TAP THE BULLETS TO RELOAD"), nullptr);
  EXPECT_EQ(g.text(Layer::Overlay, "TAP THE BULLETS OR PRESS SHIFT TO RELOAD"), nullptr);
  g.game.keyboard = true;
  g.frames(1);
  EXPECT_NE(g.text(Layer::Overlay, "TAP THE BULLETS OR PRESS SHIFT TO RELOAD"), nullptr);
  g.key(16);
  g.frames(1);
  EXPECT_TRUE(g.game.prefs.allLearnt());
  EXPECT_TRUE(loadPrefs(g.platform).allLearnt());
  for (const DrawCommand& c : g.drawn(Layer::Overlay))
    EXPECT_EQ(c.text.find("TAP THE BULLETS"), std::string::npos);
}

std::optional<DrawCommand> lastText(const GameWorld& g, std::string_view s) {
  std::optional<DrawCommand> found;
  for (const DrawCommand& c : g.drawn(Layer::Overlay))
    if (c.type == DrawCommand::Type::Text && c.text == s) found = c;
  return found;
}

TEST(KillFeedbackTest, AKillShowsItsScoreOverItsCreatureAndTheComboGrowsAsItRises) {
  GameWorld g;
  g.frames(1);
  enterField(g);
  g.world.viewX = 700;  // the popup follows the creature's place in the field
  g.state().combo = 2;  // this kill makes it 3
  Instance* dead = g.world.create("enemy1_die", 1200, 300);
  const Box box = dead->bbox();
  g.frames(15);
  const auto score = lastText(g, "+300"), combo = lastText(g, "x3");
  ASSERT_TRUE(score && combo);
  EXPECT_NEAR(score->x, (box.left + box.right) / 2 - 700, 60);
  EXPECT_LE(score->y, box.top + 1);  // over the picture
  EXPECT_LT(combo->y, score->y);
  // Big enough to read on a phone: font0 (30 units) at 1.3 or more.
  EXPECT_GE(score->yscale, 1.3 - 1e-9);
  g.frames(20);
  const auto later = lastText(g, "x3");
  ASSERT_TRUE(later);
  EXPECT_GT(later->yscale, combo->yscale);
  EXPECT_LT(later->y, combo->y);
  g.frames(kPopupLife - 22);  // 45 to 60 frames in all
  EXPECT_TRUE(lastText(g, "+300"));
  g.frames(2);
  EXPECT_FALSE(lastText(g, "+300"));
}

TEST(KillFeedbackTest, AStreakBannerAtFiveAndTenInARow) {
  const struct {
    double comboBefore;
    const char* banner;  // nullptr: none
  } cases[] = {
      {3, nullptr}, {4, "5 IN A ROW! STREAK"}, {9, "10 IN A ROW! UNSTOPPABLE"}, {10, nullptr}};
  for (const auto& c : cases) {
    GameWorld g;
    g.frames(1);
    enterField(g);
    g.state().combo = c.comboBefore;
    g.world.create("enemy1_die", g.world.viewX + 500, g.world.viewY + 300);
    g.frames(16);
    SCOPED_TRACE(c.comboBefore);
    for (const char* b : {"5 IN A ROW! STREAK", "10 IN A ROW! UNSTOPPABLE"})
      EXPECT_EQ(lastText(g, b).has_value(), c.banner && std::string_view(b) == c.banner);
  }
}

// Kills made together in the war game: their popups stand apart, none is
// drawn over the hint band or the control given, and the streak banner
// waits while a hint shows. Without `apart` (the hunt) they pile up as
// before, which the first check shows the fixture would catch.
TEST(KillFeedbackTest, PopupsOfKillsMadeTogetherStandApartAndClearOfTheBands) {
  GameWorld g;
  g.frames(1);
  const Registry& reg = g.world.registry();
  const std::int64_t now = g.world.frameCount();
  const auto makeKills = [&] {
    g.game.popups.clear();
    // Five kills at one point and one under the hint band, all this frame.
    for (int i = 0; i < 5; ++i)
      g.game.popups.push_back({g.world.viewX + 600 + 10.0 * i, g.world.viewY + 300,
                               "+" + std::to_string(100 * (i + 2)), now, i + 2});
    g.game.popups.push_back({g.world.viewX + 568, g.world.viewY + 130, "+100", now, 1});
  };
  const Box hint = hintBannerBox("TAP STOP TO HALT THE MARCH, MOVE TO GO ON");
  const Box control{996, 236, 1124, 364};
  const auto boxes = [&] {
    std::vector<Box> out;
    for (const Game::KillPopup& p : g.game.popups)
      out.push_back(killPopupBox(p, now, g.world.viewX, g.world.viewY));
    return out;
  };
  const auto meets = [](const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  Canvas canvas;
  makeKills();
  drawKillPopups(canvas, reg, g.world, g.game);
  EXPECT_TRUE(meets(boxes()[0], boxes()[1]));  // the hunt's way

  g.game.streak = 5;
  g.game.streakFrame = now;
  makeKills();
  canvas.clear();
  drawKillPopups(canvas, reg, g.world, g.game, true, hint, control);
  const std::vector<Box> placed = boxes();
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(i);
    // Over their whole rise, clear of the band and the control.
    Box path = placed[i];
    path.top -= 60;
    EXPECT_FALSE(meets(path, hint));
    EXPECT_FALSE(meets(placed[i], control));
    for (std::size_t j = i + 1; j < placed.size(); ++j) EXPECT_FALSE(meets(placed[i], placed[j]));
  }
  int scores = 0;
  for (const DrawCommand& c : canvas.commands()) {
    if (c.type != DrawCommand::Type::Text) continue;
    EXPECT_NE(c.text, "5 IN A ROW! STREAK");
    if (c.text.starts_with("+") && c.colour != Colour{0, 0, 0}) ++scores;
  }
  EXPECT_EQ(scores, 6);
  // With the hint gone the banner shows, and the popups keep their places.
  canvas.clear();
  drawKillPopups(canvas, reg, g.world, g.game, true, std::nullopt, control);
  const std::vector<Box> after = boxes();
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_DOUBLE_EQ(after[i].top, placed[i].top);
  bool banner = false;
  for (const DrawCommand& c : canvas.commands()) banner |= c.text == "5 IN A ROW! STREAK";
  EXPECT_TRUE(banner);
}

TEST(ResultSummaryTest, StarsRateTheClockLeftAndADefeatGivesItsReason) {
  const struct {
    bool defeat;
    double left;
    int stars;
  } cases[] = {{false, 90, 3}, {false, 45, 3}, {false, 44, 2},
               {false, 22, 1}, {false, 0, 1},  {true, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(LevelSummary::stars(c.defeat, c.left, 90), c.stars);

  GameWorld g;
  g.frames(1);
  enterField(g);
  const double goldAtStart = g.state().gold;
  g.state().require = 7;
  g.state().timer = 0;
  g.frames(2);
  // A strike's kills land after the clock ran out: the level was still lost
  // with 7 to go, though the requirement now reads below zero.
  g.state().require = -3;
  g.state().gold += 1000;
  g.frames(59);
  ASSERT_EQ(g.world.count(g.world.kindId("restartbut")), 1);
  EXPECT_NE(g.text(Layer::Overlay, "TIME UP: 7 more needed"), nullptr);
  EXPECT_NE(g.text(Layer::Overlay, "KILLS"), nullptr);
  // The gold earned is what the save file got, and a coin that lands later
  // does not change it.
  const std::string earned = "+" + wholeNumber(g.state().gold - goldAtStart);
  ASSERT_NE(g.text(Layer::Overlay, earned), nullptr) << earned;
  EXPECT_EQ(IniFile::load(savePath(g.platform)).number("save1", "gold"), g.state().gold);
  g.state().gold += 1;
  g.frames(5);
  EXPECT_NE(g.text(Layer::Overlay, earned), nullptr);
}

TEST(StrikeBadgeTest, OwnedStrikesAreCountedBesideTheirFaintIconsAndZeroShowsNothing) {
  GameWorld g;
  g.frames(1);
  enterField(g);
  g.state().set = 23;
  g.state().phao = 0;
  g.frames(1);
  EXPECT_NE(g.text(Layer::Overlay, "23"), nullptr);
  EXPECT_EQ(g.text(Layer::Overlay, "0"), nullptr);
  for (const DrawCommand& c : g.drawn(Layer::Screen))
    if (c.sprite == g.sprite("spr_set") || c.sprite == g.sprite("spr_phaohoa")) {
      EXPECT_DOUBLE_EQ(c.alpha, 0.4);
    }
}

// Relative luminance and contrast as the web's accessibility guidelines
// define them.
double luminance(double r, double g, double b) {
  const auto lin = [](double v) {
    v /= 255;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

TEST(HudPlateTest, EveryGroundsHudTextReachesFourAndAHalfToOneOnItsPlateOverAnyField) {
  for (int ground = 1; ground <= 8; ++ground) {
    SCOPED_TRACE(ground);
    GameWorld g;
    g.frames(1);
    g.state().cup = ground;
    g.world.gotoRoom(ground <= 4 ? "room_level" + std::to_string(ground) : "room_level1");
    g.frames(75);
    ASSERT_EQ(g.state().ready_go, 1);
    int texts = 0;
    const auto& cmds = g.world.canvas().commands();
    for (std::size_t i = 0; i < cmds.size(); ++i) {
      const DrawCommand& t = cmds[i];
      if (t.type != DrawCommand::Type::Text || t.layer != Layer::Screen) continue;
      ++texts;
      // The last filled rectangle drawn before it under its anchor.
      const DrawCommand* plate = nullptr;
      for (std::size_t k = 0; k < i; ++k) {
        const DrawCommand& r = cmds[k];
        if (r.type == DrawCommand::Type::Rect && r.layer == Layer::Screen && r.filled &&
            r.x <= t.x && r.x2 >= t.x + 100 && r.y <= t.y && r.y2 >= t.y + 20)
          plate = &r;
      }
      ASSERT_NE(plate, nullptr) << std::string(t.text);
      for (const double behind : {0.0, 255.0}) {
        const auto mix = [&](double v) { return plate->alpha * v + (1 - plate->alpha) * behind; };
        const double lp =
            luminance(mix(plate->colour.r), mix(plate->colour.g), mix(plate->colour.b));
        const double lt = luminance(t.colour.r, t.colour.g, t.colour.b);
        EXPECT_GE((std::max(lp, lt) + 0.05) / (std::min(lp, lt) + 0.05), 4.5)
            << std::string(t.text) << " over " << behind;
      }
    }
    EXPECT_EQ(texts, 4);
  }
}

TEST(StoreLabelsTest, ItemsNameWhatTheyBuyPricesFadeAndTheLimitSaysMax) {
  GameWorld g;
  g.frames(1);
  tapOn(g, "store");
  g.frames(1);
  // 60 gold pays for the 50, 10 and 5 items but not for 80, and 15 is the magazine's limit. The 50
  // price therefore fades because of the limit, not the money.
  g.state().gold = 60;
  g.state().ammo_max = 15;
  g.frames(1);
  for (const char* name : {"MAGAZINE +1", "FASTER RELOAD", "LIGHTNING", "ARTILLERY"})
    EXPECT_NE(g.text(Layer::Overlay, name), nullptr) << name;
  EXPECT_NE(g.text(Layer::Overlay, "MAX"), nullptr);  // the magazine is full
  const auto alphaOf = [&](const char* price) {
    // Skips the overlay, where the item names are, to read the alpha of the price drawn beneath
    // it.
    for (const DrawCommand& c : g.world.canvas().commands())
      if (c.type == DrawCommand::Type::Text && c.text == price && c.layer != Layer::Overlay)
        return c.alpha;
    return -1.0;
  };
  EXPECT_LT(alphaOf("50 GOLD"), 1);  // at its limit
  EXPECT_LT(alphaOf("80 GOLD"), 1);  // 60 gold cannot pay it
  EXPECT_EQ(alphaOf("10 GOLD"), 1);
  EXPECT_EQ(alphaOf("5 GOLD"), 1);
}

}  // namespace
}  // namespace eg
