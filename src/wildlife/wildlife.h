#pragma once
// Registration of the wildlife kinds, one call per piece.
#include "runtime/registry.h"

namespace eg {

void registerCreatures(Registry& reg);
void registerSpawners(Registry& reg);
void registerKills(Registry& reg);
void registerProps(Registry& reg);

// Live-creature cap of the spawners: they refill only below it.
inline constexpr int kCreatureCap = 20;

}  // namespace eg
