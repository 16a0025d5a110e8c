// Kinds of the field's wildlife: spawners, creatures, death kinds, props.
#include "core/game.h"

namespace eg {

void registerWildlife(Registry& /*reg*/) {}

}  // namespace eg
