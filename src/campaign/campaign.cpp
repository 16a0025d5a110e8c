/*
 * Turns campaign progress into what the screens show and where they lead: a mode's level, a
 * mission's title, its point on the map and its room. Progress is read from the game state, while
 * the furthest mission also lives in the save file, which only moves forward. The screen control
 * keeps a shared press counter in the game state, and buttons consult it through the tap guard
 * when a press is released.
 */
#include "campaign/campaign.h"

#include <array>
#include <cmath>

#include "core/save.h"
#include "runtime/whole.h"
#include "screens/select.h"

namespace eg {

namespace {

inline constexpr int kBackKey = 8;

// Letter for letter, with the blank at the end of every title but the first two.
constexpr std::array<const char*, 35> kMissionTitles{{
    "MISSION 1: THE FIRST ATTACK",    "MISSION 2: THE WAR BEGIN",
    "MISSION 3: THE ZERO HOURS ",     "MISSION 4: THE STRONG BASE ",
    "MISSION 5: KILL THEM ALL ",      "MISSION 6: CRY OUT LOUD ",
    "MISSION 7: CRY OUT LOUD ",       "MISSION 8: ENEMIES SHOW DOWN ",
    "MISSION 9: FIND THEM ALL ",      "MISSION 10: CALL OF WAR ",
    "MISSION 11: GREAT BATTLEFIELD ", "MISSION 12: EARTH IN WAR ",
    "MISSION 13: NEVER GIVE UP ",     "MISSION 14: BEFORE THE BEGIN ",
    "MISSION 15: WAR NO FUN ",        "MISSION 16: SMILE IS LUXURY ",
    "MISSION 17: NEVER ENDING WAR ",  "MISSION 18: BATTLE OF ANGER ",
    "MISSION 19: KING OF WAR ",       "MISSION 20: SONG OF WAR ",
    "MISSION 21: ONLY NEED AMMO ",    "MISSION 22: LIVE OR DIE ",
    "MISSION 23: TALKING WITH WAR ",  "MISSION 24: NIGHT WILL TELL ",
    "MISSION 25: ALONE IN THE WAR ",  "MISSION 26: BE SERIOUS ",
    "MISSION 27: NO WAY OUT ",        "MISSION 28: NOTHING WORTHY ",
    "MISSION 29: LIFE IS DUNGEON ",   "MISSION 30: LOVE, WAR, CRY ",
    "MISSION 31: ITS TOO MUCH ",      "MISSION 32: AGE OF AMMO ",
    "MISSION 33: BEHIND THE TANKS ",  "MISSION 34: NOTHING MORE ",
    "MISSION 35: THE BIGGEST ONE ",
}};

struct Point {
  double x, y;
};

// The map's points, on a grid of 32; level 15 returns to the point of level 8.
constexpr std::array<Point, kMapLevels> kMapPoints{{
    {64, 544},  {160, 480},  {160, 320},  {256, 512},  {352, 608}, {480, 576},
    {384, 448}, {448, 320},  {544, 384},  {544, 224},  {704, 64},  {704, 256},
    {704, 384}, {704, 512},  {448, 320},  {864, 448},  {864, 192}, {992, 96},
    {1152, 64}, {1216, 256}, {1152, 384}, {1056, 288},
}};

// `level` as a whole number n with lo <= n <= hi, or 0 when it is not one.
int wholeIn(double level, int lo, int hi) {
  // Rounding first absorbs small floating-point drift, while a true fraction is refused: 7.5
  // rounds to 8, differs by 0.5 and gives 0. Since 0 means "none", lo must be at least 1.
  const double r = std::round(level);
  if (std::fabs(level - r) > kEpsilon || r < lo || r > hi) return 0;
  return static_cast<int>(r);
}

}  // namespace

// The duel rank falls by one per win, so subtracting it makes the level rise: rank 9997 gives
// level 3. Hunt and mission share the default.
double modeLevel(const GameState& s, int mode) {
  switch (mode) {
    case kModeDefend:
      return s.def_level;
    case kModeRescue:
      return s.res_level;
    case kModeDuel:
      return 10000 - s.duel_rank;
    default:
      return s.level;
  }
}

// A stored value that is not finite or is below 1 counts as mission 1; a fraction is cut down, so
// 3.7 gives 3.
double savedMission(const Platform& p) {
  const SaveFile f(p);
  const double m = f.read(kMissionKey, 1);
  return std::isfinite(m) && m >= 1 ? std::floor(m) : 1;
}

// Replaying an earlier mission leaves the record alone: with 9 saved, 4 returns before any write.
// A saved value that is not finite is overwritten.
void saveMission(const Platform& p, double mission) {
  SaveFile f(p);
  const double saved = f.read(kMissionKey, 1);
  if (std::isfinite(saved) && saved >= mission) return;
  f.write(kMissionKey, mission);
  f.close();
}

std::string missionTitle(double level) {
  if (level < 1 - kEpsilon) return "";
  if (level > 35 + kEpsilon) return "MISSION XX: XXXXXXXXXXXX ";
  const int n = roundedInt(level);
  return kMissionTitles[static_cast<std::size_t>(std::max(n, 1) - 1)];
}

bool mapPoint(double level, double& px, double& py) {
  const int n = wholeIn(level, 1, kMapLevels);
  if (n == 0) return false;
  px = kMapPoints[static_cast<std::size_t>(n - 1)].x;
  py = kMapPoints[static_cast<std::size_t>(n - 1)].y;
  return true;
}

// The last room also serves every level above 22, so this test comes before the whole-number
// check, which would refuse them.
std::string mapLevelRoom(double level) {
  if (level >= kMapLevels - kEpsilon) return "room_level22";
  const int n = wholeIn(level, 1, kMapLevels - 1);
  return n == 0 ? "" : "room_level" + std::to_string(n);
}

bool tapGuardPasses(const GameState& s) { return s.holding_time <= kTapFrames + kEpsilon; }

// ---------------------------------------------------------------- control

void CampaignScreenControl::onCreate() { gs().holding_time = 0; }

void CampaignScreenControl::onHeld() { gs().holding_time += 1; }

// The count outlives the release by three frames, because the buttons' release handlers still have
// to read it. Clearing it here could let a long press pass as a tap.
void CampaignScreenControl::onRelease() { arm(0, 3); }

void CampaignScreenControl::onTimer(int n) {
  if (n == 0) gs().holding_time = 0;
}

void CampaignScreenControl::onKeyPress(int code) {
  if (code == kBackKey) world().gotoRoom("room_levelselect");
}

}  // namespace eg
