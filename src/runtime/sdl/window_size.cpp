// Kept apart: Xlib's header defines macros (None, Bool, Status) that clash
// with ordinary names elsewhere.
#include "runtime/sdl/window_size.h"

#include <SDL2/SDL_syswm.h>

#if EG_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace eg {

PixelSize windowSystemSize(SDL_Window* window) {
#if EG_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    XWindowAttributes a;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) != 0)
      return {a.width, a.height};
  }
#else
  (void)window;
#endif
  return {};
}

}  // namespace eg
