// The outlined look of a text (a drop shadow for light text, an outline and
// the text on top), composed once into one picture.
#pragma once

#include <SDL2/SDL.h>

#include "runtime/geometry.h"

namespace eg {

// `block` is the text in white with its coverage in alpha. The result is `d`
// pixels larger on the top and left, `d` (dark text) or `2 d` (light text, for
// the shadow) on the right and bottom, in ARGB8888 with straight alpha; null
// when no surface could be made. The caller frees it.
SDL_Surface* composeLook(SDL_Surface* block, Colour colour, double alpha, bool light, int d);

}  // namespace eg
