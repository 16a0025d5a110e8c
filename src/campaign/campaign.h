#pragma once
// The way into the war-game modes: the mode screen, the four briefings and
// the campaign map, with what they share.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/game.h"
#include "runtime/platform.h"

namespace eg {

// The four modes; 0 is the hunt.
enum CampaignMode : int {
  kModeHunt = 0,
  kModeMission = 1,
  kModeDefend = 2,
  kModeRescue = 3,
  kModeDuel = 4
};

// The level a war-game mode plays at: missions climb `level` along the map;
// defend, rescue and duel each climb their own counter (the duel's rank
// counts down from 9999, so rank 9999 is its level 1). The hunt's is `level`.
double modeLevel(const GameState& s, int mode);

// The furthest mission reached, kept in the save file under its own key so
// that the map shows it after a restart (1 when the save has none).
inline constexpr std::string_view kMissionKey = "mission";
double savedMission(const Platform& p);
// Keeps `mission` when it is further than the one saved.
void saveMission(const Platform& p, double mission);

// What a mode's level asks of the player, as its briefing announces it.
inline double missionKillGoal(double level) { return level * 5 + 20; }
// A rescue asks for ten comrades and one more every fourth level: every
// comrade the column sends must be met by the march, so a count that grew
// as fast as the wave counts could not be brought home at all.
inline double rescueGoal(double level) { return 10 + std::floor(std::max(0.0, level) / 4); }
inline double duelBossHp(double duelRank) { return (10000 - duelRank) * 500 + 1000; }
inline constexpr double kDefendSeconds = 30, kDefendLives = 10;

// The title of mission `level`: empty for 0 or below, the XX title above 35.
std::string missionTitle(double level);

// The campaign map: the point of map level n (1..22), false for any other.
inline constexpr int kMapLevels = 22;
bool mapPoint(double level, double& px, double& py);
// The level room the map's start button opens for `level`; empty for none.
std::string mapLevelRoom(double level);

// Every campaign screen counts how long a press lasts (the tap guard) and
// leaves for the ground selection screen on the back key.
class CampaignScreenControl : public GameObject {
 public:
  void onCreate() override;
  void onHeld() override;
  void onRelease() override;
  void onTimer(int n) override;
  void onKeyPress(int code) override;
};

// Whether the press that just ended was a tap.
bool tapGuardPasses(const GameState& s);

}  // namespace eg
