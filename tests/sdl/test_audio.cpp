// The desktop's sound mixing: channels mixed one after another over silence
// with SDL's own saturating sum, the oldest sound making way when all 32 are
// busy, pausing holding sounds where they are; and sounds converted to the
// device's format.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/sdl/audio.h"
#include "runtime/window/synth.h"

namespace eg {
namespace {

SoundMixer::Clip clipOf(const std::vector<std::int16_t>& samples) {
  SoundMixer::Clip c(samples.size() * 2);
  std::memcpy(c.data(), samples.data(), c.size());
  return c;
}

std::vector<std::int16_t> mixed(SoundMixer& m, int samples) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(samples), 12345);
  m.mix(reinterpret_cast<std::uint8_t*>(out.data()), samples * 2, AUDIO_S16SYS, 0);
  return out;
}

TEST(SoundMixerTest, MixesOverSilenceSaturatingAndCarriesOnInTheNextBuffer) {
  const SoundMixer::Clip a = clipOf({30000, -30000, 100, 7, 1});
  const SoundMixer::Clip b = clipOf({10000, -10000, 5});
  SoundMixer m;
  EXPECT_EQ(mixed(m, 2), (std::vector<std::int16_t>{0, 0}));  // nothing playing: silence
  m.play(a, 10);
  m.play(b, 11);
  EXPECT_EQ(m.playing(), 2);
  EXPECT_EQ(mixed(m, 2), (std::vector<std::int16_t>{32767, -32768}));
  // The rest of each, then silence past their ends.
  EXPECT_EQ(mixed(m, 4), (std::vector<std::int16_t>{105, 7, 1, 0}));
  EXPECT_EQ(m.playing(), 0);
}

TEST(SoundMixerTest, PausingHoldsTheSoundsPlayingButNotOnesStartedMeanwhile) {
  const SoundMixer::Clip a = clipOf({1, 2, 3, 4});
  const SoundMixer::Clip b = clipOf({100, 200});
  SoundMixer m;
  m.play(a, 0);
  EXPECT_EQ(mixed(m, 1), (std::vector<std::int16_t>{1}));
  m.pause();
  EXPECT_EQ(mixed(m, 2), (std::vector<std::int16_t>{0, 0}));
  m.play(b, 5);
  EXPECT_EQ(mixed(m, 1), (std::vector<std::int16_t>{100}));
  m.resume();
  EXPECT_EQ(mixed(m, 4), (std::vector<std::int16_t>{202, 3, 4, 0}));
}

TEST(SoundMixerTest, WithEveryChannelBusyTheOldestSoundMakesWay) {
  const SoundMixer::Clip quiet = clipOf(std::vector<std::int16_t>(8, 1));
  const SoundMixer::Clip loud = clipOf(std::vector<std::int16_t>(8, 1000));
  SoundMixer m;
  // Channel i starts at 100 + i ms, but channels 3 and 9 started first, at
  // the same millisecond: the later channel of the two goes first.
  for (int i = 0; i < SoundMixer::kChannels; ++i)
    m.play(quiet, i == 3 || i == 9 ? 50u : 100u + static_cast<std::uint32_t>(i));
  EXPECT_EQ(m.playing(), SoundMixer::kChannels);
  EXPECT_EQ(m.play(loud, 500), 9);
  EXPECT_EQ(m.playing(), SoundMixer::kChannels);
  EXPECT_EQ(mixed(m, 1), (std::vector<std::int16_t>{31 + 1000}));
  EXPECT_EQ(m.play(loud, 501), 3);  // then the other, not the newer ones
  EXPECT_EQ(m.play(loud, 502), 0);  // then the one started at 100 ms
  EXPECT_EQ(mixed(m, 1), (std::vector<std::int16_t>{29 + 3000}));
  // A channel whose sound ended is free again, whatever its age.
  m.stopAll();
  EXPECT_EQ(m.play(quiet, 503), 0);
  EXPECT_EQ(m.play(quiet, 504), 1);
}

TEST(SoundMixerTest, SoundsAreConvertedToTheDevicesFormat) {
  const std::vector<float> samples{0.f, 0.5f, -0.5f, 0.25f, 1.f};
  const std::vector<std::uint8_t> wav = synth::wavFile(samples);
  std::string error;
  SDL_AudioSpec mono{};
  mono.freq = synth::kSampleRate;
  mono.format = AUDIO_S16SYS;
  mono.channels = 1;
  // The device's own format: the WAV's samples as they are.
  const SoundMixer::Clip same = clipFor(wav, mono, error);
  ASSERT_EQ(same.size(), samples.size() * 2) << error;
  EXPECT_TRUE(std::equal(same.begin(), same.end(), wav.end() - static_cast<long>(same.size())));
  // Stereo: the same sample on both sides, whole frames only.
  SDL_AudioSpec stereo = mono;
  stereo.channels = 2;
  const SoundMixer::Clip both = clipFor(wav, stereo, error);
  ASSERT_EQ(both.size(), same.size() * 2) << error;
  for (std::size_t i = 0; i + 4 <= both.size(); i += 4)
    EXPECT_EQ(std::memcmp(&both[i], &both[i + 2], 2), 0) << i;
  // Another rate: whole frames, about the length the rate asks.
  SDL_AudioSpec fast = stereo;
  fast.freq = 48000;
  const SoundMixer::Clip resampled = clipFor(std::vector<std::uint8_t>(wav), fast, error);
  EXPECT_EQ(resampled.size() % 4, 0u);
  EXPECT_FALSE(resampled.empty()) << error;
  // Not a WAV file: refused with the reason.
  error.clear();
  EXPECT_TRUE(clipFor({'n', 'o', 'p', 'e'}, mono, error).empty());
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace eg
