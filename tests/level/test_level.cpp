// The grounds table, the HUD draw list, the controller each field runs and
// the result screen's objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/save.h"
#include "level/controller.h"
#include "level/grounds.h"
#include "level/hud.h"
#include "level/world_fixture.h"

namespace eg {
namespace {

// Counts each kind in a ground's spawner list and compares it with that ground's row. Only the six
// listed kinds are counted, so an entry of another kind would go unnoticed here; order is checked
// in the next test.
TEST(GroundsTable, SpawnerCountsPerKindMatchEachGroundsSummary) {
  // ground: spawn_tree, spawn01, spawn02, spawn03, spawn04, spawn05
  const std::map<int, std::vector<int>> expected = {
      {1, {1, 1, 1, 1, 1, 1}}, {2, {1, 2, 2, 2, 2, 2}}, {3, {2, 3, 3, 3, 3, 3}},
      {4, {2, 2, 2, 2, 3, 5}}, {5, {4, 4, 4, 4, 4, 4}}, {6, {3, 3, 3, 3, 3, 3}},
      {7, {1, 7, 7, 7, 7, 7}}, {8, {3, 8, 8, 8, 8, 8}}};
  // Must keep the column order of the rows above, since one index k reads both: for ground 4, k =
  // 5 pairs spawn05 with 5.
  const char* kinds[] = {"spawn_tree", "spawn01", "spawn02", "spawn03", "spawn04", "spawn05"};
  for (const auto& [ground, counts] : expected) {
    SCOPED_TRACE(ground);
    const GroundInfo* g = groundInfo(ground);
    // Fatal on null, because the loop below reads through the pointer.
    ASSERT_NE(g, nullptr);
    for (std::size_t k = 0; k < 6; ++k) {
      long n = 0;
      // A string_view compares by content, so each match adds 1 to the count and each mismatch 0.
      for (std::string_view s : g->spawners) n += s == kinds[k];
      EXPECT_EQ(n, counts[k]) << kinds[k];
    }
  }
  // Ground numbers run from 1 to 8; the numbers just outside either end give null and not a
  // neighbouring row.
  EXPECT_EQ(groundInfo(0), nullptr);
  EXPECT_EQ(groundInfo(9), nullptr);
}

TEST(GroundsTable, CreationOrderOfTheIrregularGrounds) {
  using V = std::vector<std::string_view>;
  // Ground 4 has 16 spawners by the counts above. The first five are skipped and the remaining
  // eleven compared in order, so a swap that leaves the counts alone still fails.
  const V four = groundInfo(4)->spawners;
  EXPECT_EQ(V(four.begin() + 5, four.end()),
            (V{"spawn05", "spawn_tree", "spawn01", "spawn02", "spawn03", "spawn04", "spawn05",
               "spawn05", "spawn05", "spawn05", "spawn04"}));
  const V eight = groundInfo(8)->spawners;
  EXPECT_EQ(eight.front(), "spawn_tree");
  EXPECT_EQ(V(eight.end() - 3, eight.end()), (V{"spawn05", "spawn_tree", "spawn_tree"}));
  const V three = groundInfo(3)->spawners;
  EXPECT_EQ(V(three.begin(), three.begin() + 3), (V{"spawn_tree", "spawn_tree", "spawn01"}));
}

// ---------------------------------------------------------------- HUD

struct Hud {
  const Registry& reg = gameRegistry();
  // Stays below reg: members are initialised in the order they are declared, and the assets are
  // built from the registry.
  HudAssets assets{reg};
  GameState s;
  Canvas canvas;

  // Starts past the ready phase with six bullets, so a test sets only what it wants to differ.
  Hud() {
    s.ready_go = 1;
    s.ammo = 6;
  }
  // Redraws from the current state and hands back a reference to the canvas's own list. The next
  // draw, including one made through of() or shows(), replaces the contents, so a test that needs
  // the commands for longer copies them.
  const std::vector<DrawCommand>& draw(int ground = 1) {
    canvas.clear();
    drawHud(canvas, assets, s, *groundInfo(ground));
    return canvas.commands();
  }
  // Draws afresh on ground 1 at each call, so a change to s shows without a separate draw. The
  // result is a copy, in drawing order.
  std::vector<DrawCommand> of(int sprite) {
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : draw())
      if (c.type == DrawCommand::Type::Sprite && c.sprite == sprite) out.push_back(c);
    return out;
  }
  // Matches the whole text and not a part of it; like of(), it redraws ground 1 first.
  bool shows(const std::string& text) {
    for (const DrawCommand& c : draw())
      if (c.type == DrawCommand::Type::Text && c.text == text) return true;
    return false;
  }
};

TEST(LevelHud, BulletRowAtEveryMagazineCount) {
  Hud h;
  for (int n = 0; n <= 16; ++n) {
    SCOPED_TRACE(n);
    h.s.ammo = n;
    const std::vector<DrawCommand> bullets = h.of(h.assets.bullet);
    // The loop goes one past each end of the drawn range: 0 and 16 must both give no bullets, 15
    // still gives the full row.
    const int expected = n >= 1 && n <= 15 ? n : 0;
    ASSERT_EQ(static_cast<int>(bullets.size()), expected);
    // The two rules meet at six, where 1060 - 30 * 5 is also 910. Seven bullets start at 1060 -
    // 180 = 880 and fifteen at 1060 - 420 = 640.
    const double left = n <= 6 ? 910 : 1060 - 30 * (n - 1);
    for (int i = 0; i < expected; ++i) {
      EXPECT_DOUBLE_EQ(bullets[static_cast<std::size_t>(i)].x, left + 30 * i);
      EXPECT_DOUBLE_EQ(bullets[static_cast<std::size_t>(i)].y, 500);
    }
    // back() on an empty vector is undefined, so the counts without bullets skip this check.
    if (expected > 0) {
      // Right end at 1060 from 7 on; the row grows rightward up to 6.
      EXPECT_DOUBLE_EQ(bullets.back().x, n <= 6 ? 910 + 30 * (n - 1) : 1060);
    }
    // An empty row alone does not bring up the message: 16 draws no bullets either, yet must not
    // show it.
    EXPECT_EQ(h.shows("OUT OF AMMO"), n == 0);
  }
  EXPECT_DOUBLE_EQ(bulletRowLeft(15), 640);
  EXPECT_DOUBLE_EQ(bulletRowLeft(7), 880);
}

TEST(LevelHud, ReadyPhaseShowsTheBannerAndNoLevelTexts) {
  Hud h;
  h.s.ready_go = 0;
  // A copy, since the of() calls at the end of the test clear the canvas and draw again.
  const std::vector<DrawCommand> cmds = h.draw(2);
  ASSERT_GE(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].type, DrawCommand::Type::Rect);
  EXPECT_EQ(cmds[0].colour, kWhite);
  EXPECT_TRUE(cmds[0].filled);
  EXPECT_DOUBLE_EQ(cmds[0].x, 0);
  EXPECT_DOUBLE_EQ(cmds[0].y, 250);
  EXPECT_DOUBLE_EQ(cmds[0].x2, 1136);
  EXPECT_DOUBLE_EQ(cmds[0].y2, 448);
  EXPECT_EQ(cmds[1].text, "READY? Let's Hunt All Chicken!");
  EXPECT_EQ(cmds[1].colour, kDarkGreen);
  EXPECT_EQ(cmds[1].font, h.assets.font0);
  EXPECT_DOUBLE_EQ(cmds[1].x, 100);
  EXPECT_DOUBLE_EQ(cmds[1].y, 300);
  EXPECT_DOUBLE_EQ(cmds[1].wrapWidth, 900);
  EXPECT_DOUBLE_EQ(cmds[1].lineSpacing, 80);
  for (const DrawCommand& c : cmds) {
    if (c.type == DrawCommand::Type::Sprite) {
      EXPECT_NE(c.sprite, h.assets.set);
      EXPECT_NE(c.sprite, h.assets.phaohoa);
    }
    if (c.type == DrawCommand::Type::Text) {
      // rfind from position 0 can match only at the start, so this rejects texts that begin with
      // LEVEL and not ones that merely contain it.
      EXPECT_EQ(c.text.rfind("LEVEL", 0), std::string::npos);
    }
  }
  // The plain reload button and the full magazine show during the ready phase.
  EXPECT_EQ(h.of(h.assets.reloadBut).size(), 1u);
  // The six come from the ammo set in the fixture's constructor; ready_go is still 0 when of()
  // redraws.
  EXPECT_EQ(h.of(h.assets.bullet).size(), 6u);
}

TEST(LevelHud, LevelTextsInTheGroundsColourWithItsOwnScore) {
  Hud h;
  h.s.level = 3;
  h.s.timer = 42;
  // A requirement that has gone below zero is written as it is, not held at 0.
  h.s.require = -2;
  h.s.diem_cup[0] = 111;
  // Scores are indexed by ground minus one, so ground 4 reads entry 3. Two different values show
  // that each ground picks its own.
  h.s.diem_cup[3] = 4444;
  struct Case {
    int ground;
    Colour colour;
    const char* score;
  };
  for (const Case& c : {Case{1, kYellow, "SCORE 111"}, Case{4, kGrey, "SCORE 4444"}}) {
    SCOPED_TRACE(c.ground);
    std::vector<DrawCommand> texts;
    for (const DrawCommand& d : h.draw(c.ground))
      if (d.type == DrawCommand::Type::Text) texts.push_back(d);
    // Fatal, because the loop below indexes four entries. The fixture's six bullets matter here:
    // with none, OUT OF AMMO would be a further text.
    ASSERT_EQ(texts.size(), 4u);
    const struct {
      const char* text;
      double x, y;
    } want[] = {{"LEVEL 3", 10, 10},
                {"TIME LEFT 42", 450, 10},
                {"REQUIRE -2", 850, 10},
                {c.score, 850, 40}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(texts[i].text, want[i].text);
      EXPECT_DOUBLE_EQ(texts[i].x, want[i].x);
      EXPECT_DOUBLE_EQ(texts[i].y, want[i].y);
      EXPECT_EQ(texts[i].colour, c.colour);
      EXPECT_EQ(texts[i].font, h.assets.fontGold);
    }
  }
}

// Every HUD count of the war game, at short and long values, lies on a dark
// plate of its own, and no plate reaches under the pause button. A text's
// extent is taken at the widest glyph (18 units) times its scale.
TEST(LevelHud, CampaignCountsStayOnTheirPlatesClearOfThePauseButton) {
  struct Case {
    const char *top, *below;
  };
  const Case cases[] = {{"KILLS LEFT 0", ""},
                        {"HOLD 12", "LIVES 10"},
                        {"HOLD 120", "LIVES 100"},
                        {"COMRADES LEFT 9", "LOST 0"},
                        {"COMRADES LEFT 100", "LOST 100"},
                        {"BOSS 10000", "TIME 120"},
                        {"COMRADES LEFT 123456", "LOST 123456"}};
  Hud h;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.top);
    HudLines lines;
    lines.topLeft = "LEVEL 100";
    lines.topMiddle = k.top;
    lines.belowMiddle = k.below;
    lines.topRight = "HP 100";
    lines.belowRight = "SCORE 1234567";
    h.canvas.clear();
    drawHud(h.canvas, h.assets, h.s, *groundInfo(1), &lines);
    std::vector<Box> plates;
    // Collects the filled rectangles that start in the top 100 units, which leaves out those lower
    // on the screen. The pause button check looks at horizontal overlap only, so a plate above or
    // below the button in the same columns would fail too.
    for (const DrawCommand& c : h.canvas.commands())
      if (c.type == DrawCommand::Type::Rect && c.filled && c.y < 100) {
        plates.push_back({c.x, c.y, c.x2, c.y2});
        EXPECT_FALSE(c.x < kPauseButton.right && c.x2 > kPauseButton.left) << c.x << ".." << c.x2;
      }
    int counts = 0;
    for (const DrawCommand& c : h.canvas.commands()) {
      if (c.type != DrawCommand::Type::Text || c.y > 100) continue;
      ++counts;
      // COMRADES LEFT 123456 has 20 characters, so at scale 1 it is taken to reach 360 units right
      // of its anchor.
      const double right = c.x + 18 * c.xscale * static_cast<double>(c.text.size());
      // One plate must hold the whole extent and 30 units of height; two plates that cover the
      // text only between them do not count.
      const bool onPlate = std::any_of(plates.begin(), plates.end(), [&](const Box& p) {
        return p.left <= c.x && right <= p.right && p.top <= c.y && c.y + 30 <= p.bottom;
      });
      EXPECT_TRUE(onPlate) << c.text;
    }
    // An empty lower middle line must draw no text at all, which leaves four counts in place of
    // five.
    EXPECT_EQ(counts, *k.below ? 5 : 4);
  }
}

TEST(LevelHud, ButtonsAndTheReloadingState) {
  Hud h;
  for (int icon : {h.assets.set, h.assets.phaohoa}) {
    const std::vector<DrawCommand> d = h.of(icon);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_DOUBLE_EQ(d[0].xscale, 0.4);
    EXPECT_DOUBLE_EQ(d[0].yscale, 0.4);
    EXPECT_DOUBLE_EQ(d[0].alpha, 0.4);
    EXPECT_EQ(d[0].colour, kWhite);
    EXPECT_DOUBLE_EQ(d[0].y, 465);
    EXPECT_DOUBLE_EQ(d[0].x, icon == h.assets.set ? 50 : 120);
  }
  // Checked before the flag is set, so that the sign found below is known to come from reloading.
  EXPECT_TRUE(h.of(h.assets.reloading).empty());

  h.s.reloading = 1;
  h.s.ammo = 0;
  const std::vector<DrawCommand> buttons = h.of(h.assets.reloadBut);
  ASSERT_EQ(buttons.size(), 2u);  // the grey one covers the plain one
  // List order is drawing order: the opaque grey button comes second and so lies on top.
  EXPECT_EQ(buttons[0].colour, kWhite);
  EXPECT_EQ(buttons[1].colour, kGrey);
  EXPECT_DOUBLE_EQ(buttons[1].alpha, 1);
  EXPECT_DOUBLE_EQ(buttons[1].x, 20);
  EXPECT_DOUBLE_EQ(buttons[1].y, 520);
  const std::vector<DrawCommand> sign = h.of(h.assets.reloading);
  ASSERT_EQ(sign.size(), 1u);
  EXPECT_DOUBLE_EQ(sign[0].x, 400);
  EXPECT_DOUBLE_EQ(sign[0].y, 580);
  EXPECT_TRUE(h.shows("OUT OF AMMO"));
  EXPECT_TRUE(h.of(h.assets.bullet).empty());
}

// ---------------------------------------------------------------- controller

TEST(LevelController, EachGroundRunsItsOwnControllerInItsField) {
  // Grounds 5 to 8 share room_level1 with ground 1, so the room alone cannot settle which
  // controller runs; the cup does.
  const struct {
    int cup;
    const char* room;
    const char* controller;
  } cases[] = {{1, "room_level1", "control"}, {2, "room_level2", "c2"}, {3, "room_level3", "c3"},
               {4, "room_level4", "c4"},      {5, "room_level1", "c5"}, {6, "room_level1", "c6"},
               {7, "room_level1", "c7"},      {8, "room_level1", "c8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controller);
    test::GameWorld g;
    // Set before the room starts, because the controller reads the cup and level as it is created.
    g.state().cup = c.cup;
    g.state().level = 2;
    g.world.startRoom(c.room);
    const GroundInfo& info = *groundInfo(c.cup);
    // A total of one, together with one of the expected kind, proves that none of the other seven
    // is present.
    EXPECT_EQ(g.world.count("control") + g.world.count("c2") + g.world.count("c3") +
                  g.world.count("c4") + g.world.count("c5") + g.world.count("c6") +
                  g.world.count("c7") + g.world.count("c8"),
              1);
    EXPECT_EQ(g.world.count(c.controller), 1);
    EXPECT_EQ(g.world.count("fieldcontrol"), 0);
    EXPECT_DOUBLE_EQ(g.state().timer, info.clock);
    // The requirement is held to a range and not one value: with a requireExtra of 0 it would be
    // 30 to 50.
    EXPECT_GE(g.state().require, 20 + 10 + info.requireExtra);
    EXPECT_LE(g.state().require, 20 + 30 + info.requireExtra);
    g.frames(2);
    EXPECT_NE(g.text(Layer::Screen, info.readyText), nullptr);
  }
}

TEST(LevelController, CreationReadsTheSaveAndResetsTheRunningLevel) {
  test::GameWorld g;
  {
    // Written and closed before startRoom, so the values are in the save when the controller is
    // created.
    SaveFile f(g.platform);
    f.write("gold", 750);
    f.write("kill", 31);
    f.write("gunpower", 55);
    f.write("hp", 60);
    f.close();
  }
  GameState& s = g.state();
  // The values from here on are deliberately unlike a fresh level's, so each check below shows a
  // reset and not a value that was right already.
  s.ammo_max = 9;
  s.gun = 4;
  s.ammo = 2;
  s.reloading = 1;
  s.combo = 5;
  s.mode = 7;  // modes 1..4 open the room as a battlefield; any other is reset
  s.die = 1;
  g.world.startRoom("room_level1");
  EXPECT_EQ(s.gold, 750);
  EXPECT_EQ(s.kill, 31);
  EXPECT_EQ(s.hp, 60);
  EXPECT_EQ(s.gunpower, 10);  // weapon 1's power replaces the saved one
  EXPECT_EQ(s.gun, 1);
  // The magazine is filled to ammo_max, in place of the 2 left in it.
  EXPECT_EQ(s.ammo, 9);
  EXPECT_EQ(s.reloading, 0);
  EXPECT_EQ(s.combo, 0);
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.die, 0);
  EXPECT_EQ(s.ready_go, 0);
  // Only the last two requests are compared, in order, so earlier ones from the menu do not
  // matter.
  const std::vector<std::string> ads(g.platform.ads.end() - 2, g.platform.ads.end());
  EXPECT_EQ(ads, (std::vector<std::string>{"interstitial_load", "banner_remove"}));
  const int bg = g.world.background.sprite;
  EXPECT_TRUE(bg == g.sprite("spr_field1") || bg == g.sprite("spr_field2") ||
              bg == g.sprite("spr_field3") || bg == g.sprite("spr_field4"));
}

TEST(LevelController, ComboWindowsCountFromTheControllersCreation) {
  test::GameWorld g;
  g.world.startRoom("room_level1");
  // The window is 60 frames long whenever the combo was gained: the 4 set after frame 59 is gone
  // one frame later, while the 2 set at frame 60 lasts until frame 120.
  g.frames(59);
  g.state().combo = 4;
  g.frames(1);
  EXPECT_EQ(g.state().combo, 0);
  g.state().combo = 2;
  g.frames(59);
  EXPECT_EQ(g.state().combo, 2);
  g.frames(1);
  EXPECT_EQ(g.state().combo, 0);
}

TEST(LevelController, TimeOutWinsOverTheRequirementInTheSameFrame) {
  test::GameWorld g;
  g.world.startRoom("room_level1");
  // Enough frames to leave the ready phase before both end conditions are set at once.
  g.frames(80);
  g.state().timer = 0;
  g.state().require = 0;
  g.frames(1);
  Instance* c = g.world.first(g.world.kindId("control"));
  ASSERT_NE(c, nullptr);
  // Timer 5 leads to the defeat: it stands at 10 now, and ten frames later gameover exists. Timer
  // 1 must stay unset, or a completion could follow as well.
  EXPECT_EQ(c->timer(5), 10);
  EXPECT_EQ(c->timer(1), -1);
  g.frames(10);
  EXPECT_EQ(g.world.count("gameover"), 1);
  EXPECT_EQ(g.world.count("levelcom"), 0);
}

TEST(LevelController, ArtilleryPointsStayInsideAViewAtAFractionalOrigin) {
  test::GameWorld g;
  g.world.startRoom("room_level3");
  // The half units expose rounding: a point at the left edge cut down to 200 would fall outside
  // the view.
  g.world.viewX = 200.5;
  g.world.viewY = 100.5;
  // Far more than a thousand presses can use up, so the stock does not limit the count.
  g.state().phao = 1e6;
  // A thousand presses in one frame: two thousand barrages, each at a random
  // point of the view, all standing after the frame (their shells' blasts
  // are drawn only from the next frame on, and are not what is looked at).
  FrameInput in;
  in.keysPressed.assign(1000, 97);
  g.frames(1, in);
  // Each bound starts at the wrong extreme, so the first barrage replaces it.
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  int barrages = 0;
  g.world.each(g.world.kindId("phao_control"), [&](Instance& b) {
    ++barrages;
    left = std::min(left, b.x), right = std::max(right, b.x);
    top = std::min(top, b.y), bottom = std::max(bottom, b.y);
  });
  // Without barrages the four bounds below would hold on their starting values alone; this count
  // rules that out.
  EXPECT_EQ(barrages, 2000);
  // Points of the view: from its origin to 1136 right and 568 down.
  EXPECT_GE(left, 200.5);
  // 200.5 + 1136 = 1336.5, and for the bottom edge 100.5 + 568 = 668.5.
  EXPECT_LE(right, 1336.5);
  EXPECT_GE(top, 100.5);
  EXPECT_LE(bottom, 668.5);
}

// ---------------------------------------------------------------- results

TEST(ResultScreen, DefeatAdvertIsCountedOnGroundOneAndAlwaysShownElsewhere) {
  // On ground 1 the first defeat only raises ad_time to 1 and shows nothing; on grounds 3 and 7
  // the advert shows at once and ad_time stays 0.
  const struct {
    int cup;
    const char* room;
    double adTime;
    long shows;
  } cases[] = {{1, "room_level1", 1, 0}, {3, "room_level3", 0, 1}, {7, "room_level1", 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cup);
    test::GameWorld g;
    g.state().cup = c.cup;
    g.world.startRoom(c.room);
    g.frames(80);
    g.state().timer = 0;
    // Drops the requests made while the room was starting, which would otherwise break the empty
    // check.
    g.platform.clear();
    g.frames(60);
    EXPECT_TRUE(g.platform.ads.empty());  // nothing before the buttons
    // The advert belongs to the 61st frame after the clock is emptied, so one frame more or less
    // in the sequence fails the test.
    g.frames(1);
    const auto& ads = g.platform.ads;
    EXPECT_EQ(std::count(ads.begin(), ads.end(), "interstitial_show"), c.shows);
    EXPECT_DOUBLE_EQ(g.state().ad_time, c.adTime);
  }
}

TEST(ResultScreen, BannersAndButtonsKeepTheirPlaces) {
  test::GameWorld g;
  g.world.startRoom("room_level1");
  g.frames(80);
  g.state().require = 0;
  g.frames(61);
  // A missing object is reported by name and yields (-1, -1), so the comparison fails without a
  // null being read. ASSERT_NE cannot be used here, as it needs a function that returns void.
  auto at = [&](const char* kind) {
    Instance* i = g.world.first(g.world.kindId(kind));
    EXPECT_NE(i, nullptr) << kind;
    return i ? std::pair{i->x, i->y} : std::pair{-1.0, -1.0};
  };
  EXPECT_EQ(at("levelcom"), (std::pair{568.0, 320.0}));
  EXPECT_EQ(at("nextlevelbut"), (std::pair{568.0, 450.0}));
  const DrawCommand* title = g.text(Layer::World, "LEVEL COMPLETE");
  ASSERT_NE(title, nullptr);  // written over the ribbon, centred on it
  EXPECT_DOUBLE_EQ(title->x, 568);
  EXPECT_DOUBLE_EQ(title->y, 320);
  EXPECT_EQ(title->halign, HAlign::Centre);
  EXPECT_EQ(g.text(Layer::World, "LEVEL FAILED"), nullptr);
  // The view moves: the completion banner stays in the field, the rest follow.
  g.world.viewX = 1000;
  g.world.viewY = 100;
  // The followers take their new places during a frame. The next-level button keeps its view
  // position (568, 450) and so lands at (1000 + 568, 100 + 450).
  g.frames(1);
  EXPECT_EQ(at("levelcom"), (std::pair{568.0, 320.0}));
  EXPECT_EQ(at("full"), (std::pair{1000.0, 100.0}));
  EXPECT_EQ(at("nextlevelbut"), (std::pair{1568.0, 550.0}));
  EXPECT_EQ(at("backtomap"), (std::pair{1968.0, 550.0}));
  EXPECT_EQ(at("storebut"), (std::pair{1992.0, 676.0}));

  // Input is in view coordinates: with the view at (1000, 100), this is the store button's field
  // position (1992, 676). The release alone triggers the button, with no press before it.
  g.release(992, 576);  // over the store button
  const auto& sounds = g.platform.sounds;
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "sound_vaocup"), 1);
  EXPECT_EQ(g.world.room().name, "room_store");
}

}  // namespace
}  // namespace eg
