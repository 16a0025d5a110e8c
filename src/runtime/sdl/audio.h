#pragma once
// Sound on desktop: every recipe is synthesised at start-up into samples in
// the device's own format, and mixed here on SDL's audio thread, 32 sounds at
// most at once. Without an audio device the game carries on in silence.
//
// The mixing is SDL's own (SDL_MixAudioFormat at full volume, one channel
// after another, over silence), done without a mixer library: those pull in
// a dozen decoders' libraries the game has no use for.
#include <SDL2/SDL_audio.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/assets.h"

namespace eg {

// The channels and their mixing, apart from any device.
class SoundMixer {
 public:
  static constexpr int kChannels = 32;
  using Clip = std::vector<std::uint8_t>;  // samples in the device's format

  // Starts `clip` (kept alive by the caller) on the first free channel; with
  // every channel busy, in place of the sound that started first (of those
  // that started in the same millisecond, the last channel's). `nowMs`: a
  // clock in milliseconds. Returns the channel.
  int play(const Clip& clip, std::uint32_t nowMs);
  // Holds the sounds playing where they are; a sound started meanwhile plays.
  void pause();
  void resume();
  void stopAll();
  // Writes the next `len` bytes of the mix in `format` over `silence`.
  void mix(std::uint8_t* stream, int len, SDL_AudioFormat format, std::uint8_t silence);
  int playing() const;

 private:
  struct Channel {
    const std::uint8_t* at = nullptr;
    int left = 0;  // bytes still to play
    bool paused = false;
    std::uint32_t startMs = 0;
  };
  std::array<Channel, kChannels> channels_{};
};

class SdlAudio {
 public:
  static constexpr int kChannels = SoundMixer::kChannels;

  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the device (initialising SDL's audio part if needed) and builds
  // every sound. Returns false, after logging why, when there is no device.
  bool open(const NamedTable<SoundInfo>& sounds);
  bool isOpen() const { return device_ != 0; }
  void play(std::string_view name);
  void pause(bool paused);

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  SoundMixer mixer_;
  std::unordered_map<std::string, SoundMixer::Clip> clips_;
  std::unordered_set<std::string> unknown_;  // names already logged
};

// `wav` (a WAV file in memory) in the format of `spec`, converted as SDL
// converts audio; empty with `error` saying why when it cannot be.
SoundMixer::Clip clipFor(const std::vector<std::uint8_t>& wav, const SDL_AudioSpec& spec,
                         std::string& error);

}  // namespace eg
