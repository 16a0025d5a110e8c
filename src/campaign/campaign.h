#pragma once
// The way into the war-game modes: the mode screen, the four briefings and
// the campaign map, with what they share.
#include <string>

#include "core/game.h"

namespace eg {

// The four modes; 0 is the hunt.
enum CampaignMode : int {
  kModeHunt = 0,
  kModeMission = 1,
  kModeDefend = 2,
  kModeRescue = 3,
  kModeDuel = 4
};

// What a mode's level asks of the player, as its briefing announces it.
inline double missionKillGoal(double level) { return level * 5 + 20; }
inline double rescueGoal(double level) { return level * 2 + 10; }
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
