// Kinds of the field's wildlife: spawners, creatures, death kinds, props.
#include "core/game.h"

namespace eg {

void registerWildlife(Registry& /*reg*/) {}

void addFieldProps(RoomDef& /*room*/, int /*field*/) {}

}  // namespace eg
