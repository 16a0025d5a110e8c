/*
 * Settles the save directory once, at construction: the configured one, else SDL's per-user path,
 * else the current directory. Web addresses go to SDL, and a failure there is only logged.
 */
#include "runtime/sdl/sdl_platform.h"

#include <SDL2/SDL.h>

namespace eg {

SdlPlatform::SdlPlatform(const SdlPlatformSettings& settings, SdlAudio& audio, AdPlaceholder& ads)
    : AdvertPlatform(ads), audio_(audio), system_(settings.systemName) {
  if (!settings.saveDir.empty()) {
    saveDir_ = settings.saveDir;
  } else if (char* pref = SDL_GetPrefPath("EightGrounds", "EightGrounds")) {
    saveDir_ = pref;
    // SDL allocated this string; saveDir_ already holds its own copy.
    SDL_free(pref);
  } else {
    SDL_Log("eightgrounds: no user data directory (%s); saving in the current directory",
            SDL_GetError());
    saveDir_ = ".";
  }
}

void SdlPlatform::openUrl(std::string_view url) {
  // Handed to the system as is; never through a shell.
  const std::string u(url);
  if (SDL_OpenURL(u.c_str()) != 0)
    SDL_Log("eightgrounds: cannot open %s: %s", u.c_str(), SDL_GetError());
}

}  // namespace eg
