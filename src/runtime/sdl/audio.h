#pragma once
// Sound on desktop: every recipe is synthesised into a mixer chunk at
// start-up and played once per request. Without an audio device the game
// carries on in silence.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "runtime/assets.h"

struct Mix_Chunk;

namespace eg {

class SdlAudio {
 public:
  static constexpr int kChannels = 32;

  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the device (initialising SDL's audio part if needed) and builds
  // every sound. Returns false, after logging why, when there is no device.
  bool open(const NamedTable<SoundInfo>& sounds);
  bool isOpen() const { return open_; }
  void play(std::string_view name);
  void pause(bool paused);

 private:
  bool open_ = false;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::unordered_set<std::string> unknown_;  // names already logged
};

}  // namespace eg
