#pragma once
// The draw list: every frame records its drawing as plain commands, which a
// backend renders (desktop) or keeps for inspection (headless).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/geometry.h"

namespace eg {

// Overlay: screen units like Screen, drawn after everything else; the frame
// around the game (pause card, hints, kill feedback) rather than its texts.
enum class Layer : std::uint8_t { Background, World, Screen, Overlay };
enum class HAlign : std::uint8_t { Left, Centre, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

struct alignas(64) DrawCommand {
  // Laid out to fill two cache lines exactly (the small fields first, then
  // the numbers), and placed at the start of one: a busy frame writes a
  // command for every picture drawn.
  enum class Type : std::uint8_t { Sprite, Rect, Text } type = Type::Sprite;
  Layer layer = Layer::World;
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Top;
  bool filled = true;  // Rect
  Colour colour{};     // tint for sprites, colour for rectangles and text
  int sprite = -1;     // sprite index (Sprite)
  int subimage = 0;
  int font = 0;  // font index (Text)
  // The id of the instance whose handler drew it (0: the world itself), so a
  // backend drawing between two frames can match a command with its
  // counterpart in the previous frame.
  std::uint64_t owner = 0;
  double x = 0, y = 0;    // position (room units for World, screen units for Screen)
  double x2 = 0, y2 = 0;  // Rect: the opposite corner
  double xscale = 1, yscale = 1, angle = 0;
  double alpha = 1;
  double wrapWidth = -1, lineSpacing = -1;  // Text: -1 means none / the font's own
  // Text: its characters, held by the canvas that recorded the command (until
  // that canvas is next cleared); a copy of the list kept past that needs its
  // own TextStore.
  std::string_view text;
  friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};
static_assert(sizeof(DrawCommand) == 128, "a draw command fills two cache lines");

// Characters of a frame's texts, in blocks kept from frame to frame, so that
// a steady frame records its texts without touching the heap. A view it hands
// out holds until the next clear().
class TextStore {
 public:
  std::string_view keep(std::string_view s);
  void clear() { block_ = used_ = 0; }

 private:
  static constexpr std::size_t kBlock = 4096;
  struct Block {
    std::unique_ptr<char[]> chars;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t block_ = 0, used_ = 0;
};

class Canvas {
 public:
  // The owner of pictures drawn on the ground (no instance has this id).
  static constexpr std::uint64_t kGroundOwner = ~std::uint64_t{0};
  void clear() {
    commands_.clear();
    ground_.clear();
    texts_.clear();
    shakeX = shakeY = 0;
  }
  // A brief shake of the world's picture, in room units: drawing only (the
  // view does not move); backends offset the world layers by it.
  double shakeX = 0, shakeY = 0;
  void setLayer(Layer l) { layer_ = l; }
  Layer layer() const { return layer_; }
  void setOwner(std::uint64_t id) { owner_ = id; }

  // Drawing state, kept between frames like a 2D runtime's pen.
  void setColour(Colour c) { colour_ = c; }
  Colour colour() const { return colour_; }
  void setFont(int font) { font_ = font; }
  int font() const { return font_; }
  void setAlign(HAlign h, VAlign v = VAlign::Top) { halign_ = h, valign_ = v; }

  void sprite(int sprite, int subimage, double x, double y, double xscale = 1, double yscale = 1,
              double angle = 0, Colour tint = kWhite, double alpha = 1) {
    if (sprite < 0) return;
    // Copied from a blank command and then filled in: a value-initialised
    // one would first be cleared byte by byte, and one made on the stack
    // and copied in would be read back before its stores have landed.
    static constexpr DrawCommand kBlank{};
    DrawCommand& c = commands_.emplace_back(kBlank);
    c.layer = layer_;
    c.owner = owner_;
    c.sprite = sprite;
    c.subimage = subimage;
    c.x = x;
    c.y = y;
    c.xscale = xscale;
    c.yscale = yscale;
    c.angle = angle;
    c.colour = tint;
    c.alpha = alpha;
  }
  void rect(double x1, double y1, double x2, double y2, Colour colour, double alpha = 1,
            bool filled = true);
  // Text in the current font and colour; wrapWidth/lineSpacing -1 = none / default.
  void text(double x, double y, std::string_view text, double lineSpacing = -1,
            double wrapWidth = -1);
  // Text at an opacity below 1 (faded labels, fading feedback).
  void textAlpha(double x, double y, std::string_view text, double alpha);
  // Text grown or shrunk around its anchor, at an opacity.
  void textScaled(double x, double y, std::string_view text, double scale, double alpha = 1);
  // A picture on the ground of the world: drawn after the backgrounds and
  // before every instance, so what walks over it stays in front.
  void spriteOnGround(int sprite, int subimage, double x, double y, double xscale, double yscale,
                      Colour tint, double alpha);

  const std::vector<DrawCommand>& commands() const {
    settleGround();
    return commands_;
  }
  std::vector<DrawCommand>& commands() {
    settleGround();
    return commands_;
  }

 private:
  // Ground pictures wait in ground_ until the list is read and then go in
  // all at once, at the place the first of them would have gone: the list
  // only grows at its end meanwhile, so each lands where it would have been
  // put at once, without moving the commands after it for every one.
  void settleGround() const;
  mutable std::vector<DrawCommand> commands_, ground_;
  mutable std::size_t groundAt_ = 0;
  TextStore texts_;
  Layer layer_ = Layer::World;
  std::uint64_t owner_ = 0;
  Colour colour_ = kWhite;
  int font_ = 0;
  HAlign halign_ = HAlign::Left;
  VAlign valign_ = VAlign::Top;
};

}  // namespace eg
