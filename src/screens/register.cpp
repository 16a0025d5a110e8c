// Kinds and rooms of the ground selection screen and the advert objects.
#include "core/game.h"

namespace eg {

void registerScreens(Registry& reg) {
  addSprite(reg, "spr_select_bg", 1136, 640, 0, 0, Box{0, 0, 1136, 640});
  RoomDef& select = reg.room("room_levelselect", 1136 * 3, 640);
  select.background = "spr_select_bg";
}

}  // namespace eg
