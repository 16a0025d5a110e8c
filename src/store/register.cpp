// Kinds and room of the upgrade store.
#include "core/game.h"

namespace eg {

void registerStore(Registry& reg) {
  addSprite(reg, "spr_store_bg", 1136, 640, 0, 0, Box{0, 0, 1136, 640});
  RoomDef& store = reg.room("room_store");
  store.background = "spr_store_bg";
  store.placements = {{"back", 120, 580}};
}

}  // namespace eg
