// The march's first-time hints: each shows until the player has done it
// once, one at a time, and what was learnt is kept in the settings.
#include <gtest/gtest.h>

#include <fstream>

#include "core/prefs.h"
#include "level/world_fixture.h"

namespace eg {
namespace {

using test::GameWorld;

constexpr const char* kComrades = "GREEN RING: A COMRADE. STOP ON HIS ROW; DON'T SHOOT HIM";
constexpr const char* kMarch = "TAP STOP TO HALT THE MARCH, MOVE TO GO ON";
constexpr const char* kRun = "HOLD \u25B2 AT THE RIGHT TO RUN";
constexpr const char* kCover = "STAND BEHIND A METAL BOX: IT STOPS BULLETS";

Instance* first(GameWorld& g, std::string_view kind) { return g.world.first(g.world.kindId(kind)); }

void tapOn(GameWorld& g, std::string_view kind) {
  const Box b = first(g, kind)->bbox();
  const double x = (b.left + b.right) / 2 - g.world.viewX,
               y = (b.top + b.bottom) / 2 - g.world.viewY;
  g.press(x, y);
  g.release(x, y);
}

void enterRescue(GameWorld& g) {
  g.frames(1);
  g.state().mode = 3;
  g.state().res_level = 1;
  g.world.gotoRoom("room_level3");
  g.frames(75);
  ASSERT_EQ(g.state().ready_go, 1);
}

bool shows(const GameWorld& g, const char* hint) {
  return g.text(Layer::Overlay, hint) != nullptr && g.text(Layer::Screen, hint) == nullptr;
}

TEST(MarchHintsTest, EachShowsUntilDoneOnceInTurnAndIsRememberedInTheSettings) {
  GameWorld g;
  enterRescue(g);
  // No comrade in sight yet: the pair comes first.
  g.world.each(g.world.kindId("enemy4_l"), [](Instance& i) { i.destroy(); });
  g.world.each(g.world.kindId("enemy4_r"), [](Instance& i) { i.destroy(); });
  g.frames(1);
  EXPECT_TRUE(shows(g, kMarch));

  // A comrade in sight: how to pick him up, until one is home.
  Instance* player = first(g, "player");
  g.world.create("enemy4_l", player->x - 300, player->y - 20);
  g.frames(1);
  EXPECT_TRUE(shows(g, kComrades));
  tapOn(g, "stopbutt");
  g.frames(2);
  g.world.create("enemy4_l", player->x, player->y);
  g.frames(2);
  EXPECT_TRUE(g.game.prefs.learntComrades);
  EXPECT_FALSE(g.game.prefs.learntMarch);  // stood, but not marching again
  EXPECT_TRUE(shows(g, kMarch));
  tapOn(g, "movebutt");
  g.frames(5);
  EXPECT_TRUE(g.game.prefs.learntMarch);

  // The up control.
  EXPECT_TRUE(shows(g, kRun));
  g.press(1060, 300);
  g.hold(1060, 300, 3);
  g.release(1060, 300);
  g.frames(1);
  EXPECT_TRUE(g.game.prefs.learntRun);

  // Cover: only once a gun post is in sight, until the player stands
  // behind a metal box.
  EXPECT_EQ(g.text(Layer::Overlay, kCover), nullptr);
  g.world.create("sungmay", player->x + 200, player->y - 300);
  g.frames(1);
  EXPECT_TRUE(shows(g, kCover));
  ASSERT_LT(player->speed(), 0.01);  // the up control's release stood it
  g.world.create("metalbox", player->x, player->y - 80);
  g.frames(1);
  EXPECT_TRUE(g.game.prefs.marchLearnt());
  EXPECT_TRUE(loadPrefs(g.platform).marchLearnt());
  g.frames(1);
  for (const char* hint : {kComrades, kMarch, kRun, kCover})
    EXPECT_EQ(g.text(Layer::Overlay, hint), nullptr) << hint;
}

// A settings file from before these hints reads them as not learnt, and
// keeps what it had.
TEST(MarchHintsTest, AnOlderSettingsFileReadsThemAsNotLearnt) {
  GameWorld g;
  { std::ofstream(prefsPath(g.platform)) << "[settings]\nsound=0\nhint_look=1\n"; }
  const Prefs p = loadPrefs(g.platform);
  EXPECT_FALSE(p.sound);
  EXPECT_TRUE(p.learntLook);
  EXPECT_FALSE(p.learntMarch || p.learntRun || p.learntCover || p.learntComrades);
}

}  // namespace
}  // namespace eg
