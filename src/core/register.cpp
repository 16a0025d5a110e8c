// Kinds, rooms and assets of start-up and the main menu, plus the game-wide
// fonts and sounds.
#include "core/game.h"
#include "core/menu.h"
#include "core/sound_recipes.h"

namespace eg {

void registerCore(Registry& reg) {
  // One family for every text. font0: bold sans for notices, counts and
  // briefings. font_gold: smaller, for the HUD lines (30 units apart) and
  // prices, so that "SCORE 1234567" at x 850 still ends inside the 1136-unit
  // screen. font_small: labels of the frame around the game.
  reg.font({"font0", 30, true, false});
  reg.font({"font_gold", 24, true, false});
  reg.font({"font_small", 19, true, false});
  registerSounds(reg);

  registerSprites(reg);

  reg.kind<Quit>("quit");
  reg.kind<StartButton>("start").sprite("spr_start");
  reg.kind<StoreButton>("store").sprite("spr_store");
  reg.kind<RateButton>("rate").sprite("spr_rate");
  reg.kind<MoreGamesButton>("moregame").sprite("spr_moregame");
  reg.kind<BackButton>("back").sprite("spr_back");

  RoomDef& menu = reg.room("room_menu");
  menu.background = "spr_menu_bg";
  menu.placements = {{"quit", 0, 0},    {"ads", 0, 0},      {"start", 568, 390},
                     {"store", 96, 64}, {"rate", 420, 540}, {"moregame", 716, 540}};
}

}  // namespace eg
