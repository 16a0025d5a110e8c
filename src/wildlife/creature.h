#pragma once
// What every creature of the field shares: its own health, which shots, blasts
// and burning grass lower and only the creature itself tests.
#include <cmath>

#include "core/game.h"
#include "runtime/canvas.h"

namespace eg {

class Creature : public GameObject {
 public:
  double hp = 20;
  // The boss target: a weapon-1 hit lowers the game state's boss_hp instead.
  virtual bool bossTarget() const { return false; }
  void fields(FieldVisitor& v) override { v.field("hp", hp); }
  // Drawn with its own animation phase and a small lift of its own, both from
  // its id, so that a herd does not move in lock step, and in its war picture
  // on a battlefield (drawing only).
  void onDraw(Canvas& canvas) override {
    if (sprite < 0) return;
    const std::uint64_t h = id() * 0x9E3779B97F4A7C15ull;
    const int shown = game().shownSprite(world().registry(), sprite);
    const int frames = world().registry().sprites()[shown].frames;
    const int sub =
        static_cast<int>(std::floor(imageIndex)) +
        static_cast<int>((h >> 32) % static_cast<std::uint64_t>(frames > 0 ? frames : 1));
    const double lift = static_cast<double>((h >> 16) % 9) - 4;
    canvas.sprite(shown, frames > 0 ? sub % frames : 0, x, y + lift * yscale, xscale, yscale, angle,
                  tint, alpha);
  }
};

}  // namespace eg
