/*
 * Maps SDL scancodes, which name physical key positions, to the game's own codes; both Shift keys
 * share one code.
 */
#include "runtime/sdl/keymap.h"

namespace eg {

int gameKeyCode(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
      return kKeyBack;
    case SDL_SCANCODE_UP:
      return 38;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return 16;
    case SDL_SCANCODE_KP_2:
      return 98;
    case SDL_SCANCODE_KP_1:
      return 97;
    default:
      return 0;
  }
}

}  // namespace eg
