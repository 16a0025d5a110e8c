/*
 * Computes the centred fit, treating sizes below 1 as 1 so the scale stays positive.
 */
#include "runtime/window/letterbox.h"

#include <algorithm>
#include <cmath>

namespace eg {

Letterbox Letterbox::fit(int w, int h) {
  Letterbox b;
  b.pixelWidth = std::max(w, 1);
  b.pixelHeight = std::max(h, 1);
  b.scale = std::min(b.pixelWidth / kScreenWidth, b.pixelHeight / kScreenHeight);
  // Needs scale set first. For 1920 x 1080, scale is 1.6875, the viewport 1917 wide and offsetX 2.
  b.offsetX = std::floor((b.pixelWidth - b.viewportWidth()) / 2 + 0.5);
  b.offsetY = std::floor((b.pixelHeight - b.viewportHeight()) / 2 + 0.5);
  return b;
}

}  // namespace eg
