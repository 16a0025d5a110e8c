// Metadata of every picture the game draws: size, origin, hit box and number
// of sub-images, in layout units. The pictures themselves are SVG files under
// assets/sprites/ (sub-images side by side in one strip); the metadata lives
// here so the headless build needs no picture files and hit boxes never
// depend on a rasteriser.
#include "core/game.h"

namespace eg {
namespace {

// One row becomes one addSprite call. The rows below fill these fields by position, so their order
// here is part of the table's format: swapping two number fields would still compile and quietly
// shift every picture. A new field is best added at the end, because the language
// value-initialises trailing members that a row leaves out, and so the existing rows stay valid.
struct Row {
  // The key that drawing code looks up as text at run time. The compiler can't catch a mismatch:
  // LevelController::onCreate builds "spr_field" plus a number from 1 to 4, and drawBoltMarks asks
  // for "spr_bolt", so renaming a row means searching for such strings too. The pointer refers to
  // a string literal, which lives as long as the program, so nothing has to own or free it.
  const char* name;
  // The size of one sub-image, not of the whole strip. For example spr_enemy1_l is 200 wide with 4
  // frames, and both its origin at 100 and its hit box ending at 178 lie inside that one cell.
  int w, h;
  // The origin, measured from the top left corner of a sub-image. It is a double because some
  // pictures need fractions, such as 84.5 and 269.75 for spr_treeone. Burning or dying variants
  // repeat the origin of the picture they replace, so the object doesn't jump when its sprite
  // changes: spr_enemy1_die keeps the 100, 165 of spr_enemy1_l.
  double ox, oy;
  // Left, top, right and bottom, measured from the same corner as the origin and not from the
  // origin itself. At scale 1, spr_enemy1_l with box {8, 24, 178, 165} and origin 100, 165 covers
  // -92 to 78 across and -141 to 0 down around its position. The _l and _r pictures of a creature
  // have mirrored boxes, so change them as a pair: with width 200, 8 to 178 becomes 200 - 178 = 22
  // to 200 - 8 = 192.
  Box hit;
  // Sub-images count from 0, so valid indices run to frames - 1, and a still picture has 1. Code
  // that picks indices itself relies on this number: drawBoltMarks switches between 0 and 1 of
  // spr_bolt, which has 3.
  int frames;
};

// Creatures and their death kinds stand on their feet: the origin is the
// middle of the bottom edge, so the perspective rule sorts them by where they
// touch the ground.
const Row kSprites[] = {
    // ---- menus and screens
    {"spr_menu_bg", 1136, 640, 0, 0, {0, 0, 1136, 640}, 1},
    {"spr_select_bg", 3408, 640, 0, 0, {0, 0, 3408, 640}, 1},  // as wide as its room
    {"spr_store_bg", 1136, 640, 0, 0, {0, 0, 1136, 640}, 1},
    {"spr_start", 320, 120, 160, 60, {0, 0, 320, 120}, 1},
    {"spr_store", 120, 120, 60, 60, {0, 0, 120, 120}, 1},
    {"spr_rate", 240, 90, 120, 45, {0, 0, 240, 90}, 1},
    {"spr_moregame", 240, 90, 120, 45, {0, 0, 240, 90}, 1},
    {"spr_back", 180, 90, 90, 45, {0, 0, 180, 90}, 1},
    {"spr_backtomenu", 200, 90, 100, 45, {0, 0, 200, 90}, 1},
    {"spr_cup1", 320, 300, 160, 150, {0, 0, 320, 300}, 1},
    {"spr_cup2", 320, 300, 160, 150, {0, 0, 320, 300}, 1},
    {"spr_cup3", 320, 300, 160, 150, {0, 0, 320, 300}, 1},
    {"spr_cup4", 320, 300, 160, 150, {0, 0, 320, 300}, 1},
    {"spr_cup5", 320, 300, 160, 150, {0, 0, 320, 300}, 1},
    {"spr_cup6", 320, 300, 160, 150, {0, 0, 320, 300}, 1},
    {"spr_cup7", 320, 300, 160, 150, {0, 0, 320, 300}, 1},
    {"spr_cup8", 320, 300, 160, 150, {0, 0, 320, 300}, 1},
    {"spr_lock", 120, 140, 60, 70, {0, 0, 120, 140}, 1},
    {"spr_khung", 320, 70, 0, 0, {0, 0, 320, 70}, 1},
    {"spr_goldshow", 80, 70, 0, 0, {0, 0, 80, 70}, 1},
    // ---- field backgrounds (drawn from the view origin, as wide as the fields)
    {"spr_field1", 5120, 800, 0, 0, {0, 0, 5120, 800}, 1},
    {"spr_field2", 5120, 800, 0, 0, {0, 0, 5120, 800}, 1},
    {"spr_field3", 5120, 800, 0, 0, {0, 0, 5120, 800}, 1},
    {"spr_field4", 5120, 800, 0, 0, {0, 0, 5120, 800}, 1},
    // ---- HUD
    {"spr_reload_but", 329, 93, 0, 0, {0, 0, 329, 93}, 1},
    {"spr_set", 125, 125, 0, 0, {0, 0, 125, 125}, 1},
    {"spr_phaohoa", 125, 125, 0, 0, {0, 0, 125, 125}, 1},
    {"spr_reloading", 200, 50, 0, 0, {0, 0, 200, 50}, 1},
    {"spr_bullet", 24, 70, 0, 0, {0, 0, 24, 70}, 1},
    // ---- result screens
    {"spr_full", 1136, 640, 0, 0, {0, 0, 1136, 640}, 1},
    {"spr_gameover", 640, 200, 320, 100, {0, 0, 640, 200}, 1},
    {"spr_levelcom", 640, 200, 320, 100, {0, 0, 640, 200}, 1},
    {"spr_restartbut", 260, 100, 130, 50, {0, 0, 260, 100}, 1},
    {"spr_nextlevelbut", 260, 100, 130, 50, {0, 0, 260, 100}, 1},
    {"spr_backtomap", 260, 100, 130, 50, {0, 0, 260, 100}, 1},
    {"spr_storebut", 220, 90, 110, 45, {0, 0, 220, 90}, 1},
    // ---- creatures (4-frame walk cycles)
    {"spr_enemy1_l", 200, 170, 100, 165, {8, 24, 178, 165}, 4},
    {"spr_enemy1_r", 200, 170, 100, 165, {22, 24, 192, 165}, 4},
    {"spr_enemy2_l", 160, 140, 80, 135, {30, 12, 142, 136}, 4},
    {"spr_enemy2_r", 160, 140, 80, 135, {18, 12, 130, 136}, 4},
    {"spr_enemy3_l", 180, 130, 90, 125, {6, 36, 160, 127}, 4},
    {"spr_enemy3_r", 180, 130, 90, 125, {20, 36, 174, 127}, 4},
    {"spr_enemy4_l", 150, 110, 75, 105, {10, 28, 134, 105}, 4},
    {"spr_enemy4_r", 150, 110, 75, 105, {16, 28, 140, 105}, 4},
    {"spr_boss_l", 320, 260, 160, 255, {8, 56, 286, 256}, 4},
    {"spr_boss_r", 320, 260, 160, 255, {34, 56, 312, 256}, 4},
    {"spr_angel", 180, 160, 90, 80, {10, 44, 170, 110}, 4},
    {"spr_heart", 140, 130, 70, 65, {14, 8, 126, 100}, 4},
    // ---- death kinds (the fall, 4 frames)
    {"spr_enemy1_die", 200, 170, 100, 165, {10, 20, 194, 166}, 4},
    {"spr_enemy2_die", 160, 140, 80, 135, {16, 17, 140, 137}, 4},
    {"spr_enemy3_die", 180, 130, 90, 125, {6, 38, 174, 128}, 4},
    {"spr_enemy4_die", 150, 110, 75, 105, {8, 26, 142, 106}, 4},
    {"spr_boss_die", 320, 260, 160, 255, {6, 50, 306, 257}, 4},
    // ---- rewards
    {"spr_coin", 60, 60, 30, 30, {4, 4, 56, 56}, 6},
    {"spr_coin_eat", 60, 60, 30, 30, {4, 4, 56, 56}, 6},
    // ---- scenery props
    {"spr_treeone", 170, 273, 84.5, 269.75, {9, 3, 161, 270}, 1},
    {"spr_treeone_chay", 170, 273, 84.5, 269.75, {9, 3, 161, 270}, 6},
    {"spr_grass", 240, 90, 120, 85, {8, 10, 232, 87}, 1},
    {"spr_grass_chay", 240, 90, 120, 85, {8, 10, 232, 87}, 6},
    {"spr_woodenbox", 130, 120, 65, 115, {6, 10, 124, 116}, 1},
    {"spr_woodenbox_no", 130, 120, 65, 115, {6, 10, 124, 116}, 3},
    {"spr_metalbox", 130, 120, 65, 115, {6, 10, 124, 116}, 1},
    {"spr_dat", 260, 110, 130, 105, {6, 32, 254, 110}, 1},
    {"spr_thungno", 100, 130, 50, 125, {9, 6, 91, 126}, 4},
    // ---- arms
    {"spr_sight", 120, 120, 60, 60, {0, 0, 120, 120}, 1},
    {"spr_gun1911", 260, 200, 130, 100, {0, 0, 260, 200}, 3},
    {"spr_m200", 260, 200, 130, 100, {0, 0, 260, 200}, 3},
    {"spr_gun3", 260, 200, 130, 100, {0, 0, 260, 200}, 3},
    {"spr_gun4", 260, 200, 130, 100, {0, 0, 260, 200}, 3},
    {"spr_gun5", 260, 200, 130, 100, {0, 0, 260, 200}, 3},
    {"spr_gun6", 260, 200, 130, 100, {0, 0, 260, 200}, 3},
    {"spr_gun7", 260, 200, 130, 100, {0, 0, 260, 200}, 3},
    {"spr_gun8", 260, 200, 130, 100, {0, 0, 260, 200}, 3},
    {"spr_tank_gun", 300, 200, 150, 100, {0, 0, 300, 200}, 3},
    {"spr_dan", 16, 16, 8, 8, {0, 0, 16, 16}, 1},
    {"spr_danno", 16, 16, 8, 8, {0, 0, 16, 16}, 1},
    {"spr_no_dan", 220, 220, 110, 110, {20, 20, 200, 200}, 6},
    {"spr_no", 80, 80, 40, 40, {10, 10, 70, 70}, 4},
    {"spr_die_no", 260, 260, 130, 130, {20, 20, 240, 240}, 6},
    {"spr_dust", 90, 70, 45, 60, {4, 18, 86, 66}, 5},
    {"spr_blood", 80, 70, 40, 35, {9, 8, 71, 61}, 3},
    {"spr_bolt", 120, 640, 60, 620, {35, 560, 85, 640}, 3},
    {"spr_shell", 120, 120, 60, 60, {14, 14, 106, 106}, 4},
    {"spr_chuong", 100, 110, 50, 55, {6, 2, 94, 110}, 1},
    {"spr_dan_mac", 90, 90, 45, 45, {10, 20, 80, 76}, 1},
    {"spr_dan_roc", 90, 90, 45, 45, {10, 20, 80, 76}, 1},
    {"spr_thaysung", 90, 90, 45, 45, {0, 0, 90, 90}, 1},
    {"spr_reload", 90, 90, 45, 45, {0, 0, 90, 90}, 1},
    // ---- store
    {"spr_ammo_up", 160, 110, 80, 55, {0, 0, 160, 110}, 1},
    {"spr_reloadup", 160, 110, 80, 55, {0, 0, 160, 110}, 1},
    {"spr_buy_set", 160, 110, 80, 55, {0, 0, 160, 110}, 1},
    {"spr_buy_phao", 160, 110, 80, 55, {0, 0, 160, 110}, 1},
    {"spr_ammoshow", 90, 60, 0, 0, {0, 0, 90, 60}, 1},
    {"spr_reloadshow", 90, 60, 0, 0, {0, 0, 90, 60}, 1},
    {"spr_setshow", 150, 120, 0, 0, {0, 0, 150, 120}, 1},
    {"spr_phahoashow", 150, 120, 0, 0, {0, 0, 150, 120}, 1},
    {"spr_dem", 24, 40, 0, 0, {0, 0, 24, 40}, 1},
    {"spr_rpginstore", 480, 200, 0, 0, {0, 0, 480, 200}, 1},
    {"spr_pwrupbut", 120, 44, 60, 22, {0, 0, 120, 44}, 1},
    {"spr_hpupbut", 120, 44, 60, 22, {0, 0, 120, 44}, 1},
    {"spr_ammobut", 120, 44, 60, 22, {0, 0, 120, 44}, 1},
    {"spr_notenoughmoney", 520, 90, 260, 45, {0, 0, 520, 90}, 1},
    {"spr_no_ads", 320, 50, 160, 0, {0, 0, 320, 50}, 1},
};

}  // namespace

// Has to run on a registry before anything looks up a sprite by name in it, which level
// controllers do as soon as they are created.
void registerSprites(Registry& reg) {
  // Passes the fields one by one, so a field added to Row has no effect until it is handed on here
  // as well.
  for (const Row& r : kSprites) addSprite(reg, r.name, r.w, r.h, r.ox, r.oy, r.hit, r.frames);
}

}  // namespace eg
