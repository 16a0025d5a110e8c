#pragma once
// What many screens share: drag-to-scroll, the gold counter and the tap
// guard's limit.
#include "core/game.h"

namespace eg {

// The longest press (in frames, the press frame included) that is a tap.
inline constexpr double kTapFrames = 8;

// The gold counter: frame, gold panel and the amount, on the screen layer.
void drawGoldCounter(Canvas& canvas, const Registry& reg, double gold);

// Drag-to-scroll: the room point under the finger at the press stays under
// it; the view never leaves the room.
class Pan : public GameObject {
 public:
  void onCreate() override { dragging = 0; }
  void onPress() override;
  void onRelease() override { dragging = 0; }
  void onStep() override;
  void fields(FieldVisitor& v) override {
    v.field("dragging", dragging);
    v.field("drag_x", dragX);
    v.field("drag_y", dragY);
  }

  double dragging = 0, dragX = 0, dragY = 0;
};

}  // namespace eg
