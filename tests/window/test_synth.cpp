// Sound synthesis and the levelling that keeps the game's sounds balanced.
#include <gtest/gtest.h>

#include <cmath>

#include "core/sound_recipes.h"
#include "runtime/window/synth.h"

namespace eg {
namespace {

using W = SoundVoice::Wave;

SoundInfo oneVoice(SoundVoice v, std::string name = "test") { return {std::move(name), {v}}; }

SoundVoice tone(double hz, double level = 1) {
  SoundVoice v;
  v.wave = W::Sine;
  v.attack = 0.01;
  v.decay = 1.0;
  v.startHz = v.endHz = hz;
  v.level = level;
  return v;
}

int upwardCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from + 1; i < to; ++i) n += s[i - 1] < 0 && s[i] >= 0;
  return n;
}

TEST(Synth, VoiceLengthDelayAndPitch) {
  SoundVoice v = tone(441);
  v.delay = 0.5;
  const std::vector<float> s = synth::render(oneVoice(v));
  const std::size_t start = synth::kSampleRate / 2;
  EXPECT_EQ(s.size(), start + static_cast<std::size_t>(std::ceil(1.01 * synth::kSampleRate)));
  for (std::size_t i = 0; i < start; ++i) ASSERT_EQ(s[i], 0.0f) << "sound before its delay";
  // 441 Hz: 441 cycles in the first second after the delay, give or take one.
  EXPECT_NEAR(upwardCrossings(s, start, start + synth::kSampleRate), 441, 1);
}

TEST(Synth, PitchGlidesFromStartToEnd) {
  SoundVoice v = tone(200);
  v.endHz = 800;
  v.attack = 0;
  v.decay = 2;
  v.level = 1;
  const std::vector<float> s = synth::render(oneVoice(v));
  const std::size_t tenth = synth::kSampleRate / 10;
  // Exponential glide: 200 Hz at the start, 400 at the middle, near 800 at the end.
  EXPECT_NEAR(upwardCrossings(s, 0, tenth) * 10, 207, 15);
  EXPECT_NEAR(upwardCrossings(s, s.size() / 2 - tenth / 2, s.size() / 2 + tenth / 2) * 10, 400, 15);
  EXPECT_NEAR(upwardCrossings(s, s.size() - tenth, s.size()) * 10, 773, 20);
}

TEST(Synth, NoiseIsRepeatableAndDiffersBetweenSounds) {
  SoundVoice v;
  v.wave = W::Noise;
  v.startHz = v.endHz = 22050;
  v.decay = 0.1;
  const auto a = synth::render(oneVoice(v, "a"));
  EXPECT_EQ(a, synth::render(oneVoice(v, "a")));
  EXPECT_NE(a, synth::render(oneVoice(v, "b")));
}

TEST(Synth, NormaliseEvensLoudnessAndKeepsThePeakUnderTheLimit) {
  // A quiet and a loud tone end equally loud; a loud click is held by the peak limit.
  SoundVoice click;
  click.wave = W::Square;
  click.attack = 0;
  click.decay = 0.004;
  click.startHz = click.endHz = 2000;
  click.level = 5;
  for (const SoundInfo& sound :
       {oneVoice(tone(300, 0.02)), oneVoice(tone(300, 4)), oneVoice(click)}) {
    std::vector<float> s = synth::render(sound);
    synth::normalise(s);
    const synth::Levels lv = synth::measure(s);
    EXPECT_LE(lv.peak, synth::kPeakLimit + 1e-6);
    // Either at the target loudness or as loud as the peak limit allows.
    const bool atTarget = std::fabs(lv.loudness - synth::kTargetLoudness) < 1e-3;
    const bool atLimit = std::fabs(lv.peak - synth::kPeakLimit) < 1e-4;
    EXPECT_TRUE(atTarget || atLimit) << "loudness " << lv.loudness << " peak " << lv.peak;
  }
}

TEST(Synth, SilenceStaysSilent) {
  std::vector<float> empty = synth::render(SoundInfo{"none", {}});
  synth::normalise(empty);
  EXPECT_TRUE(empty.empty());
  std::vector<float> mute = synth::render(oneVoice(tone(300, 0)));
  synth::normalise(mute);
  for (float x : mute) ASSERT_EQ(x, 0.0f);
}

TEST(Synth, WavFileHeaderAndClampedSamples) {
  const std::vector<std::uint8_t> f = synth::wavFile({0.0f, 2.0f, -2.0f, 0.5f});
  ASSERT_EQ(f.size(), 44u + 8u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
  const auto u32 = [&](std::size_t at) {
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
  };
  EXPECT_EQ(u32(4), 36u + 8u);
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(40), 8u);
  const auto sample = [&](int i) {
    return static_cast<std::int16_t>(f[44 + 2 * i] | f[45 + 2 * i] << 8);
  };
  EXPECT_EQ(sample(0), 0);
  EXPECT_EQ(sample(1), 32767);
  EXPECT_EQ(sample(2), -32767);
  EXPECT_EQ(sample(3), 16384);
}

TEST(SoundRecipes, EveryGameSoundIsAudibleAndLevelled) {
  Registry reg;
  registerSounds(reg);
  for (const char* name :
       {"sound_chuong", "sound_click", "sound_die", "sound_gold", "sound_growl", "sound_gun",
        "sound_miss", "sound_outammo", "sound_reload", "sound_vaocup"}) {
    SCOPED_TRACE(name);
    const int id = reg.sounds().find(name);
    ASSERT_GE(id, 0);
    std::vector<float> s = synth::render(reg.sounds()[id]);
    ASSERT_FALSE(s.empty());
    EXPECT_LT(s.size(), static_cast<std::size_t>(3 * synth::kSampleRate));  // a sound, not a tune
    synth::normalise(s);
    const synth::Levels lv = synth::measure(s);
    EXPECT_LE(lv.peak, synth::kPeakLimit + 1e-6);
    // None is so spiky that levelling leaves it faint beside the others.
    EXPECT_GE(lv.loudness, synth::kTargetLoudness / 4);
  }
}

}  // namespace
}  // namespace eg
