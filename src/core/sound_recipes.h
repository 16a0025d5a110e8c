#pragma once
#include "runtime/registry.h"

namespace eg {
// Registers every sound of the game with its synthesis recipe.
void registerSounds(Registry& reg);
}  // namespace eg
