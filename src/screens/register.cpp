// Kinds and rooms of the ground selection screen and the advert objects.
#include "core/game.h"

namespace eg {

void registerScreens(Registry& reg) {
  RoomDef& select = reg.room("room_levelselect", 1136 * 3, 640);
  select.background = "spr_select_bg";
}

}  // namespace eg
