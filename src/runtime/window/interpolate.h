#pragma once
// Drawing between two simulation frames. The game runs at 30 frames a second;
// a display refreshes at 60 or 120. Drawing each refresh at a point t (0..1)
// between the last two frames' draw lists makes motion and a dragged view
// glide instead of stepping. Only what plainly moved is blended: a command
// with no counterpart drawn by the same instance in the previous frame (a new
// object), or one that jumped further than anything moves in a frame, is
// drawn where it is now; removed objects are simply not drawn.
#include <vector>

#include "runtime/canvas.h"
#include "runtime/world.h"

namespace eg {

struct DrawnFrame {
  std::vector<DrawCommand> commands;
  double viewX = 0, viewY = 0;
};

// What the world drew in its last frame, and the view it is seen through (a
// shake of the picture moves that view).
inline DrawnFrame drawnFrame(const World& world) {
  const Canvas& c = world.canvas();
  return DrawnFrame{c.commands(), world.viewX - c.shakeX, world.viewY - c.shakeY};
}

// Moves of more than this (in layout units) from one frame to the next are
// jumps, not motion.
inline constexpr double kJumpDistance = 160;

// Fills out with cur's commands placed at t between prev and cur (t = 1: cur
// as is), and gives the view to draw them through.
void interpolate(const DrawnFrame& prev, const DrawnFrame& cur, double t, DrawnFrame& out);

}  // namespace eg
