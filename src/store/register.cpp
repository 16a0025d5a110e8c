// Kinds and room of the upgrade store.
#include "core/game.h"

namespace eg {

void registerStore(Registry& reg) {
  RoomDef& store = reg.room("room_store");
  store.background = "spr_store_bg";
  store.placements = {{"back", 120, 580}};
}

}  // namespace eg
