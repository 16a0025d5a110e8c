// Kinds of the player's arms: rifle, shots, blasts, strikes, pick-ups.
#include "arms/arms.h"

namespace eg {

void registerArms(Registry& reg) {
  registerRifle(reg);
  registerShots(reg);
  registerStrikes(reg);
  registerPickups(reg);
}

// The rifle and the two weapon buttons stand in every field from its start.
void addFieldArms(RoomDef& room, int /*field*/) {
  room.placements.push_back({"rifle", 924, 515});
  room.placements.push_back({"thaysung", 288, 592});
  room.placements.push_back({"reload", 320, 592});
}

}  // namespace eg
