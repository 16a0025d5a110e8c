/*
 * Draws the shared gold counter and turns a drag into view movement: the press stores a room
 * point, and each step moves the view to bring that point back under the pointer.
 */
#include "core/widgets.h"

#include <algorithm>

#include "runtime/whole_number.h"

namespace eg {

void drawGoldCounter(Canvas& canvas, const Registry& reg, double gold) {
  canvas.sprite(reg.sprites().find("spr_khung"), 0, 0, 0);
  canvas.sprite(reg.sprites().find("spr_goldshow"), 0, 0, 0);
  canvas.setFont(reg.fonts().find("font0"));
  canvas.setColour(kYellow);
  canvas.setAlign(HAlign::Left, VAlign::Top);
  canvas.text(100, 10, wholeNumber(gold));
}

void Pan::onPress() {
  dragging = 1;
  dragX = world().pointerX();
  dragY = world().pointerY();
}

void Pan::onStep() {
  if (dragging < 0.5) return;
  World& w = world();
  // A press at room x 700 with the finger now at screen x 300 puts the view at 400.
  double vx = dragX - w.pointerScreenX();
  double vy = dragY - w.pointerScreenY();
  // The lower limit is applied last, so a room smaller than the view gives 0, not a negative
  // position.
  vx = std::max(std::min(vx, w.room().width - World::kViewWidth), 0.0);
  vy = std::max(std::min(vy, w.room().height - World::kViewHeight), 0.0);
  w.viewX = vx;
  w.viewY = vy;
}

}  // namespace eg
