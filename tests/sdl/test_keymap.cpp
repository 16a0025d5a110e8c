// The desktop's keys as the game's key codes.
#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include "runtime/sdl/keymap.h"

namespace eg {
namespace {

TEST(KeyMap, GameCodes) {
  struct Case {
    SDL_Scancode sc;
    int code;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 8},
      {SDL_SCANCODE_AC_BACK, 8},
      {SDL_SCANCODE_UP, 38},
      {SDL_SCANCODE_LSHIFT, 16},
      {SDL_SCANCODE_RSHIFT, 16},
      {SDL_SCANCODE_KP_2, 98},
      {SDL_SCANCODE_KP_1, 97},
      // Keys the game has no use for, including the main-row digits.
      {SDL_SCANCODE_2, 0},
      {SDL_SCANCODE_1, 0},
      {SDL_SCANCODE_A, 0},
      {SDL_SCANCODE_DOWN, 0},
      {SDL_SCANCODE_BACKSPACE, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(gameKeyCode(c.sc), c.code) << SDL_GetScancodeName(c.sc);
}

}  // namespace
}  // namespace eg
