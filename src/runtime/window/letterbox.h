#pragma once
// Maps the fixed 1136 x 640 layout onto a window of any size: the largest
// uniform scale that fits, centred, with black bars on the two spare sides.
#include "runtime/geometry.h"

namespace eg {

struct Letterbox {
  double scale = 1;                 // window pixels per layout unit
  double offsetX = 0, offsetY = 0;  // pixel position of the layout's top-left corner
  int pixelWidth = static_cast<int>(kScreenWidth), pixelHeight = static_cast<int>(kScreenHeight);

  // The fit for an output of w x h pixels. Offsets are whole pixels so that
  // text rendered at the real scale stays crisp.
  static Letterbox fit(int w, int h);

  double toLayoutX(double px) const { return (px - offsetX) / scale; }
  double toLayoutY(double py) const { return (py - offsetY) / scale; }
  double toPixelX(double lx) const { return offsetX + lx * scale; }
  double toPixelY(double ly) const { return offsetY + ly * scale; }
  // The layout area in pixels (the part of the window that is not bars).
  double viewportWidth() const { return kScreenWidth * scale; }
  double viewportHeight() const { return kScreenHeight * scale; }
};

}  // namespace eg
