// Metadata of the battlefield's pictures (the SVG files come from
// assets/tools/campaign_field.py). Soldiers and posts stand on their feet:
// the origin is the middle of the bottom edge.
#include <vector>

#include "campaign/battlefield.h"
#include "campaign/campaign.h"

namespace eg {
namespace {

const SpriteRow kSprites[] = {
    {"spr_player", 100, 150, 50, 150, {25, 20, 75, 150}, 4},
    {"spr_movebutt", 150, 64, 75, 32, {0, 0, 150, 64}, 1},
    {"spr_stopbutt", 150, 64, 75, 32, {0, 0, 150, 64}, 1},
    {"spr_spawn", 32, 32, 16, 16, {0, 0, 32, 32}, 1},
    {"spr_goal", 1136, 60, 0, 30, {0, 0, 1136, 60}, 1},
    {"spr_chanenemy", 1136, 40, 0, 20, {0, 0, 1136, 40}, 1},
    {"spr_enemy1_front", 90, 150, 45, 150, {18, 15, 72, 150}, 4},
    {"spr_enemy2_front", 80, 120, 40, 120, {14, 10, 66, 120}, 4},
    {"spr_enemy3_front", 80, 120, 40, 120, {14, 10, 66, 120}, 4},
    {"spr_sungmay", 150, 110, 75, 100, {10, 10, 140, 110}, 1},
    {"spr_dan_enemy", 18, 18, 9, 9, {0, 0, 18, 18}, 1},
    {"spr_grenade", 64, 64, 32, 32, {6, 6, 58, 58}, 2},
    {"spr_toemau", 1136, 640, 0, 0, {0, 0, 1136, 640}, 1},
    {"spr_base1", 420, 200, 210, 200, {20, 40, 400, 200}, 1},
    {"spr_show", 100, 160, 50, 160, {40, 0, 60, 160}, 4},
    // Backgrounds: the march strip and the defend field repeat every 640
    // rows, so a 1280-row picture placed on that grid always fills the view.
    {"spr_strip", 1136, 1280, 0, 0, {0, 0, 1136, 1280}, 1},
    {"spr_defend_field", 1136, 1280, 0, 0, {0, 0, 1136, 1280}, 1},
    {"spr_arena", 1136, 640, 0, 0, {0, 0, 1136, 640}, 1},
    // War pictures of the hunt kinds a battlefield borrows, each with the
    // metrics of the hunt sprite it stands in for (see kLooks).
    {"spr_enemy1_front_die", 200, 170, 100, 165, {10, 20, 194, 166}, 4},
    {"spr_enemy2_front_die", 160, 140, 80, 135, {16, 17, 140, 137}, 4},
    {"spr_enemy3_front_die", 180, 130, 90, 125, {6, 38, 174, 128}, 4},
    {"spr_tank_l", 320, 260, 160, 255, {8, 56, 286, 256}, 4},
    {"spr_tank_r", 320, 260, 160, 255, {34, 56, 312, 256}, 4},
    {"spr_tank_die", 200, 170, 100, 165, {10, 20, 194, 166}, 4},
    {"spr_trooper_l", 150, 110, 75, 105, {10, 28, 134, 105}, 4},
    {"spr_trooper_r", 150, 110, 75, 105, {16, 28, 140, 105}, 4},
    {"spr_trooper_die", 150, 110, 75, 105, {8, 26, 142, 106}, 4},
    {"spr_comrade_l", 150, 110, 75, 105, {10, 28, 134, 105}, 4},
    {"spr_comrade_r", 150, 110, 75, 105, {16, 28, 140, 105}, 4},
    {"spr_comrade_die", 150, 110, 75, 105, {8, 26, 142, 106}, 4},
};

// What a hunt sprite is drawn as in each war-game mode (a bit per mode).
// The wave creatures die into the hunt's falls of kinds 1 to 3; the duel's
// boss pair is a tank that dies into the kind-1 fall and sends out kind-4
// creatures, which in a rescue are the comrades.
constexpr unsigned kMission = 1u << kModeMission, kDefend = 1u << kModeDefend,
                   kRescue = 1u << kModeRescue, kDuel = 1u << kModeDuel;
constexpr unsigned kMarching = kMission | kDefend | kRescue, kAll = kMarching | kDuel;

struct LookRow {
  unsigned modes;
  const char* hunt;
  const char* war;
};

const LookRow kLooks[] = {
    {kMarching, "spr_enemy1_die", "spr_enemy1_front_die"},
    {kAll, "spr_enemy2_die", "spr_enemy2_front_die"},
    {kAll, "spr_enemy3_die", "spr_enemy3_front_die"},
    {kAll, "spr_boss_l", "spr_tank_l"},
    {kAll, "spr_boss_r", "spr_tank_r"},
    {kDuel, "spr_enemy1_die", "spr_tank_die"},
    {kMission | kDefend | kDuel, "spr_enemy4_l", "spr_trooper_l"},
    {kMission | kDefend | kDuel, "spr_enemy4_r", "spr_trooper_r"},
    {kMission | kDefend | kDuel, "spr_enemy4_die", "spr_trooper_die"},
    {kRescue, "spr_enemy4_l", "spr_comrade_l"},
    {kRescue, "spr_enemy4_r", "spr_comrade_r"},
    {kRescue, "spr_enemy4_die", "spr_comrade_die"},
};

}  // namespace

void registerCampaignSprites(Registry& reg) { addSprites(reg, kSprites); }

std::vector<Game::Look> battlefieldLooks(const Registry& reg) {
  std::vector<Game::Look> out;
  for (const LookRow& row : kLooks) {
    const int hunt = reg.sprites().find(row.hunt), war = reg.sprites().find(row.war);
    if (hunt < 0 || war < 0) continue;
    for (int mode = kModeMission; mode <= kModeDuel; ++mode)
      if (row.modes & (1u << mode)) out.push_back({mode, hunt, war});
  }
  return out;
}

}  // namespace eg
