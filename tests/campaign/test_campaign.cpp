// The campaign screens: how the briefings draw their texts, the mission
// titles, and the map picture's points against the marker's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "campaign/campaign.h"
#include "campaign/map.h"
#include "level/world_fixture.h"

namespace eg {
namespace {

TEST(Briefings, TextsInWhiteFont0WrappedAt950With60BetweenLinesAboveHowToWinAndAPicture) {
  const struct {
    int mode;
    const char* room;
    std::vector<std::string> texts;    // heading, line, number
    std::vector<const char*> figures;  // kinds whose pictures the briefing shows
  } cases[] = {
      {1,
       "room_mission",
       {"MISSION MODE", "MISSION 4: THE STRONG BASE "},
       {"player", "metalbox", "enemy1_front", "enemy2_front", "enemy3_front"}},
      {2,
       "room_defend",
       {"DEFEND MODE", "DEFEND YOUR BASE PART", "7"},
       {"base1", "player", "grenade", "enemy1_front"}},
      {3,
       "room_rescue",
       {"RESCUE MODE", "RESCUE YOUR COMRADES PART", "5"},
       {"player", "enemy4_l", "enemy4_r"}},
      {4,
       "room_duel",
       {"DUEL MODE", "DEFEAT THE BOSS RANK ", "9990"},
       {"player", "boss_l", "boss_r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    test::GameWorld g;
    g.state().level = 4;
    g.state().def_level = 7;
    g.state().res_level = 5;
    g.state().duel_rank = 9990;
    g.state().mode = c.mode;
    g.world.startRoom(c.room);
    g.frames(1);
    std::vector<DrawCommand> texts;
    std::vector<DrawCommand> sprites;
    for (const DrawCommand& d : g.drawn(Layer::Screen))
      (d.type == DrawCommand::Type::Text ? texts : sprites).push_back(d);
    // and the two lines on how to win
    ASSERT_EQ(texts.size(), c.texts.size() + 2);
    double lowest = 0;
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      const DrawCommand& d = texts[i];
      EXPECT_EQ(d.text, c.texts[i]);
      EXPECT_EQ(d.font, g.world.registry().fonts().find("font0"));
      EXPECT_EQ(d.colour, kWhite);
      EXPECT_EQ(d.halign, HAlign::Left);
      EXPECT_EQ(d.valign, VAlign::Top);
      EXPECT_DOUBLE_EQ(d.wrapWidth, 950);
      EXPECT_DOUBLE_EQ(d.lineSpacing, 60);
      lowest = std::max(lowest, d.y);
    }
    // One line (60) below the lowest of the briefing's own texts at least,
    // and the how under the what.
    const DrawCommand& goal = texts[c.texts.size()];
    EXPECT_GE(goal.y, lowest + 60);
    EXPECT_EQ(goal.halign, HAlign::Left);
    EXPECT_GT(texts.back().y, goal.y);
    EXPECT_FALSE(texts.back().text.empty());
    // The picture is made of the field's own pictures, each inside the
    // board's right part, clear of the texts on its left.
    for (const char* kind : c.figures) {
      SCOPED_TRACE(kind);
      // in the picture the mode's field draws it with
      const Registry& reg = g.world.registry();
      const int sprite = g.game.shownSprite(reg, reg.kindInfo(g.world.kindId(kind)).sprite);
      const auto it = std::find_if(sprites.begin(), sprites.end(),
                                   [&](const DrawCommand& d) { return d.sprite == sprite; });
      ASSERT_NE(it, sprites.end());
      EXPECT_GT(it->x, 690);
      EXPECT_LT(it->x, 1014);
      EXPECT_GT(it->y, 268);
      EXPECT_LT(it->y, 364);
    }
  }
}

TEST(Briefings, MissionTitlesEndInABlankFromTheThirdOn) {
  EXPECT_EQ(missionTitle(1), "MISSION 1: THE FIRST ATTACK");
  EXPECT_EQ(missionTitle(2), "MISSION 2: THE WAR BEGIN");
  for (int n = 3; n <= 35; ++n) {
    SCOPED_TRACE(n);
    const std::string t = missionTitle(n);
    EXPECT_EQ(t.rfind("MISSION " + std::to_string(n) + ": ", 0), 0u);
    EXPECT_EQ(t.back(), ' ');
    // Together with the check above this allows exactly one blank at the end, not two.
    EXPECT_NE(t[t.size() - 2], ' ');
  }
  // 36 is the first number past the titled missions; it shares one placeholder with 1000, while
  // zero and negative numbers give an empty title.
  EXPECT_EQ(missionTitle(36), "MISSION XX: XXXXXXXXXXXX ");
  EXPECT_EQ(missionTitle(1000), "MISSION XX: XXXXXXXXXXXX ");
  EXPECT_EQ(missionTitle(0), "");
  EXPECT_EQ(missionTitle(-3), "");
}

TEST(CampaignMap, ThePictureShowsAPointAtEveryMarkerPosition) {
  std::ifstream in(std::string(EG_ASSET_DIR) + "/sprites/spr_map.svg");
  ASSERT_TRUE(in) << "spr_map.svg is missing";
  std::stringstream text;
  text << in.rdbuf();
  for (int n = 1; n <= kMapLevels; ++n) {
    SCOPED_TRACE(n);
    double x = 0, y = 0;
    ASSERT_TRUE(mapPoint(n, x, y));
    // The search is for literal text, so the picture must keep this attribute order and spacing,
    // and whole-number coordinates.
    const std::string point = "<circle cx=\"" + std::to_string(static_cast<int>(x)) + "\" cy=\"" +
                              std::to_string(static_cast<int>(y)) + "\" r=\"18\"";
    EXPECT_NE(text.str().find(point), std::string::npos);
  }
  double x = 0, y = 0;
  EXPECT_FALSE(mapPoint(0, x, y));
  EXPECT_FALSE(mapPoint(23, x, y));
  EXPECT_FALSE(mapPoint(2.5, x, y));
  // A fraction between two levels opens no room, yet 22.5 still leads to the last level's room.
  EXPECT_EQ(mapLevelRoom(2.5), "");
  EXPECT_EQ(mapLevelRoom(22.5), "room_level22");
}

TEST(CampaignMap, LevelsBelowTheCurrentOneAreMarkedDone) {
  const struct {
    double level;
    // Level n leaves n - 1 marks, so 5 gives 4, but level 40 stops at the map's 22 points.
    int done;
  } cases[] = {{1, 0}, {5, 4}, {22, 21}, {40, 22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    test::GameWorld g;
    g.state().level = c.level;
    g.world.startRoom("room_map");
    g.frames(1);
    std::vector<std::pair<double, double>> marks;
    for (const DrawCommand& d : g.drawn(Layer::World))
      if (d.sprite == g.sprite("spr_map_done")) marks.emplace_back(d.x, d.y);
    ASSERT_EQ(static_cast<int>(marks.size()), c.done);
    for (int n = 1; n <= c.done; ++n) {
      double x = 0, y = 0;
      mapPoint(n, x, y);
      // Marks are matched by index, so they must be drawn in level order, starting from level 1.
      EXPECT_EQ(marks[static_cast<std::size_t>(n - 1)], std::make_pair(x, y)) << "level " << n;
    }
  }
}

// Each level's number on a plate of its own in the picture: no two plates
// touch, none runs into the frame, and the number drawn sits on it.
TEST(CampaignMap, EveryNumberHasItsOwnPlateClearOfTheFrame) {
  std::ifstream in(std::string(EG_ASSET_DIR) + "/sprites/spr_map.svg");
  std::stringstream text;
  text << in.rdbuf();
  test::GameWorld g;
  g.state().level = 1;
  g.world.startRoom("room_map");
  g.frames(1);
  std::vector<Box> plates;
  for (int n = 1; n <= kMapLevels; ++n) {
    SCOPED_TRACE(n);
    double x = 0, y = 0;
    mapPoint(n, x, y);
    const double ly = mapLabelY(n, y);
    const Box plate{x - 20, ly - 13, x + 20, ly + 13};
    const std::string rect = "<rect x=\"" + std::to_string(static_cast<int>(plate.left)) +
                             "\" y=\"" + std::to_string(static_cast<int>(plate.top)) +
                             "\" width=\"40\" height=\"26\"";
    EXPECT_NE(text.str().find(rect), std::string::npos);
    EXPECT_GE(plate.top, 20);
    EXPECT_LE(plate.bottom, 640 - 20);
    for (const Box& other : plates) EXPECT_FALSE(plate.overlaps(other));
    plates.push_back(plate);
    const DrawCommand* label = g.text(Layer::World, std::to_string(n));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x, x);
    EXPECT_EQ(label->y, ly);
  }
}

// The map opens on the mission to play and says it can be dragged, until it
// has been.
TEST(CampaignMap, OpensOnTheMissionAndShowsTheDragHintUntilDragged) {
  test::GameWorld g;
  g.state().level = 20;
  g.world.startRoom("room_map");
  g.frames(1);
  EXPECT_EQ(g.world.viewX, 1440 - 1136);  // as far as the right edge lets it
  constexpr const char* kHint = "\u25C0  DRAG THE MAP  \u25B6";
  EXPECT_NE(g.text(Layer::Overlay, kHint), nullptr);
  g.press(800, 300);
  g.hold(900, 300, 3);
  g.release(900, 300);
  g.frames(1);
  EXPECT_LT(g.world.viewX, 304 - 40);
  EXPECT_EQ(g.text(Layer::Overlay, kHint), nullptr);
}

}  // namespace
}  // namespace eg
