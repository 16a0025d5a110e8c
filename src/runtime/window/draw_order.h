#pragma once
// The order in which a window backend paints a draw list: the world and the
// screen layer as recorded, then the overlay over everything. World commands
// are in room units and go through the view; screen and overlay commands are
// fixed, so their shift is 0.
#include <vector>

#include "runtime/canvas.h"

namespace eg {

template <class Paint>  // Paint(const DrawCommand&, double shiftX, double shiftY)
void paintInOrder(const std::vector<DrawCommand>& commands, double viewX, double viewY,
                  Paint&& paint) {
  for (const bool overlay : {false, true})
    for (const DrawCommand& c : commands) {
      if ((c.layer == Layer::Overlay) != overlay) continue;
      const bool screen = c.layer == Layer::Screen || c.layer == Layer::Overlay;
      paint(c, screen ? 0 : viewX, screen ? 0 : viewY);
    }
}

// The one walk of a draw list both renderers make: each command, in paint
// order, to the painter's drawSprite, drawRect or drawText. A painter that
// keeps those private names this function a friend.
template <class Painter>
void paintCommands(const std::vector<DrawCommand>& commands, double viewX, double viewY,
                   Painter& painter) {
  paintInOrder(commands, viewX, viewY, [&painter](const DrawCommand& c, double sx, double sy) {
    switch (c.type) {
      case DrawCommand::Type::Sprite:
        painter.drawSprite(c, sx, sy);
        break;
      case DrawCommand::Type::Rect:
        painter.drawRect(c, sx, sy);
        break;
      case DrawCommand::Type::Text:
        painter.drawText(c, sx, sy);
        break;
    }
  });
}

}  // namespace eg
