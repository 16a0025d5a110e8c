// Metadata of the battlefield's pictures (the SVG files come from
// assets/tools/campaign_field.py). Soldiers and posts stand on their feet:
// the origin is the middle of the bottom edge.
#include "campaign/battlefield.h"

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
};

}  // namespace

void registerCampaignSprites(Registry& reg) { addSprites(reg, kSprites); }

}  // namespace eg
