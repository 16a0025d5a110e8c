#pragma once
// What the window system itself says of a window, apart from SDL's own idea.
#include <SDL2/SDL.h>

#include "runtime/window/full_screen.h"

namespace eg {

// The window's real size in pixels as the window system reports it, or an
// unknown size where there is no such report (not X11).
PixelSize windowSystemSize(SDL_Window* window);

}  // namespace eg
