#pragma once
// The keys the game knows, as the game's own key codes.
#include <SDL2/SDL_scancode.h>

namespace eg {

inline constexpr int kKeyBack = 8;  // Escape, or the Android back key

// The game's code for a physical key, or 0 when the game has no use for it.
int gameKeyCode(SDL_Scancode sc);

}  // namespace eg
