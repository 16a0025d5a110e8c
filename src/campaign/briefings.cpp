#include "campaign/briefings.h"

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
      return kRooms[m - 1];
    }
  return nullptr;
}

void BriefingControl::onDrawScreen(Canvas& canvas) {
  const GameState& s = gs();
  const Briefing& b = kBriefings[mode_ - 1];
  canvas.setFont(world().registry().fonts().find("font0"));
  canvas.setColour(kWhite);
  canvas.setAlign(HAlign::Left, VAlign::Top);
  canvas.text(400, 20, b.heading, kSpacing, kWrap);
  std::string facing;
  switch (mode_) {
    case kModeMission:
      if (const std::string title = missionTitle(s.level); !title.empty())
        canvas.text(150, 230, title, kSpacing, kWrap);
      facing = "KILL " + wholeNumber(missionKillGoal(s.level)) + " ENEMIES TO WIN";
      break;
    case kModeDefend:
      canvas.text(150, 230, b.line, kSpacing, kWrap);
      canvas.text(900, 230, wholeNumber(s.def_level), kSpacing, kWrap);
      facing = "HOLD OUT " + wholeNumber(kDefendSeconds) + " SECONDS, " +
               wholeNumber(kDefendLives) + " LIVES";
      break;
    case kModeRescue:
      canvas.text(150, 230, b.line, kSpacing, kWrap);
      canvas.text(600, 310, wholeNumber(s.res_level), kSpacing, kWrap);
      facing = "PICK UP " + wholeNumber(rescueGoal(s.res_level)) +
               " COMRADES: STOP ON THEIR ROW. DON'T SHOOT THEM";
      break;
    default:
      canvas.text(150, 230, b.line, kSpacing, kWrap);
      canvas.text(800, 230, wholeNumber(s.duel_rank), kSpacing, kWrap);
      facing = "BOSS HEALTH " + wholeNumber(duelBossHp(s.duel_rank));
      break;
  }
  // What the level will ask, below the briefing's own lines.
  canvas.setColour(kYellow);
  canvas.text(150, 400, facing, kSpacing, kWrap);
}

void Khung::onReleaseOn() {
  const GameState& s = gs();
  if (!tapGuardPasses(s)) return;
  if (const char* room = briefingLevelRoom(s.mode)) world().gotoRoom(room);
}

void MapButton::onReleaseOn() {
  GameState& s = gs();
  if (!tapGuardPasses(s)) return;
  s.mode = kModeMission;  // the map's levels are missions
  world().gotoRoom("room_map");
}

}  // namespace eg
