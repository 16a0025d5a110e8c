// Kinds of the player's arms: rifle, shots, blasts, strikes, pick-ups.
#include "core/game.h"

namespace eg {

void registerArms(Registry& /*reg*/) {}

}  // namespace eg
