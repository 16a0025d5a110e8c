#pragma once
// A button of the menus and the store that grows a little while it is held
// down: drawing only, its hit box and what it does stay as they are.
#include <cmath>

#include "core/game.h"
#include "runtime/canvas.h"

namespace eg {

class PressableButton : public GameObject {
 public:
  static constexpr double kGrowth = 1.08;
  void onPressOn() override { held_ = true; }
  void onRelease() override { held_ = false; }
  void onDraw(Canvas& canvas) override { drawButton(canvas); }

 protected:
  bool held() const { return held_ && world().pointerDown(); }
  void drawButton(Canvas& canvas) const {
    if (sprite < 0) return;
    const double g = held() ? kGrowth : 1;
    canvas.sprite(sprite, static_cast<int>(std::floor(imageIndex)), x, y, xscale * g, yscale * g,
                  angle, tint, alpha);
  }

 private:
  bool held_ = false;
};

}  // namespace eg
