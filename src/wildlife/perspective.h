#pragma once
// Perspective of the hunting fields: the lower a thing stands in the view, the
// nearer it is, so the larger and the more in front it is drawn.
#include "runtime/instance.h"
#include "runtime/world.h"

namespace eg {

inline constexpr double kNearFactor = 0.003;  // most field kinds
inline constexpr double kFarFactor = 0.002;   // kind-1 creatures, angel, heart, coin, bolt

enum class PerspectiveForm {
  Plain,   // above the view's top edge: keep the last scale and depth
  Hiding,  // above the view's top edge: shrink to nothing, behind everything
};

// Applies the rule once, from the instance's step. Returns ky, the height of
// the instance below the view's top edge.
inline double applyPerspective(Instance& inst, double factor, PerspectiveForm form) {
  const double ky = inst.y - inst.world().viewY;
  if (ky > 0) {
    inst.xscale = inst.yscale = ky * factor;
    inst.depth = 5000 - ky;
  } else if (form == PerspectiveForm::Hiding) {
    inst.xscale = inst.yscale = 0.001;
    inst.depth = 15000;
  }
  return ky;
}

}  // namespace eg
