/*
 * Turns a frame's draw commands into calls on the page's canvas through the js functions. init
 * hands over the sprites and fonts, and later draws refer to them by registry index. render then
 * walks the command list once, or twice when there is a background, with paintCommands calling
 * back into the draw methods; pass_ tells those which commands to skip, and box_ maps game
 * coordinates to canvas pixels.
 */
#include "runtime/web/canvas_renderer.h"

#include <algorithm>
#include <cmath>

#include "runtime/web/js.h"
#include "runtime/window/ad_placeholder.h"
#include "runtime/window/draw_order.h"
#include "runtime/window/placement.h"
#include "runtime/window/text_wrap.h"

namespace eg {
namespace {

// DejaVu Sans: ascent + descent, as a share of the font size; the line
// height the desktop's font renderer gives.
constexpr double kLineHeight = 1.164;

bool isBackground(const DrawCommand& c) {
  return c.layer == Layer::Background && c.type == DrawCommand::Type::Sprite;
}

}  // namespace

CanvasRenderer::CanvasRenderer(const Registry& registry) : registry_(registry) {}

void CanvasRenderer::init() {
  const auto& sprites = registry_.sprites();
  for (int i = 0; i < sprites.size(); ++i) {
    const SpriteInfo& s = sprites[i];
    // The index is the sprite's id on the page, and drawSprite passes the same one, so both sides
    // rely on the registry's order.
    js::defineSprite(i, s.name.c_str(), s.width, s.height, std::max(1, s.frames));
  }
  const auto& fonts = registry_.fonts().all();
  for (std::size_t i = 0; i < fonts.size(); ++i)
    js::defineFont(static_cast<int>(i), fonts[i].bold, fonts[i].serif);
}

void CanvasRenderer::render(const std::vector<DrawCommand>& commands, double viewX, double viewY,
                            Colour clear, const AdPlaceholder& ads) {
  // A frame with a background: the page keeps the background ready as a
  // picture of the whole canvas and puts it down in one copy. Its commands
  // go first, then the rest.
  const bool layered = std::any_of(commands.begin(), commands.end(), isBackground);
  js::beginFrame(clear.r, clear.g, clear.b, box_.offsetX, box_.offsetY, box_.viewportWidth(),
                 box_.viewportHeight(), layered);
  if (layered) {
    // Both walks get the full list, so drawSprite, drawRect and drawText each have to check pass_,
    // or a command would be painted twice.
    pass_ = Pass::Background;
    paintCommands(commands, viewX, viewY, *this);
    js::backgroundDone();
  }
  pass_ = layered ? Pass::Rest : Pass::All;
  paintCommands(commands, viewX, viewY, *this);
  js::endFrame();
  // The banner is reported hidden while the card shows, even if it is otherwise visible.
  const Box b = ads.bannerBox();
  js::adverts(ads.bannerVisible() && !ads.cardShowing(), b.left, b.top, b.right, b.bottom,
              ads.cardShowing());
}

void CanvasRenderer::drawSprite(const DrawCommand& c, double shiftX, double shiftY) {
  // Skips a sprite whose kind doesn't fit the pass: the background pass takes only background
  // sprites, Rest only the others, and All takes both.
  if (pass_ != Pass::All && (pass_ == Pass::Background) != isBackground(c)) return;
  if (c.sprite < 0 || c.sprite >= registry_.sprites().size()) return;
  const SpriteInfo& info = registry_.sprites()[c.sprite];
  const double s = box_.scale;
  const Placement p =
      place(box_.toPixelX(c.x - shiftX), box_.toPixelY(c.y - shiftY), info.width * s,
            info.height * s, info.originX * s, info.originY * s, c.xscale, c.yscale);
  // Pictures drawn enlarged are rasterised at twice the scale.
  const double enlarge = std::max(std::fabs(c.xscale), std::fabs(c.yscale));
  // Flips don't matter to the raster size, as enlarge uses absolute scales: at a box scale of 1.5,
  // an xscale of -2 gives 3, while exactly 1.25 stays at 1.5.
  js::sprite(c.sprite, c.subimage, p.x, p.y, p.w, p.h, p.pivotX, p.pivotY, p.flipX, p.flipY,
             c.angle, c.colour.r, c.colour.g, c.colour.b, c.alpha, enlarge > 1.25 ? 2 * s : s,
             pass_ == Pass::Background);
}

void CanvasRenderer::drawRect(const DrawCommand& c, double shiftX, double shiftY) {
  if (pass_ == Pass::Background) return;
  // The corners may come in either order; sorting them first keeps the width and height from going
  // negative.
  const double l = box_.toPixelX(std::min(c.x, c.x2) - shiftX);
  const double t = box_.toPixelY(std::min(c.y, c.y2) - shiftY);
  const double r = box_.toPixelX(std::max(c.x, c.x2) - shiftX);
  const double b = box_.toPixelY(std::max(c.y, c.y2) - shiftY);
  js::rect(l, t, r - l, b - t, c.colour.r, c.colour.g, c.colour.b, c.alpha, c.filled,
           std::max(1.0, std::round(box_.scale)));
}

void CanvasRenderer::drawText(const DrawCommand& c, double shiftX, double shiftY) {
  if (pass_ == Pass::Background) return;
  if (c.text.empty()) return;
  const auto& fonts = registry_.fonts().all();
  if (c.font < 0 || c.font >= static_cast<int>(fonts.size())) return;
  const double s = box_.scale;
  const double size = std::max(1.0, std::round(fonts[static_cast<std::size_t>(c.font)].size * s));
  const auto measure = [&](std::string_view line) {
    return js::measure(c.font, size, std::string(line).c_str());
  };
  lines_ = wrapText(c.text, c.wrapWidth < 0 ? -1 : std::round(c.wrapWidth * s), measure);
  // Negative spacing means the font's own line height: at size 20, 23 pixels (23.28 rounded).
  const double skip =
      c.lineSpacing < 0 ? std::round(size * kLineHeight) : std::round(c.lineSpacing * s);
  const double lineH = std::round(size * kLineHeight);
  std::vector<double> widths;
  double w = 1;
  for (const std::string& line : lines_) {
    // Empty lines get an entry too, so widths[i] always belongs to lines_[i].
    widths.push_back(line.empty() ? 0 : measure(line));
    w = std::max(w, widths.back());
  }
  // The last line counts its full height, not the spacing: two lines with skip 30 and lineH 23
  // make 53.
  const double h = std::max(1.0, static_cast<double>(lines_.size() - 1) * skip + lineH);
  const double ox = c.halign == HAlign::Left ? 0 : c.halign == HAlign::Centre ? w / 2 : w;
  const double oy = c.valign == VAlign::Top ? 0 : c.valign == VAlign::Middle ? h / 2 : h;
  double ax = box_.toPixelX(c.x - shiftX), ay = box_.toPixelY(c.y - shiftY);
  const bool plain = c.xscale == 1 && c.yscale == 1 && c.angle == 0;
  // Plain text lands on whole pixels: crisp. A soft shadow under light text
  // keeps it readable over bright fields.
  const int luma = (c.colour.r * 3 + c.colour.g * 6 + c.colour.b) / 10;
  // Pure green has a luma of 153 and gets the shadow; pure red, at 76, does not.
  const double shadow = plain && luma > 110 ? std::max(1.0, std::round(2 * s)) : 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Skipped but still counted in i, so a blank line keeps its vertical gap.
    if (lines_[i].empty()) continue;
    double dx = 0;
    if (c.halign == HAlign::Centre) dx = std::floor((w - widths[i]) / 2);
    if (c.halign == HAlign::Right) dx = w - widths[i];
    double lx = dx - ox, ly = static_cast<double>(i) * skip - oy;
    if (plain) {
      // The sum ax + lx is what must be whole, not lx: with ax 10.3 and lx -4, lx becomes -4.3 and
      // the line starts at 6.
      lx = std::round(ax + lx) - ax;
      ly = std::round(ay + ly) - ay;
    }
    js::text(c.font, size, lines_[i].c_str(), ax, ay, lx, ly, c.xscale, c.yscale, c.angle,
             c.colour.r, c.colour.g, c.colour.b, c.alpha, shadow);
  }
}

}  // namespace eg
