#pragma once
// Turns a sound recipe (layers of simple voices) into samples, and evens out
// the levels of all the game's sounds so that none clips or drowns the others.
//
// A voice starts after its delay, rises linearly over its attack, then falls
// to silence over its decay along exp(-4u)(1-u), u going 0..1. Its pitch
// glides exponentially from startHz to endHz over attack + decay. Noise draws
// a new random value twice per period of its pitch (so 22050 Hz and up is
// white noise at 44.1 kHz; lower pitches give coarser, rumbling noise); the
// optional one-pole low-pass then shapes it.
#include <cstdint>
#include <vector>

#include "runtime/assets.h"

namespace eg::synth {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPeakLimit = 0.7079;     // -3 dBFS
inline constexpr double kTargetLoudness = 0.2;   // about -14 dBFS RMS
inline constexpr double kLoudnessWindow = 0.05;  // seconds

// Mono samples in [-1, 1]-ish (not normalised). Deterministic per recipe.
std::vector<float> render(const SoundInfo& sound, int rate = kSampleRate);

struct Levels {
  double peak = 0;      // largest absolute sample
  double loudness = 0;  // RMS of the loudest window of kLoudnessWindow seconds
};
Levels measure(const std::vector<float>& samples, int rate = kSampleRate);

// Scales to the target loudness, or less when that would put the peak above
// the limit. Silence stays silence.
void normalise(std::vector<float>& samples, int rate = kSampleRate,
               double targetLoudness = kTargetLoudness, double peakLimit = kPeakLimit);

// A complete mono 16-bit PCM WAV file in memory, for loading by a mixer.
std::vector<std::uint8_t> wavFile(const std::vector<float>& samples, int rate = kSampleRate);

}  // namespace eg::synth
