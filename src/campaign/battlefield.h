#pragma once
// The battlefield of the war-game modes: the marching player and its spawners,
// the wave creatures, enemy fire and defences, and the level rooms composed
// by mode.
#include "campaign/campaign.h"

namespace eg {

inline constexpr int kCampaignLevels = 22;  // room_level1 ... room_level22
inline constexpr int kKeyUp = 38;

// The march strip: obstacles lie from y 0 to 12800; the player starts near
// its bottom.
inline constexpr double kStripWidth = 1136, kStripHeight = 13440;
inline constexpr double kObstacleTop = 0, kObstacleBottom = 12800;

// The mode (1..4) a level room plays as now, or 0 for a hunt.
int campaignMode(const GameState& s);

void registerCampaignSprites(Registry& reg);
void registerMarch(Registry& reg);
void registerFire(Registry& reg);
void registerLevelRooms(Registry& reg);

}  // namespace eg
