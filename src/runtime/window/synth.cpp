/*
 * Synthesises sounds by mixing voices into one buffer, then measures, levels or packs the result.
 * render grows the buffer as voices need it and adds each voice on top of the earlier ones, so the
 * sum may pass 1 until normalise scales it. Noise is seeded from the sound's name and the voice's
 * index, which makes the output repeatable.
 */
#include "runtime/window/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/detmath.h"

namespace eg::synth {
namespace {

// Small deterministic generator for noise voices.
struct XorShift {
  // Must not be 0: the shifts and xors would then give 0 for ever.
  std::uint32_t s;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

// FNV-1a over the name, then the voice index, so that two noise voices of one sound differ. A hash
// of 0 becomes 1 to keep XorShift running.
std::uint32_t hashName(const std::string& name, std::size_t voice) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  h = (h ^ static_cast<std::uint32_t>(voice)) * 16777619u;
  return h == 0 ? 1 : h;
}

void renderVoice(const SoundVoice& v, std::uint32_t seed, int rate, std::vector<float>& out) {
  const double attack = std::max(v.attack, 0.0), decay = std::max(v.decay, 0.0);
  const double length = attack + decay;
  const auto start = static_cast<std::size_t>(std::lround(std::max(v.delay, 0.0) * rate));
  const auto count = static_cast<std::size_t>(std::ceil(length * rate));
  // An empty voice adds nothing, and leaving here also keeps t / length below from dividing by
  // zero.
  if (count == 0) return;
  if (out.size() < start + count) out.resize(start + count, 0.0f);

  const bool sweep = v.startHz > 0 && v.endHz > 0 && v.startHz != v.endHz;
  // A coefficient of 1 makes filtered equal s, so a voice without a low-pass goes through
  // unchanged.
  const double lpA = v.lowpass > 0 ? 1 - dm::exp(-2 * std::numbers::pi * v.lowpass / rate) : 1;
  XorShift rng{seed};
  double phase = 0, held = rng.next(), filtered = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    double env;
    if (t < attack) {
      env = t / attack;
    } else {
      // Halfway through the decay u is 0.5 and env is exp(-2) * 0.5, about 0.07. The 1 - u factor
      // brings the end to exactly 0, which the exponential alone would not reach.
      const double u = decay > 0 ? std::min((t - attack) / decay, 1.0) : 1.0;
      env = dm::exp(-4 * u) * (1 - u);
    }
    // Equal times give equal pitch ratios: from 400 to 100 Hz, the midpoint is 200 Hz, not 250.
    const double hz =
        sweep ? v.startHz * dm::pow(v.endHz / v.startHz, t / length) : std::max(v.startHz, 0.0);
    double s = 0;
    switch (v.wave) {
      case SoundVoice::Wave::Sine:
        s = dm::sin(2 * std::numbers::pi * phase);
        break;
      case SoundVoice::Wave::Square:
        s = phase < 0.5 ? 1 : -1;
        break;
      case SoundVoice::Wave::Saw:
        s = 2 * phase - 1;
        break;
      case SoundVoice::Wave::Triangle:
        s = 4 * std::fabs(phase - 0.5) - 1;
        break;
      case SoundVoice::Wave::Noise:
        s = held;
        break;
    }
    if (v.wave == SoundVoice::Wave::Noise) {
      // Twice per period, at most once per sample.
      phase += 2 * hz / rate;
      // At 11025 Hz and a rate of 44100 the phase grows by 0.5, so each value is held for two
      // samples.
      if (phase >= 1) {
        phase -= std::floor(phase);
        held = rng.next();
      }
    } else {
      phase += hz / rate;
      phase -= std::floor(phase);
    }
    filtered += lpA * (s - filtered);
    out[start + i] += static_cast<float>(v.level * env * filtered);
  }
}

}  // namespace

std::vector<float> render(const SoundInfo& sound, int rate) {
  std::vector<float> out;
  for (std::size_t i = 0; i < sound.voices.size(); ++i)
    renderVoice(sound.voices[i], hashName(sound.name, i), rate, out);
  return out;
}

Levels measure(const std::vector<float>& samples, int rate) {
  Levels lv;
  const auto window = std::max<std::size_t>(1, static_cast<std::size_t>(kLoudnessWindow * rate));
  double sum = 0, best = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double s = samples[i];
    lv.peak = std::max(lv.peak, std::fabs(s));
    sum += s * s;
    // Drops the square that leaves the window, so sum covers at most window samples and the scan
    // stays linear.
    if (i >= window) sum -= static_cast<double>(samples[i - window]) * samples[i - window];
    best = std::max(best, sum);
  }
  // A sound shorter than the window counts the window's silent remainder.
  lv.loudness = std::sqrt(std::max(best, 0.0) / static_cast<double>(window));
  return lv;
}

void normalise(std::vector<float>& samples, int rate, double targetLoudness, double peakLimit) {
  const Levels lv = measure(samples, rate);
  // Silence has no level to scale from, and both divisions below would be by zero.
  if (lv.peak <= 0 || lv.loudness <= 0) return;
  // With loudness 0.1 and peak 0.5 the defaults allow gains of 2 and 1.4158; the smaller wins and
  // the peak lands on 0.7079.
  const double gain = std::min(targetLoudness / lv.loudness, peakLimit / lv.peak);
  for (float& s : samples) s = static_cast<float>(s * gain);
}

std::vector<std::uint8_t> wavFile(const std::vector<float>& samples, int rate) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> f(44 + dataBytes);
  std::size_t at = 0;
  // Writes the low byte first, as WAV requires. put and tag both advance at, so the order of the
  // calls is the file's layout.
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f[at++] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  const auto tag = [&](const char(&s)[5]) {
    for (int i = 0; i < 4; ++i) f[at++] = static_cast<std::uint8_t>(s[i]);
  };
  const auto r = static_cast<std::uint32_t>(rate);
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8.
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);     // format block size
  put(1, 2);      // PCM
  put(1, 2);      // mono
  put(r, 4);      // frames per second
  put(r * 2, 4);  // bytes per second
  put(2, 2);      // bytes per frame
  put(16, 2);     // bits per sample
  tag("data");
  put(dataBytes, 4);
  for (float s : samples) {
    // Clamping comes before the conversion because 1.5 * 32767 does not fit in 16 bits and would
    // wrap to a negative sample.
    const double c = std::clamp(static_cast<double>(s), -1.0, 1.0);
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767))), 2);
  }
  return f;
}

}  // namespace eg::synth
