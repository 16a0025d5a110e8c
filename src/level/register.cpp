// Kinds and rooms of the hunting levels: controllers, HUD, result screens.
#include "core/game.h"

namespace eg {

void registerLevel(Registry& reg) {
  for (const char* name : {"room_level1", "room_level2", "room_level3", "room_level4"})
    reg.room(name, 5120, 800);
}

}  // namespace eg
