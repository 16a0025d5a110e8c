// The campaign's level rooms beyond the four hunting fields: until they are
// composed as battlefields they are the field of ground 1.
#include <string>

#include "core/game.h"

namespace eg {

void registerLevelRooms(Registry& reg) {
  const RoomDef field = *reg.findRoom("room_level1");
  for (int n = 5; n <= 22; ++n) {
    RoomDef& room = reg.room("room_level" + std::to_string(n), field.width, field.height);
    room.background = field.background;
    room.clearColour = field.clearColour;
    room.placements = field.placements;
  }
}

}  // namespace eg
