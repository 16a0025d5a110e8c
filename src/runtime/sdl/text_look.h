// The outlined look of a text (a drop shadow for light text, an outline and
// the text on top), composed once into one picture.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "runtime/geometry.h"

namespace eg {

// A text's coverage, read once from its white block (the text in white with
// its coverage in alpha) for every look and alpha it is composed in: with a
// margin of 3 d around it, and which of those rows hold any ink.
struct TextCover {
  int w = 0, h = 0, pad = 0;
  std::vector<Uint8> cover;
  std::vector<bool> inked;
};
TextCover textCover(SDL_Surface* block, int d);

// The result is `d` pixels larger than the text on the top and left, `d`
// (dark text) or `2 d` (light text, for the shadow) on the right and bottom,
// in ARGB8888 with straight alpha; null when no surface could be made. The
// caller frees it.
SDL_Surface* composeLook(const TextCover& text, Colour colour, double alpha, bool light, int d);
inline SDL_Surface* composeLook(SDL_Surface* block, Colour colour, double alpha, bool light,
                                int d) {
  return composeLook(textCover(block, d), colour, alpha, light, d);
}

}  // namespace eg
