#pragma once
// Where a scaled, possibly mirrored picture lands: the destination box and
// the point inside it that stays on the anchor (the pivot of rotation).
// A negative scale mirrors the picture about its origin, as the game expects.
#include <cmath>

namespace eg {

struct Placement {
  double x = 0, y = 0, w = 0, h = 0;  // destination box
  double pivotX = 0, pivotY = 0;      // relative to the box's top-left
  bool flipX = false, flipY = false;
};

// (ax, ay): where the origin goes; w x h: the unscaled size; (ox, oy): the
// origin inside the unscaled picture. All in the same units.
inline Placement place(double ax, double ay, double w, double h, double ox, double oy,
                       double xscale, double yscale) {
  Placement p;
  const double sx = std::fabs(xscale), sy = std::fabs(yscale);
  p.flipX = xscale < 0;
  p.flipY = yscale < 0;
  p.w = w * sx;
  p.h = h * sy;
  p.pivotX = (p.flipX ? w - ox : ox) * sx;
  p.pivotY = (p.flipY ? h - oy : oy) * sy;
  p.x = ax - p.pivotX;
  p.y = ay - p.pivotY;
  return p;
}

}  // namespace eg
