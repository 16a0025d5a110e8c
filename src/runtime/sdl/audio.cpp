/*
 * Turns each named sound recipe into bytes in the opened device's format, then mixes the sounds
 * playing whenever SDL asks for more. Opening the device comes first, because its real rate and
 * channel count decide how the clips are converted. Playing a name points a mixer channel into its
 * stored clip without copying, so the clips must outlive the sounds. The channels are shared by
 * the caller's thread and SDL's callback, and the device lock keeps the two apart.
 */
#include "runtime/sdl/audio.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "runtime/window/synth.h"

namespace eg {

// A paused channel still has bytes left, so it counts as busy here and can be replaced like the
// others.
int SoundMixer::play(const Clip& clip, std::uint32_t nowMs) {
  int which = -1;
  for (int i = 0; i < kChannels && which < 0; ++i)
    if (channels_[i].left <= 0) which = i;
  if (which < 0) {
    std::uint32_t oldest = nowMs;
    // The <= lets a later channel win a tie: starts of 50, 20 and 20 at time 90 pick channel 0,
    // then 1, then 2.
    for (int i = 0; i < kChannels; ++i)
      if (channels_[i].startMs <= oldest) oldest = channels_[i].startMs, which = i;
  }
  // Reached when every channel's start lies after nowMs, as when the clock has wrapped; the clip
  // is then not played.
  if (which < 0) return -1;
  Channel& c = channels_[which];
  c.at = clip.data();
  c.left = static_cast<int>(clip.size());
  c.paused = false;
  c.startMs = nowMs;
  return which;
}

void SoundMixer::pause() {
  for (Channel& c : channels_)
    if (c.left > 0) c.paused = true;
}

void SoundMixer::resume() {
  for (Channel& c : channels_) c.paused = false;
}

void SoundMixer::stopAll() {
  // The old pointers stay behind, but mix() reads none whose count is zero.
  for (Channel& c : channels_) c.left = 0;
}

int SoundMixer::playing() const {
  return static_cast<int>(std::count_if(channels_.begin(), channels_.end(),
                                        [](const Channel& c) { return c.left > 0; }));
}

void SoundMixer::mix(std::uint8_t* stream, int len, SDL_AudioFormat format, std::uint8_t silence) {
  // The mixing below adds to what the buffer holds, so it has to start as silence.
  SDL_memset(stream, silence, static_cast<std::size_t>(len));
  for (Channel& c : channels_) {
    if (c.paused || c.left <= 0) continue;
    // With 3000 bytes left and len 2048, this call mixes 2048 and the next 952; the rest of that
    // buffer keeps the other sounds or silence.
    const int n = std::min(c.left, len);
    SDL_MixAudioFormat(stream, c.at, format, static_cast<Uint32>(n), SDL_MIX_MAXVOLUME);
    c.at += n;
    c.left -= n;
  }
}

SoundMixer::Clip clipFor(const std::vector<std::uint8_t>& wav, const SDL_AudioSpec& spec,
                         std::string& error) {
  SDL_AudioSpec from{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // The 1 has SDL close the memory stream itself, on failure too. The samples in buf are SDL's, so
  // each later way out frees them.
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1, &from, &buf,
                      &len)) {
    error = SDL_GetError();
    return {};
  }
  SoundMixer::Clip clip;
  if (from.format == spec.format && from.channels == spec.channels && from.freq == spec.freq) {
    clip.assign(buf, buf + len);
  } else {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, from.format, from.channels, from.freq, spec.format, spec.channels,
                          spec.freq) < 0) {
      error = SDL_GetError();
      SDL_FreeWAV(buf);
      return {};
    }
    const int frame = SDL_AUDIO_BITSIZE(from.format) / 8 * from.channels;
    cvt.len = static_cast<int>(len) & ~(frame - 1);
    // SDL converts in place and may need len_mult times the input on the way, so the buffer is
    // sized for that peak.
    std::vector<std::uint8_t> work(static_cast<std::size_t>(cvt.len) * cvt.len_mult);
    std::copy_n(buf, cvt.len, work.begin());
    cvt.buf = work.data();
    if (SDL_ConvertAudio(&cvt) < 0) {
      error = SDL_GetError();
      SDL_FreeWAV(buf);
      return {};
    }
    // Only what the conversion wrote is kept, not its working room.
    clip.assign(work.begin(), work.begin() + cvt.len_cvt);
  }
  SDL_FreeWAV(buf);
  // Whole frames only: a channel never stops between a frame's bytes.
  const std::size_t frame = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) *
                            static_cast<std::size_t>(spec.channels);
  // With 16-bit stereo a frame is 4 bytes, so 1002 bytes become 1000.
  clip.resize(clip.size() - clip.size() % frame);
  if (clip.empty()) error = "no samples";
  return clip;
}

SdlAudio::~SdlAudio() {
  // Closing ends the callbacks before the mixer and clips they read are destroyed.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int len) {
  auto& a = *static_cast<SdlAudio*>(self);
  a.mixer_.mix(stream, len, a.spec_.format, a.spec_.silence);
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
  SDL_AudioSpec want{};
  want.freq = synth::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudio::fill;
  want.userdata = this;
  // Rate and channel count may differ from those wanted, and spec_ receives the real ones; the
  // sample format may not, so SDL converts it if the hardware needs another.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    SDL_Log("eightgrounds: cannot open the audio device (%s); playing without sound",
            SDL_GetError());
    return false;
  }
  for (const SoundInfo& info : sounds.all()) {
    std::vector<float> samples = synth::render(info);
    synth::normalise(samples);
    std::string error;
    // Converted to whatever format the device gave us.
    SoundMixer::Clip clip = clipFor(synth::wavFile(samples), spec_, error);
    if (clip.empty()) {
      SDL_Log("eightgrounds: cannot build sound %s (%s)", info.name.c_str(), error.c_str());
      continue;
    }
    clips_[info.name] = std::move(clip);
  }
  // A device opens paused, so the clips above were built without the lock, before any callback
  // could run.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::play(std::string_view name) {
  if (device_ == 0) return;
  const auto it = clips_.find(std::string(name));
  if (it == clips_.end()) {
    if (unknown_.emplace(name).second)
      SDL_Log("eightgrounds: no sound named %.*s", static_cast<int>(name.size()), name.data());
    return;
  }
  // SDL holds this lock during the callback, so mix() never sees a half-set channel.
  SDL_LockAudioDevice(device_);
  mixer_.play(it->second, SDL_GetTicks());
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::pause(bool paused) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  if (paused)
    mixer_.pause();
  else
    mixer_.resume();
  SDL_UnlockAudioDevice(device_);
}

}  // namespace eg
