#pragma once
// A hash of the whole simulation: the frame count, the room, the view, the
// random generator, every game-state field and every live instance with its
// built-in fields, timers, path and own fields. Two runs that hash alike are
// the same game.
#include <cstdint>
#include <string>

#include "runtime/world.h"

namespace eg {

std::uint64_t stateHash(const World& world);
// The hash as 16 hex digits.
std::string stateHashText(const World& world);

}  // namespace eg
