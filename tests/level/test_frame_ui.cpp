// The frame around the game: settings file, sound switch, first-time hints,
// kill feedback, result summary and the store's labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/menu.h"
#include "core/prefs.h"
#include "level/frame_ui.h"
#include "level/world_fixture.h"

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
  // The hints follow one another as look, shoot, reload, so each step below depends on the one
  // before having been done.
  EXPECT_NE(g.text(Layer::Overlay, "DRAG TO LOOK AROUND"), nullptr);
  EXPECT_EQ(g.text(Layer::Screen, "DRAG TO LOOK AROUND"), nullptr);
  g.world.viewX += 200;  // as a drag does
  g.frames(1);
  EXPECT_NE(g.text(Layer::Overlay, "TAP AN ANIMAL TO SHOOT"), nullptr);
  tapAt(g, 600, 300);
  g.frames(1);
  EXPECT_NE(g.text(Layer::Overlay, "TAP THE BULLETS OR PRESS SHIFT TO RELOAD"), nullptr);
  // 16 is the key code of Shift, the key the hint names.
  g.key(16);
  g.frames(1);
  EXPECT_TRUE(g.game.prefs.allLearnt());
  EXPECT_TRUE(loadPrefs(g.platform).allLearnt());
  for (const DrawCommand& c : g.drawn(Layer::Overlay))
    EXPECT_EQ(c.text.find("TAP THE BULLETS"), std::string::npos);
}

TEST(KillFeedbackTest, AKillShowsItsScoreAndComboOverTheWorldForASecond) {
  GameWorld g;
  g.frames(1);
  enterField(g);
  g.state().combo = 2;  // this kill makes it 3
  // Creating the dying object takes the place of a shot. The position is relative to the view, so
  // the kill appears at 500, 300 on the screen and the popup must have a smaller y.
  g.world.create("enemy1_die", g.world.viewX + 500, g.world.viewY + 300);
  g.frames(15);
  std::optional<DrawCommand> popup;
  for (const DrawCommand& c : g.drawn(Layer::Overlay))
    if (c.text == "+300  x3") popup = c;
  ASSERT_TRUE(popup);
  EXPECT_LT(popup->y, 300);  // above the kill
  g.frames(30);
  for (const DrawCommand& c : g.drawn(Layer::Overlay)) EXPECT_NE(c.text, "+300  x3");
}

TEST(ResultSummaryTest, StarsRateTheClockLeftAndADefeatGivesItsReason) {
  const struct {
    bool defeat;
    double left;
    // Half the clock is enough for three stars: 45 of 90 gives 3 and 44 gives 2. 22 of 90, just
    // under a quarter, gives 1, and a win with nothing left still keeps 1; a defeat gives 0.
    int stars;
  } cases[] = {{false, 90, 3}, {false, 45, 3}, {false, 44, 2},
               {false, 22, 1}, {false, 0, 1},  {true, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(LevelSummary::stars(c.defeat, c.left, 90), c.stars);

  GameWorld g;
  g.frames(1);
  enterField(g);
  g.state().require = 7;
  g.state().timer = 0;
  g.frames(61);
  // The restart button shows that the result is up before its texts are looked for.
  ASSERT_EQ(g.world.count(g.world.kindId("restartbut")), 1);
  EXPECT_NE(g.text(Layer::Overlay, "TIME UP: 7 more needed"), nullptr);
  EXPECT_NE(g.text(Layer::Overlay, "KILLS"), nullptr);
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
