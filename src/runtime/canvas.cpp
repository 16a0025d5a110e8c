/*
 * Records drawing calls as commands in call order, with the pen state of that moment copied into
 * each. Text characters go into the canvas's own store. Ground pictures are the exception to the
 * order: they wait in a list of their own, and settleGround puts them in behind the instances when
 * the commands are read.
 */
#include "runtime/canvas.h"

#include <algorithm>
#include <cstring>

namespace eg {

std::string_view TextStore::keep(std::string_view s) {
  if (s.empty()) return {};
  // Moves on to the first block with room and does not come back before clear(). With 4090 of 4096
  // bytes used, a text of 10 starts the next block.
  while (block_ < blocks_.size() && used_ + s.size() > blocks_[block_].size) {
    ++block_;
    used_ = 0;
  }
  if (block_ == blocks_.size()) {
    // A text longer than kBlock gets a block of its own size. Growing the list of blocks leaves
    // the characters where they are, so earlier views still hold.
    const std::size_t size = std::max(kBlock, s.size());
    blocks_.push_back({std::make_unique<char[]>(size), size});
    used_ = 0;
  }
  char* at = blocks_[block_].chars.get() + used_;
  std::memcpy(at, s.data(), s.size());
  used_ += s.size();
  return {at, s.size()};
}

void Canvas::rect(double x1, double y1, double x2, double y2, Colour colour, double alpha,
                  bool filled) {
  DrawCommand& c = commands_.emplace_back();
  c.type = DrawCommand::Type::Rect;
  c.layer = layer_;
  c.owner = owner_;
  c.x = x1;
  c.y = y1;
  c.x2 = x2;
  c.y2 = y2;
  c.colour = colour;
  c.alpha = alpha;
  c.filled = filled;
}

void Canvas::text(double x, double y, std::string_view text, double lineSpacing, double wrapWidth) {
  DrawCommand& c = commands_.emplace_back();
  c.type = DrawCommand::Type::Text;
  c.layer = layer_;
  c.owner = owner_;
  c.x = x;
  c.y = y;
  c.font = font_;
  c.colour = colour_;
  c.halign = halign_;
  c.valign = valign_;
  c.lineSpacing = lineSpacing;
  c.wrapWidth = wrapWidth;
  // Copied, so the caller's buffer may go as soon as the call returns.
  c.text = texts_.keep(text);
}

void Canvas::textAlpha(double x, double y, std::string_view s, double alpha) {
  text(x, y, s);
  commands_.back().alpha = alpha;
}

void Canvas::textScaled(double x, double y, std::string_view s, double scale, double alpha) {
  text(x, y, s);
  DrawCommand& c = commands_.back();
  c.xscale = c.yscale = scale;
  c.alpha = alpha;
}

void Canvas::spriteOnGround(int sprite, int subimage, double x, double y, double xscale,
                            double yscale, Colour tint, double alpha) {
  // Needed before the rest: sprite() would record nothing, and the command taken off the end below
  // would be someone else's.
  if (sprite < 0) return;
  const Layer layer = layer_;
  layer_ = Layer::World;
  this->sprite(sprite, subimage, x, y, xscale, yscale, 0, tint, alpha);
  layer_ = layer;
  DrawCommand c = commands_.back();
  commands_.pop_back();
  c.owner = kGroundOwner;
  if (ground_.empty()) {
    // After the leading background commands (and earlier ground pictures).
    std::size_t at = 0;
    const std::size_t n = commands_.size();
    while (at < n && commands_[at].layer == Layer::Background) ++at;
    // Steps past ground pictures settled by an earlier read, so later ones are drawn over them.
    // After two backgrounds and one such picture the place is 3.
    while (at < n && commands_[at].layer == Layer::World && commands_[at].owner == kGroundOwner)
      ++at;
    groundAt_ = at;
  }
  ground_.push_back(c);
}

void Canvas::settleGround() const {
  if (ground_.empty()) return;
  commands_.insert(commands_.begin() + static_cast<std::ptrdiff_t>(groundAt_), ground_.begin(),
                   ground_.end());
  // Emptying the list also makes the next ground picture work out its place afresh.
  ground_.clear();
}

}  // namespace eg
