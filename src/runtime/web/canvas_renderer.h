#pragma once
// Draws a draw list on the page's canvas, letterboxed to the fixed
// 1136 x 640 layout at the canvas's real pixel size (the device's pixel
// ratio included), so pictures and text stay crisp. The page rasterises each
// SVG picture once per scale; this side only places things.
#include <string>
#include <vector>

#include "runtime/canvas.h"
#include "runtime/registry.h"
#include "runtime/window/letterbox.h"

namespace eg {

class AdPlaceholder;

class CanvasRenderer {
 public:
  explicit CanvasRenderer(const Registry& registry);

  // Tells the page the sprites and fonts it will be asked to draw.
  void init();
  void resize(int pixelWidth, int pixelHeight) { box_ = Letterbox::fit(pixelWidth, pixelHeight); }
  const Letterbox& letterbox() const { return box_; }

  void render(const std::vector<DrawCommand>& commands, double viewX, double viewY, Colour clear,
              const AdPlaceholder& ads);

 private:
  template <class Painter>
  friend void paintCommands(const std::vector<DrawCommand>&, double, double, Painter&);
  void drawSprite(const DrawCommand& c, double shiftX, double shiftY);
  void drawRect(const DrawCommand& c, double shiftX, double shiftY);
  void drawText(const DrawCommand& c, double shiftX, double shiftY);

  const Registry& registry_;
  Letterbox box_;
  // Which commands a walk of the list paints: all, or (on a frame with a
  // background) the background's, then the rest.
  enum class Pass { All, Background, Rest } pass_ = Pass::All;
  std::vector<std::string> lines_;
};

}  // namespace eg
