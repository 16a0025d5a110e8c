#include "campaign/briefings.h"

#include <algorithm>
#include <span>

#include "screens/select.h"

namespace eg {

namespace {

struct Briefing {
  const char* heading;  // at (400, 20)
  const char* line;     // at (150, 230); the mission's is its title
};

constexpr Briefing kBriefings[] = {
    {"MISSION MODE", nullptr},
    {"DEFEND MODE", "DEFEND YOUR BASE PART"},
    {"RESCUE MODE", "RESCUE YOUR COMRADES PART"},
    {"DUEL MODE", "DEFEAT THE BOSS RANK "},
};

constexpr double kWrap = 950, kSpacing = 60;

}  // namespace

const char* briefingLevelRoom(double mode) {
  for (int m = kModeMission; m <= kModeDuel; ++m)
    if (nearlyEqual(mode, m)) {
      static constexpr const char* kRooms[] = {"room_level1", "room_level2", "room_level3",
                                               "room_level4"};
      // Mode 3 opens room_level3, and the room resolver then picks that room's rescue variant from
      // the same mode.
      return kRooms[m - 1];
    }
  return nullptr;
}

namespace {

// One figure of a briefing's picture: a kind, drawn with its own picture so
// that the briefing shows what the field will, fitted into a slot `width`
// by `height` units centred on x, its feet on the picture's ground line.
struct Figure {
  const char* kind;
  double x, height, width;
  bool ring = false;  // a comrade's green ring
};

// Each mode's scene, left to right across the picture's window.
constexpr Figure kMissionScene[] = {{"player", 729, 92, 60},
                                    {"metalbox", 804, 46, 60},
                                    {"enemy1_front", 872, 70, 54},
                                    {"enemy2_front", 930, 76, 54},
                                    {"enemy3_front", 986, 64, 54}};
constexpr Figure kDefendScene[] = {{"base1", 748, 70, 104},
                                   {"player", 826, 84, 50},
                                   {"grenade", 870, 30, 30},
                                   {"enemy1_front", 924, 70, 52},
                                   {"enemy3_front", 982, 62, 52}};
constexpr Figure kRescueScene[] = {{"player", 730, 88, 56},
                                   {"enemy4_r", 810, 62, 72, true},
                                   {"enemy4_l", 892, 62, 72, true},
                                   {"enemy2_front", 976, 74, 52}};
constexpr Figure kDuelScene[] = {
    {"player", 730, 88, 50}, {"boss_l", 834, 86, 116}, {"boss_r", 952, 86, 116}};

// The picture's window on the board, clear of the briefing's own texts.
constexpr Box kPicture{690, 268, 1014, 364};

void drawScene(Canvas& c, const Registry& reg, Game& game, std::span<const Figure> scene) {
  c.rect(kPicture.left, kPicture.top, kPicture.right, kPicture.bottom, {20, 26, 20}, 0.55);
  c.rect(kPicture.left, kPicture.top, kPicture.right, kPicture.bottom, {255, 205, 70}, 0.9, false);
  const double ground = kPicture.bottom - 10;
  for (const Figure& f : scene) {
    const KindId kind = reg.kindId(f.kind);
    if (kind < 0) continue;
    // As the mode's field draws it.
    const int sprite = game.shownSprite(reg, reg.kindInfo(kind).sprite);
    if (sprite < 0) continue;
    const SpriteInfo& info = reg.sprites()[sprite];
    const double scale =
        std::min(f.height / std::max(1, info.height), f.width / std::max(1, info.width));
    const double w = info.width * scale, h = info.height * scale;
    // The picture's box put with its middle on x and its foot on the ground.
    c.sprite(sprite, 0, f.x - w / 2 + info.originX * scale, ground - h + info.originY * scale,
             scale, scale);
    if (f.ring)
      c.rect(f.x - w / 2 - 4, ground - h - 4, f.x + w / 2 + 4, ground + 4, {90, 220, 120}, 1,
             false);
  }
}

}  // namespace

void BriefingControl::onDrawScreen(Canvas& canvas) {
  const GameState& s = gs();
  const Briefing& b = kBriefings[mode_ - 1];
  const Registry& reg = world().registry();
  canvas.setFont(reg.fonts().find("font0"));
  canvas.setColour(kWhite);
  canvas.setAlign(HAlign::Left, VAlign::Top);
  canvas.text(400, 20, b.heading, kSpacing, kWrap);
  // How to win: what the level asks, then how it is done.
  std::string goal, how;
  std::span<const Figure> scene;
  switch (mode_) {
    case kModeMission:
      if (const std::string title = missionTitle(s.level); !title.empty())
        canvas.text(150, 230, title, kSpacing, kWrap);
      goal = "KILL " + wholeNumber(missionKillGoal(s.level)) + " ENEMIES TO WIN";
      how = "SHOOT AS YOU MARCH; TAKE COVER BEHIND METAL BOXES";
      scene = kMissionScene;
      break;
    case kModeDefend:
      canvas.text(150, 230, b.line, kSpacing, kWrap);
      canvas.text(900, 230, wholeNumber(s.def_level), kSpacing, kWrap);
      goal = "HOLD OUT " + wholeNumber(kDefendSeconds) + " SECONDS, " + wholeNumber(kDefendLives) +
             " LIVES";
      how = "SHOOT THEM BEFORE THEY REACH THE BASE, GRENADES TOO";
      scene = kDefendScene;
      break;
    case kModeRescue:
      canvas.text(150, 230, b.line, kSpacing, kWrap);
      canvas.text(600, 310, wholeNumber(s.res_level), kSpacing, kWrap);
      goal = "BRING " + wholeNumber(rescueGoal(s.res_level)) + " COMRADES HOME TO WIN";
      how = "STOP ON A COMRADE'S ROW AND WAIT. DON'T SHOOT HIM";
      scene = kRescueScene;
      break;
    default:
      canvas.text(150, 230, b.line, kSpacing, kWrap);
      canvas.text(800, 230, wholeNumber(s.duel_rank), kSpacing, kWrap);
      goal = "BOSS HEALTH " + wholeNumber(duelBossHp(s.duel_rank));
      how = "SHOOT THE BOSS PAIR DOWN BEFORE THE CLOCK RUNS OUT";
      scene = kDuelScene;
      break;
  }
  canvas.setColour(kYellow);
  canvas.text(150, 376, goal, kSpacing, kWrap);
  canvas.setFont(reg.fonts().find("font_gold"));
  canvas.setColour(kWhite);
  canvas.text(150, 414, how);
  drawScene(canvas, reg, game(), scene);
}

void Khung::onReleaseOn() {
  const GameState& s = gs();
  if (!tapGuardPasses(s)) return;
  if (const char* room = briefingLevelRoom(s.mode)) world().gotoRoom(room);
}

void MapButton::onReleaseOn() {
  GameState& s = gs();
  // Tested before mode is written, so a long press changes nothing.
  if (!tapGuardPasses(s)) return;
  s.mode = kModeMission;  // the map's levels are missions
  world().gotoRoom("room_map");
}

}  // namespace eg
