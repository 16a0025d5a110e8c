#include "runtime/sdl/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "runtime/window/synth.h"

namespace eg {

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
}

bool SdlAudio::open(const NamedTable<SoundInfo>& sounds) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SDL_Log("eightgrounds: no audio (%s); playing without sound", SDL_GetError());
    return false;
  }
  // Every sound is mono: mixed in mono, each is held at half the size it
  // would take as stereo (SDL spreads the mix over the speakers). Mixed 1024
  // samples at a time (23 ms): half the wake-ups of 512, which an idle menu
  // notices, and still well within what a tap's sound may lag.
  if (Mix_OpenAudio(synth::kSampleRate, AUDIO_S16SYS, 1, 1024) != 0) {
    SDL_Log("eightgrounds: cannot open the audio device (%s); playing without sound",
            Mix_GetError());
    return false;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  for (const SoundInfo& info : sounds.all()) {
    std::vector<float> samples = synth::render(info);
    synth::normalise(samples);
    const std::vector<std::uint8_t> wav = synth::wavFile(samples);
    // The mixer converts the WAV to whatever format the device gave us.
    Mix_Chunk* chunk =
        Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) {
      SDL_Log("eightgrounds: cannot build sound %s (%s)", info.name.c_str(), Mix_GetError());
      continue;
    }
    chunks_[info.name] = chunk;
  }
  return true;
}

void SdlAudio::play(std::string_view name) {
  if (!open_) return;
  const auto it = chunks_.find(std::string(name));
  if (it == chunks_.end()) {
    if (unknown_.emplace(name).second)
      SDL_Log("eightgrounds: no sound named %.*s", static_cast<int>(name.size()), name.data());
    return;
  }
  if (Mix_PlayChannel(-1, it->second, 0) < 0) {
    // Every channel busy: the oldest sound makes way.
    const int oldest = Mix_GroupOldest(-1);
    if (oldest >= 0) {
      Mix_HaltChannel(oldest);
      Mix_PlayChannel(oldest, it->second, 0);
    }
  }
}

void SdlAudio::pause(bool paused) {
  if (!open_) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

}  // namespace eg
