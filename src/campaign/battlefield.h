#pragma once
// The battlefield of the war-game modes: the marching player and its spawners,
// the wave creatures, enemy fire and defences, and the level rooms composed
// by mode.
#include "campaign/campaign.h"
#include "runtime/geometry.h"

namespace eg {

inline constexpr int kCampaignLevels = 22;  // room_level1 ... room_level22
inline constexpr int kKeyUp = 38;

// The march strip: obstacles lie from y 0 to 12800; the player starts near
// its bottom.
inline constexpr double kStripWidth = 1136, kStripHeight = 13440;
inline constexpr double kObstacleTop = 0, kObstacleBottom = 12800;

// The mode (1..4) a level room plays as now, or 0 for a hunt.
int campaignMode(const GameState& s);
// The level the battlefield plays at: that mode's own counter.
inline double battleLevel(const GameState& s) { return modeLevel(s, campaignMode(s)); }

// The row of the composition table a battlefield of `mode` is laid out from:
// the room's number for a mission (the map's point), the mode's own level
// for the others, 1..22.
int compositionRow(const GameState& s, int room);
// How many grenades the defence of row `row` has thrown at it.
int defendGrenades(int row);

// Rescue: how many comrades the column sends beyond those it asks for; a
// rescue is lost as soon as too few are left to bring the count home.
double spareComrades(double level);
// How fast a comrade walks across the strip, turning only at its edges.
double comradeSpeed(double level);

// Whether every wave spawner of the level has sent all its waves and no wave
// creature is left alive: a mission with kills still to make is then lost.
bool wavesSpent(const World& w);

// The on-screen up control of the march: held, it raises the up key. On the
// right edge, below the display's top lines and above the weapon keys.
inline constexpr Box kUpControl{996, 236, 1124, 364};

void registerCampaignSprites(Registry& reg);
void registerMarch(Registry& reg);
void registerFire(Registry& reg);
void registerLevelRooms(Registry& reg);

}  // namespace eg
