#pragma once
// Draws a frame's draw list into an SDL window, letterboxed to the fixed
// 1136 x 640 layout. Pictures and text are rasterised at the window's real
// pixel scale (and again when that changes), never scaled up from a small
// bitmap, so they stay sharp at any window size.
//
// Pictures are SVG files, assets/sprites/<name>.svg. A sprite with several
// sub-images is one horizontal strip: sub-image i occupies the i-th slice of
// a picture width * frames wide and height high. A multi-frame sprite whose
// file has the proportions of a single sub-image uses that one picture for
// every sub-image.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/canvas.h"
#include "runtime/registry.h"
#include "runtime/sdl/raster.h"
#include "runtime/sdl/renderer_limits.h"
#include "runtime/sdl/stretch.h"
#include "runtime/sdl/text_look.h"
#include "runtime/window/full_screen.h"
#include "runtime/window/letterbox.h"

typedef struct _TTF_Font TTF_Font;

namespace eg {

class World;
class AdPlaceholder;

class SdlRenderer {
 public:
  SdlRenderer(SDL_Renderer* renderer, const Registry& registry, std::string assetDir);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Finds and opens the fonts. On failure returns false with a message that
  // names the missing package.
  bool init(std::string& error);

  // Draws whatever pictures the asset folder holds, not only those the game
  // was built with (a developer's folder given through the environment).
  void trustAnyPicture() { checkPictures_ = false; }

  // Re-reads the window's pixel size. Returns true when the layout moved or
  // changed scale (after a change of scale, fonts are re-opened and pictures
  // re-rasterised).
  bool updateLayout();
  const Letterbox& letterbox() const { return box_; }

  // Draws the world's current draw list and the advert overlays into the
  // back buffer (no present).
  void render(const World& world, const AdPlaceholder& ads);
  // The same for a draw list placed between two frames (see interpolate.h).
  void render(const std::vector<DrawCommand>& commands, double viewX, double viewY, Colour clear,
              const AdPlaceholder& ads);
  // True when render() would draw exactly what it drew last time, so the
  // window can keep showing it (an idle screen then costs next to nothing).
  bool repeats(const World& world, const AdPlaceholder& ads) const;
  // Screen-layer commands of the window's own, drawn over everything (short
  // notices such as where a bug report was written).
  // The window's own commands drawn over every frame until the next call.
  // Their texts are copied: the strings they were made from may go.
  void setOverlay(std::vector<DrawCommand> commands);
  // The window's real size as the window system last reported it (unknown:
  // SDL's output size is taken as it is); the next updateLayout() fits to it.
  void setRealSize(PixelSize real) { realSize_ = real; }
  // Saves the back buffer as drawn by the last render() as a PNG.
  bool saveScreenshot(const std::string& path);
  // The "PAUSED" card over the frame just rendered.
  void drawPausedCard();
  void present() { SDL_RenderPresent(renderer_); }

  // Takes in pictures rasterised in the background since the last call.
  // Pictures are rasterised when first drawn, and again after the scale
  // changes (the old ones are drawn scaled meanwhile).
  void pump();

  // One drawing call as render() made it, for the render benchmark, which
  // replays the same textures at the same places through plain SDL calls.
  struct TracedDraw {
    SDL_Texture* texture = nullptr;  // null: a filled rectangle
    bool wholeTexture = true;
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_FPoint pivot{};
    int flip = 0;
    Uint8 r = 255, g = 255, b = 255, a = 255;
  };
  // While set, render() appends every drawing call to it.
  void traceInto(std::vector<TracedDraw>* trace) { trace_ = trace; }
  // The surface an offscreen software renderer draws into (the one given to
  // SDL_CreateSoftwareRenderer). A window's is found by itself.
  void drawInto(SDL_Surface* target) { drawInto_ = target; }

  // A picture drawn for the first time is made on the spot by default (the
  // frame waits for it: tests and screenshots see every picture). Off, it is
  // made on the worker ahead of everything else and the frame waits only a
  // few milliseconds for it; a picture not ready by then shows from a later
  // frame, so no frame freezes for one.
  void waitForPictures(bool wait) { waitForPictures_ = wait; }
  // False when the last render() left out a screen's backdrop that was not
  // ready yet (the window may keep the frame before up a little longer).
  bool complete() const { return complete_; }
  // Bytes held in kept scaled copies of pictures (software renderer).
  std::size_t scaledCopyBytes() const { return scaledBytes_; }
  // Text pictures made so far (each composed with its look).
  std::uint64_t textsMade() const { return textsMade_; }

  // The graphics device lost every texture (it happens on some systems):
  // forget them all; they are rebuilt when next drawn.
  void dropTextures();

 private:
  struct SpriteSlot {
    bool missing = false;  // no usable picture: drawn as a box
    bool strip = true;
    bool opaque = false;                     // drawn unblended at full alpha
    std::shared_ptr<const std::string> svg;  // the file, read once
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    std::uint64_t builtGeneration = 0;  // layout scale the texture was made for
    int builtTier = 0;
    // Wanted: the scale it is rasterised at, in quarters of the window's
    // (kTierPlain, raised for good once drawn enlarged, see rasterTier).
    int tier = sdl_render::kTierPlain;
    std::uint64_t queuedGeneration = 0;
    int queuedTier = 0;
    std::size_t queuedBytes = 0;  // of the picture queued, about (made room for)
    std::uint64_t lastUsed = 0;
    // A large picture coming in bands: the texture they are copied into,
    // taken into use when the last one is in.
    SDL_Texture* building = nullptr;
    std::uint64_t buildingGeneration = 0;
    int bandsIn = 0;
    bool wholeOnly = false;  // its bands did not fit one texture format: rasterised whole
    // Its bands packed (a field's are about a tenth of its texture), kept when
    // the texture is let go, so that it comes back without the rasteriser.
    std::vector<std::shared_ptr<const PackedBand>> packed, packing;
    std::uint64_t packedGeneration = 0;
    std::uint32_t packedFormat = 0;
    int packedW = 0, packedH = 0;
    // With the software renderer, an opaque picture whose bands all packed
    // is held only packed (a tenth of a texture) and copied into the frame
    // straight from its runs; `runsAt` finds each row's run at every
    // kRunMark-th column. A draw it cannot serve asks for a texture.
    bool packedOnly = false;
    bool bandsPacked = false;  // the bands coming in are kept packed, with no texture
    bool wantTexture = false;
    struct RunMark {
      std::uint32_t band = 0, at = 0;  // the run: its band, and its place there
      int x = 0;                       // the column it starts at
    };
    std::vector<RunMark> runsAt;  // packedH rows of marks
    // With the software renderer, a see-through picture of one pixel (a
    // screen's dimmer) is held as that pixel only and blended from it.
    bool solidOnly = false;
    std::uint32_t solidPixel = 0;
    // With the software renderer, where each row of each sub-image has any
    // cover: the first and one past the last covered column, from the
    // sub-image's left (0, 0: none), found when first stretched.
    std::vector<std::uint16_t> covered;
  };
  struct FontSlot {
    FontInfo info;
    std::string path;
    TTF_Font* font = nullptr;
  };
  // A picture's sub-image drawn at a size other than its own, scaled once and
  // kept, so that the software renderer blends it unscaled every frame
  // instead of scaling it into a scratch picture every frame.
  struct ScaledKey {
    SDL_Texture* source = nullptr;
    int srcX = 0, srcW = 0, w = 0, h = 0;
    bool operator==(const ScaledKey&) const = default;
    std::size_t bytes() const {
      return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    }
  };
  struct ScaledKeyHash {
    std::size_t operator()(const ScaledKey& k) const {
      std::size_t h = std::hash<const void*>()(k.source);
      for (int v : {k.srcX, k.srcW, k.w, k.h}) h = h * 1000003u ^ static_cast<std::size_t>(v);
      return h;
    }
  };
  struct ScaledEntry {
    SDL_Texture* texture = nullptr;
    std::uint64_t lastUsed = 0;
  };
  struct TextEntry {
    std::string key;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool fading = false;
  };

  SpriteSlot* sprite(int index, int tier);
  RasterJob jobFor(int index) const;
  void queue(int index, bool first = false);  // first: ahead of every job waiting
  void roomForQueued(SpriteSlot& slot);       // lets older pictures go for those coming
  bool accept(RasterResult&& result);
  bool acceptBand(SpriteSlot& slot, RasterResult& band, bool current);
  // Takes a made texture into use for the slot (letting go of its old one).
  void install(SpriteSlot& slot, SDL_Texture* t, int w, int h, bool opaque, const RasterResult& r);
  void textureFailed(SpriteSlot& slot, const std::string& name);
  void dropBuilding(SpriteSlot& slot);
  // Room for a `w` x `h` picture for `slot` (a field background's lets go of
  // the other fields first).
  void makeRoomFor(SpriteSlot& slot, int w, int h);
  SDL_Texture* makeTexture(const RasterResult& result);
  // A picture's texture. With the software renderer it is one whose pixels
  // can be reached, so that drawing it 1:1 can be blended here.
  SDL_Texture* newTexture(Uint32 format, int w, int h);
  SDL_Texture* textureFrom(SDL_Surface* surface);
  SDL_Texture* uploaded(Uint32 format, SDL_Surface* pixels);  // its bytes as they are
  // With the software renderer, a picture drawn 1:1 blended (tinted and
  // faded too, into RGB888 pixels) is blended straight into the surface SDL
  // draws into (SDL's own blit does one pixel at a time). False: SDL is to
  // draw it.
  bool blendDirect(SDL_Texture* t, const SDL_Rect* src, const SDL_Rect& dst);
  // With the software renderer, `src` of a smoothly scaled picture stretched
  // to `dst` straight into the frame, row by row, and blended (tinted and
  // faded as set on it) or, unblended, copied: the pixels SDL gives when it
  // stretches the picture into a copy and draws that, with no copy. False:
  // it is to be drawn some other way.
  // `covered`, when given, is where each row of `src` has any cover (see
  // SpriteSlot::covered): samples of bare pixels only are left out.
  bool stretchDirect(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst, SDL_BlendMode blend,
                     const std::uint16_t* covered = nullptr);
  // Finds a picture's covered columns (its texture's alpha) for every
  // sub-image; false when its pixels cannot be read.
  bool findCover(SpriteSlot& slot, int frames);
  // Whether stretchDirect may draw this picture at all (a smoothly scaled
  // one into the window's pixels).
  bool canStretchDirect(SDL_Texture* t);
  SDL_Surface* directTarget();  // null: everything goes through SDL
  // Before drawing into `target` here: SDL's drawing so far done, and `dst`
  // cut to the renderer's clip as `to` (false: nothing of it is in view).
  bool startDirect(SDL_Surface* target, const SDL_Rect& dst, SDL_Rect& to);
  // Keeps the bands just packed (slot.packing) as the picture's packed form.
  void keepPacked(SpriteSlot& slot, const RasterResult& r);
  // Takes an opaque picture's packed bands into use as its picture.
  void installPacked(SpriteSlot& slot, const RasterResult& r);
  // Copies a packed picture's `src` to `dst` (the same size) in the frame;
  // false when it cannot be drawn that way.
  bool drawPacked(const SpriteSlot& slot, const SDL_Rect& src, const SDL_Rect& dst);
  // Blends a one-pixel picture over `dst` in the frame; false when it cannot.
  bool drawSolid(const SpriteSlot& slot, const SDL_Rect& dst);
  bool drawable(const SpriteSlot& slot) const {
    return slot.texture || slot.packedOnly || slot.solidOnly;
  }
  // Stretches `src` of `source` into the top left `w` x `h` of `to` (both
  // streaming pictures of the software renderer); false when it cannot.
  bool stretchInto(SDL_Texture* source, Uint32 format, const SDL_Rect& src, SDL_Texture* to, int w,
                   int h);
  void freeSprite(SpriteSlot& slot);
  // `src` of `source` at `w` x `h`: a kept copy, or when the budget is full of
  // copies drawn in this frame, one made for this draw only in a scratch
  // picture. `part` is where in the returned picture it lies.
  // With `steadyOnly` (the picture can be stretched straight into the frame
  // instead), a copy is made only for a picture drawn at that size in the
  // frame before too (scenery, a creature standing still), and null is
  // returned for the rest.
  SDL_Texture* scaled(SDL_Texture* source, const SDL_Rect& src, int w, int h, SDL_Rect& part,
                      bool steadyOnly = false);
  // Lets go of the scaled copies used longest ago (none drawn in this frame or
  // the last) until `bytes` more fit in the budget; false when they cannot.
  bool roomForScaled(std::size_t bytes);
  SDL_Texture* scaledOnce(SDL_Texture* source, Uint32 format, const SDL_Rect& src, int w, int h);
  void dropScaled(SDL_Texture* source);  // null: all of them
  using ScaledMap = std::unordered_map<ScaledKey, ScaledEntry, ScaledKeyHash>;
  ScaledMap::iterator eraseScaled(ScaledMap::iterator it);
  void trimScaled();
  void trimSprites();
  void giveBackFreed();  // the heap's free memory back to the system after much is let go
  // Lets go of the pictures used longest ago (none drawn in this frame or the
  // last) until `bytes` more fit in the budget.
  void makeRoom(std::size_t bytes);
  std::size_t budget(std::size_t atScaleOne) const;  // a byte budget at this window's scale
  // The text in white (tinted when drawn), or with `look` set, in that colour
  // and alpha with its outline and shadow `lookPx` wide composed in.
  const TextEntry* text(int font, std::string_view s, double wrapPx, double spacingPx,
                        HAlign halign, const Colour* look = nullptr, Uint8 lookAlpha = 255,
                        int lookPx = 0);
  // The kept block of a text in white with its coverage in alpha (not to be
  // freed; good until the next call), null when it cannot be made.
  struct WhiteBlock;
  WhiteBlock* whiteText(int font, std::string_view s, long wrap, long spacing, HAlign halign);
  void clearText();
  void dropOldestText(std::list<TextEntry>& lru);  // its least recently used
  bool openFonts();

  // Whether the first picture painted covers the whole view opaquely (so
  // the frame needs no clear under it).
  bool coversView(const std::vector<DrawCommand>& commands, double viewX, double viewY) const;
  template <class Painter>
  friend void paintCommands(const std::vector<DrawCommand>&, double, double, Painter&);
  // Whether SDL would stretch a picture drawn at `at` whole (so a kept
  // stretched copy, cut to the view, gives the same pixels).
  bool stretchesWhole(const SDL_Rect& at) const;
  bool outsideView(const SDL_Rect& at) const;  // nothing of `at` in this frame's view
  void drawSprite(const DrawCommand& c, double shiftX, double shiftY);
  void drawRect(const DrawCommand& c, double shiftX, double shiftY);
  void drawText(const DrawCommand& c, double shiftX, double shiftY);
  void fillLayoutRect(double x1, double y1, double x2, double y2, Colour colour, double alpha);
  void outlineLayoutRect(double x1, double y1, double x2, double y2, Colour colour, double alpha,
                         double thickness);
  void drawLabel(int font, const std::string& s, double x, double y, Colour colour,
                 HAlign h = HAlign::Centre, VAlign v = VAlign::Middle);
  void drawAds(const AdPlaceholder& ads);
  void warnOnce(const std::string& key, const std::string& message);
  void copy(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle,
            const SDL_FPoint* pivot, int flip, bool visible = true);
  void trace(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle,
             const SDL_FPoint* pivot, int flip);
  void fill(const SDL_FRect& rect, Colour colour, Uint8 alpha);
  // A see-through fill blended here into the window's RGB888 pixels (SDL's
  // own does one pixel at a time); false: SDL is to draw it.
  bool fillDirect(const SDL_FRect& rect, Colour colour, Uint8 alpha);
  std::vector<TracedDraw>* trace_ = nullptr;
  SDL_Surface* drawInto_ = nullptr;
  SDL_Rect viewport_{};  // the layout's pixels in this frame

  SDL_Renderer* renderer_;
  const Registry& registry_;
  std::string assetDir_;
  bool checkPictures_ = true;
  Letterbox box_;
  int maxTextureW_ = 0, maxTextureH_ = 0;  // 0 = no limit
  std::uint64_t frame_ = 0;
  std::vector<SpriteSlot> sprites_;
  std::size_t spriteBytes_ = 0;
  std::size_t freedSinceTrim_ = 0;  // picture bytes let go since the heap was last trimmed
  std::uint64_t generation_ = 1;    // bumped whenever the layout scale changes
  RasterWorker worker_{rasterThreads()};
  static int rasterThreads();
  bool waitForPictures_ = true;
  bool complete_ = true;
  std::chrono::microseconds waitLeft_{0};  // this frame's share of waiting for first draws
  bool software_ = false;                  // SDL's software renderer: scaled copies are kept
  ScaledMap scaled_;
  std::size_t scaledBytes_ = 0;
  // Sizes pictures were stretched to without a copy, and the frame last seen.
  std::unordered_map<ScaledKey, std::uint64_t, ScaledKeyHash> stretchedAt_;
  // The picture copies made for one draw are stretched into (grown as needed).
  struct {
    SDL_Texture* texture = nullptr;
    Uint32 format = 0;
    int w = 0, h = 0;
    std::uint64_t lastUsed = 0;
  } scaledScratch_;
  std::vector<FontSlot> fonts_;  // the registry's, then the overlay's own
  int overlayFont_ = 0;          // first of the overlay fonts
  // Texts, most recently used first. Those drawn fading (at an alpha below
  // full, each alpha a picture of its own, most drawn in one frame) wait in
  // a list of their own, let go of first, so that they never push the
  // steady ones (the HUD, labels) out and have them made again.
  std::list<TextEntry> textLru_, fadingLru_;
  std::unordered_map<std::string, std::list<TextEntry>::iterator> textIndex_;
  std::string textKey_;  // the look-up key, built in place
  std::size_t textBytes_ = 0;
  std::uint64_t textsMade_ = 0;
  struct WhiteBlock {
    std::string key;
    SDL_Surface* surface = nullptr;
    std::uint64_t lastUsed = 0;
    TextCover cover;  // read when a fading look is first composed from it
  };
  std::vector<WhiteBlock> blocks_;
  std::string blockKey_;
  std::unordered_set<std::string> warned_;
  // What the last render() drew.
  struct Shown {
    bool valid = false;
    std::vector<DrawCommand> commands;
    TextStore texts;  // the characters of their texts
    double viewX = 0, viewY = 0;
    Colour clear;
    bool banner = false, card = false;
    Box bannerBox;
    std::vector<DrawCommand> overlay;
    TextStore overlayTexts;
  } shown_;
  std::vector<DrawCommand> overlay_;
  TextStore overlayTexts_;  // the characters of overlay_'s texts
  PixelSize realSize_;
  std::vector<std::uint32_t> solidRow_;  // a row of a one-pixel picture, blended from
  LinearStretch stretch_;
  std::vector<std::uint32_t> stretchedRow_;  // a row stretched, then blended from
};

}  // namespace eg
