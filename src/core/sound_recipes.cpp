// The game's sounds, each built from a few synthesised voices (see
// runtime/window/synth.h for how a voice sounds). Levels here are only the
// balance inside one sound; the backend evens out loudness between sounds.
#include "core/sound_recipes.h"

namespace eg {
namespace {

using W = SoundVoice::Wave;
constexpr double kWhite = 22050;  // noise pitch that gives white noise

SoundVoice voice(W wave, double delay, double attack, double decay, double startHz, double endHz,
                 double level, double lowpass = 0) {
  return SoundVoice{wave, delay, attack, decay, startHz, endHz, level, lowpass};
}

// A struck hand bell: inharmonic partials, the high ones dying first, and a
// pair a couple of hertz apart for the slow shimmer of real bells.
SoundInfo bell() {
  const double f = 880;
  return {"sound_chuong",
          {voice(W::Noise, 0, 0.0005, 0.02, kWhite, kWhite, 0.3, 6000),
           voice(W::Sine, 0, 0.001, 2.2, f * 0.5, f * 0.5, 0.35),
           voice(W::Sine, 0, 0.001, 1.6, f, f, 0.6),
           voice(W::Sine, 0, 0.001, 1.6, f + 2.5, f + 2.5, 0.3),
           voice(W::Sine, 0, 0.001, 1.2, f * 1.2, f * 1.2, 0.4),
           voice(W::Sine, 0, 0.001, 1.0, f * 1.5, f * 1.5, 0.25),
           voice(W::Sine, 0, 0.001, 0.9, f * 2.0, f * 2.0, 0.45),
           voice(W::Sine, 0, 0.001, 0.5, f * 3.0, f * 3.0, 0.2),
           voice(W::Sine, 0, 0.001, 0.3, f * 4.2, f * 4.2, 0.15)}};
}

// A short, bright button tick with a little body under it.
SoundInfo click() {
  return {"sound_click",
          {voice(W::Square, 0, 0.0005, 0.025, 1800, 1400, 0.45),
           voice(W::Noise, 0, 0, 0.01, kWhite, kWhite, 0.5, 8000),
           voice(W::Sine, 0, 0.001, 0.04, 600, 300, 0.5)}};
}

// An animal's dying cry: a detuned, falling wail, a rasping breath, then the
// body hitting the ground.
SoundInfo die() {
  return {"sound_die",
          {voice(W::Saw, 0, 0.06, 0.75, 620, 230, 0.6, 2200),
           voice(W::Saw, 0, 0.06, 0.75, 628, 226, 0.4, 2200),
           voice(W::Square, 0, 0.06, 0.65, 310, 120, 0.25, 1200),
           voice(W::Noise, 0.12, 0.08, 0.5, kWhite, kWhite, 0.3, 1800),
           voice(W::Sine, 0.55, 0.002, 0.22, 120, 45, 0.7),
           voice(W::Noise, 0.55, 0.001, 0.08, 2000, 2000, 0.3, 700)}};
}

// Coins: the two-note chime of a pick-up plus metallic clinks.
SoundInfo gold() {
  return {"sound_gold",
          {voice(W::Square, 0, 0.001, 0.09, 988, 988, 0.3, 6000),
           voice(W::Square, 0.07, 0.001, 0.45, 1319, 1319, 0.3, 6000),
           voice(W::Sine, 0, 0.0005, 0.1, 5274, 5274, 0.12),
           voice(W::Sine, 0.07, 0.0005, 0.18, 4186, 4186, 0.15),
           voice(W::Sine, 0.16, 0.0005, 0.12, 3520, 3520, 0.2),
           voice(W::Noise, 0.16, 0, 0.015, kWhite, kWhite, 0.2, 9000)}};
}

// A low growl: saws a few hertz apart beat into a rough rumble, with a
// sub-octave and coarse noise for the rasp of the throat.
SoundInfo growl() {
  return {"sound_growl",
          {voice(W::Saw, 0, 0.15, 0.9, 95, 80, 0.6, 700),
           voice(W::Saw, 0, 0.15, 0.9, 102, 86, 0.5, 700),
           voice(W::Saw, 0, 0.2, 0.85, 47, 40, 0.4, 400),
           voice(W::Noise, 0, 0.1, 0.8, 600, 450, 0.5, 500)}};
}

// A gunshot: a sharp crack, the blast, a falling thump and a dull tail.
SoundInfo gun() {
  return {"sound_gun",
          {voice(W::Noise, 0, 0, 0.03, kWhite, kWhite, 0.6),
           voice(W::Noise, 0, 0.001, 0.35, kWhite, kWhite, 1.0, 4500),
           voice(W::Sine, 0, 0.001, 0.18, 160, 40, 0.9),
           voice(W::Noise, 0.02, 0.01, 0.6, kWhite, kWhite, 0.4, 900)}};
}

// A shot that finds nothing: a soft swish and a dull knock.
SoundInfo miss() {
  return {"sound_miss",
          {voice(W::Noise, 0, 0.02, 0.18, kWhite, kWhite, 0.5, 2500),
           voice(W::Triangle, 0, 0.001, 0.06, 420, 260, 0.5),
           voice(W::Square, 0, 0, 0.012, 1200, 900, 0.25)}};
}

// The dry double tick of a hammer falling on an empty chamber.
SoundInfo outOfAmmo() {
  return {"sound_outammo",
          {voice(W::Square, 0, 0, 0.012, 3200, 2600, 0.5),
           voice(W::Noise, 0, 0, 0.008, kWhite, kWhite, 0.5, 9000),
           voice(W::Triangle, 0, 0.0005, 0.03, 1500, 1500, 0.3),
           voice(W::Square, 0.045, 0, 0.01, 2400, 2400, 0.3),
           voice(W::Noise, 0.045, 0, 0.006, kWhite, kWhite, 0.3, 9000)}};
}

// Racking the action: a click, the slide, a heavy clack, a last click.
SoundInfo reload() {
  return {"sound_reload",
          {voice(W::Square, 0, 0, 0.015, 1800, 1200, 0.5),
           voice(W::Noise, 0, 0, 0.012, kWhite, kWhite, 0.5, 7000),
           voice(W::Noise, 0.03, 0.03, 0.12, kWhite, kWhite, 0.35, 3500),
           voice(W::Noise, 0.18, 0, 0.05, kWhite, kWhite, 0.8, 5000),
           voice(W::Square, 0.18, 0, 0.05, 700, 350, 0.35),
           voice(W::Sine, 0.18, 0.001, 0.08, 220, 120, 0.5),
           voice(W::Square, 0.27, 0, 0.012, 2200, 2200, 0.35),
           voice(W::Noise, 0.27, 0, 0.01, kWhite, kWhite, 0.3, 8000)}};
}

// Entering a hunting ground: a rising brass arpeggio ending on a held chord.
SoundInfo fanfare() {
  SoundInfo s{"sound_vaocup", {}};
  const double notes[] = {392.00, 523.25, 659.25};
  for (int i = 0; i < 3; ++i) {
    const double at = 0.11 * i;
    s.voices.push_back(voice(W::Saw, at, 0.01, 0.2, notes[i], notes[i], 0.5, 2500));
    s.voices.push_back(voice(W::Square, at, 0.01, 0.2, notes[i], notes[i], 0.2, 1800));
  }
  const double end = 0.33;
  for (double hz : {523.25, 659.25, 783.99})
    s.voices.push_back(voice(W::Saw, end, 0.02, 0.85, hz, hz, hz > 700 ? 0.5 : 0.3, 3000));
  s.voices.push_back(voice(W::Square, end, 0.02, 0.8, 261.63, 261.63, 0.2, 1200));
  s.voices.push_back(voice(W::Triangle, end, 0.02, 0.6, 1567.98, 1567.98, 0.15));
  s.voices.push_back(voice(W::Noise, end, 0, 0.1, kWhite, kWhite, 0.2, 6000));
  return s;
}

}  // namespace

void registerSounds(Registry& reg) {
  for (SoundInfo s :
       {bell(), click(), die(), gold(), growl(), gun(), miss(), outOfAmmo(), reload(), fanfare()})
    reg.sound(std::move(s));
}

}  // namespace eg
