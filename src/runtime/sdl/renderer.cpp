/*
 * Draws a list of draw commands into an SDL renderer, letterboxed to the fixed layout, along with
 * advert placeholders, a pause card and the window's own notices. init() opens the fonts,
 * updateLayout() refits the layout to the window, and render() then takes in finished pictures,
 * clears, paints the commands, the adverts and the overlay in that order, and trims the caches.
 * Layout coordinates become pixels through box_, which also fixes the size fonts are opened and
 * pictures rasterised at. A change of scale therefore throws the text pictures away and starts a
 * new generation for the sprites. render() also keeps a copy of what it drew, which repeats()
 * compares with the next frame to tell whether drawing can be skipped.
 */
#include "runtime/sdl/renderer.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "runtime/sdl/blend.h"
#include "runtime/sdl/renderer_limits.h"
#include "runtime/sdl/text_look.h"
#include "runtime/whole.h"
#include "runtime/window/ad_placeholder.h"
#include "runtime/window/draw_order.h"
#include "runtime/window/placement.h"
#include "runtime/window/text_wrap.h"
#include "runtime/world.h"

namespace eg {

using namespace sdl_render;

namespace {

// Searched in this order, so a font present in two of these folders is taken from the earlier one.
const char* const kFontDirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                 "/usr/share/fonts/TTF", "/usr/local/share/fonts"};

// Returns the first match, or an empty string when no folder has the file. The error_code form of
// is_regular_file keeps a missing or unreadable folder from throwing; it just counts as no match.
std::string findFont(const char* file) {
  for (const char* dir : kFontDirs) {
    std::filesystem::path p = std::filesystem::path(dir) / file;
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

}  // namespace

// The SDL renderer is borrowed: the destructor does not destroy it, and it must outlive this
// object, whose textures belong to it. If SDL cannot describe the renderer, the texture limits
// stay 0 (no limit) and the software paths stay off. Blending is switched on here because the
// see-through fills rely on it.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const Registry& registry, std::string assetDir)
    : renderer_(renderer), registry_(registry), assetDir_(std::move(assetDir)) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTextureW_ = info.max_texture_width;
    maxTextureH_ = info.max_texture_height;
    // Both flags are needed: the software paths are used only when the renderer can also draw into
    // textures.
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) && (info.flags & SDL_RENDERER_TARGETTEXTURE);
  }
  // One slot per registered sprite, so a sprite's number is its index both here and in the
  // registry.
  sprites_.resize(static_cast<std::size_t>(registry_.sprites().size()));
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  box_ = Letterbox::fit(w, h);
}

// The SDL renderer must still exist here, since the textures are destroyed through it. Fonts are
// closed before TTF_Quit, because a font may not be closed once the library has shut down.
SdlRenderer::~SdlRenderer() {
  dropScaled(nullptr);
  if (scaledScratch_.texture) SDL_DestroyTexture(scaledScratch_.texture);
  for (SpriteSlot& s : sprites_) {
    freeSprite(s);
    dropBuilding(s);
  }
  clearText();
  for (FontSlot& fs : fonts_)
    if (fs.font) TTF_CloseFont(fs.font);
  if (TTF_WasInit()) TTF_Quit();
}

// insert() reports true only for a key not seen before, so a problem met in every frame is logged
// once.
void SdlRenderer::warnOnce(const std::string& key, const std::string& message) {
  if (warned_.insert(key).second) SDL_Log("eightgrounds: %s", message.c_str());
}

// ---- fonts

bool SdlRenderer::init(std::string& error) {
  // TTF_Init is called only when the library is not running yet; otherwise the check
  // short-circuits and the fonts are looked up straight away.
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error = std::string("cannot start the font renderer: ") + TTF_GetError();
    return false;
  }
  const std::string sans = findFont("DejaVuSans.ttf"), sansBold = findFont("DejaVuSans-Bold.ttf");
  if (sans.empty() && sansBold.empty()) {
    error =
        "no DejaVu fonts found (looked for DejaVuSans.ttf under /usr/share/fonts); install the "
        "package fonts-dejavu-core";
    return false;
  }
  // Chooses the nearest face there is: the serif one if asked for, then sans of the same weight,
  // then sans of the other weight. With no serif files, a bold serif font gets DejaVuSans-Bold.
  // The result is not empty, because at least one of the two sans files was found above.
  const auto pick = [&](const FontInfo& info) {
    std::string p;
    if (info.serif) p = findFont(info.bold ? "DejaVuSerif-Bold.ttf" : "DejaVuSerif.ttf");
    if (p.empty()) p = info.bold ? sansBold : sans;
    if (p.empty()) p = info.bold ? sans : sansBold;
    return p;
  };
  // The registry's fonts go in first and in their own order, so that a draw command's font number
  // can index fonts_ directly.
  for (const FontInfo& info : registry_.fonts().all()) fonts_.push_back({info, pick(info)});
  // The overlay's own faces: small label, body, title.
  overlayFont_ = static_cast<int>(fonts_.size());
  // The order matters: drawAds() and drawPausedCard() reach these faces as overlayFont_ plus 0, 1,
  // 2 and 3.
  for (const FontInfo& info :
       {FontInfo{"overlay_small", 15, false, false}, FontInfo{"overlay_label", 16, true, false},
        FontInfo{"overlay_body", 28, false, false}, FontInfo{"overlay_title", 60, true, false}})
    fonts_.push_back({info, pick(info)});
  if (!openFonts()) {
    error = std::string("cannot open the DejaVu fonts: ") + TTF_GetError();
    return false;
  }
  return true;
}

// Brings the fonts to the current scale, resizing one that is already open and re-opening it from
// its path if that fails. It stops at the first font that cannot be opened, leaving that one null
// and those after it as they were.
bool SdlRenderer::openFonts() {
  for (FontSlot& fs : fonts_) {
    // The size is rounded to a whole number and kept at 1 or more: a 15 point font at scale 1.5
    // gives 22.5 and opens at 23.
    const int pt = std::max(1, static_cast<int>(std::lround(fs.info.size * box_.scale)));
    if (fs.font) {
      if (TTF_SetFontSize(fs.font, pt) == 0) continue;
      TTF_CloseFont(fs.font);
    }
    fs.font = TTF_OpenFont(fs.path.c_str(), pt);
    if (!fs.font) return false;
  }
  return true;
}

// To be called before drawing once the window has changed size. A mere shift of the layout updates
// box_ and marks the last frame as stale; only a change of scale renews the fonts and pictures.
bool SdlRenderer::updateLayout() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Leaving full screen can leave the renderer drawing into a surface of the
  // full-screen size when the window system's size report is dropped as a
  // repeat. Two size changes make SDL renew its surface for the real size.
  if (SDL_Window* window = SDL_RenderGetWindow(renderer_);
      window && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
    // A size of 0 is left alone, so that a window reporting no area is not resized.
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    if ((pw != w || ph != h) && pw > 0 && ph > 0) {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(window, &ww, &wh);
      SDL_SetWindowSize(window, ww + 1, wh);
      SDL_SetWindowSize(window, ww, wh);
      SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
  }
  // Only the window's real size reaches the screen, from the top-left.
  const Letterbox next = fitShown({w, h}, realSize_);
  // The small tolerance keeps floating-point noise from passing for a new scale, which would
  // re-open the fonts and have the pictures rasterised again.
  const bool scaleChanged = std::fabs(next.scale - box_.scale) > 1e-9;
  const bool changed = scaleChanged || next.offsetX != box_.offsetX ||
                       next.offsetY != box_.offsetY || next.pixelWidth != box_.pixelWidth ||
                       next.pixelHeight != box_.pixelHeight;
  box_ = next;
  if (changed) shown_.valid = false;
  if (scaleChanged) {
    // Text pictures were made at the old font size, so they go before the fonts change.
    clearText();
    if (!fonts_.empty() && !openFonts())
      warnOnce("fonts", std::string("cannot re-open fonts: ") + TTF_GetError());
    // Sprites keep their old textures, but their builtGeneration no longer matches, which marks
    // them as due for a new one. Jobs still waiting are for the old scale and are dropped. The
    // queued marks go to 0, a value no generation has since they start at 1, so that the sprites
    // can be queued afresh.
    ++generation_;
    worker_.dropPending();
    for (SpriteSlot& s : sprites_) {
      s.queuedGeneration = s.queuedTier = 0;
      s.packed.clear();  // for the old scale
    }
  }
  return changed;
}

// ---- drawing

void SdlRenderer::trace(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle,
                        const SDL_FPoint* pivot, int flip) {
  // Tint and alpha are read back from the texture, so a caller sets them on it before tracing.
  if (trace_) {
    TracedDraw d;
    d.texture = t;
    d.wholeTexture = !src;
    if (src) d.src = *src;
    d.dst = dst;
    d.angle = angle;
    if (pivot) d.pivot = *pivot;
    d.flip = flip;
    SDL_GetTextureColorMod(t, &d.r, &d.g, &d.b);
    SDL_GetTextureAlphaMod(t, &d.a);
    trace_->push_back(d);
  }
}

void SdlRenderer::render(const World& world, const AdPlaceholder& ads) {
  // A shake moves the view it is seen through.
  const Canvas& cv = world.canvas();
  // Subtracting the shake from the view moves the picture by the shake: with the view at 100 and a
  // shake of 4, the view becomes 96, and a thing at 300 lands at 204 instead of 200.
  render(cv.commands(), world.viewX - cv.shakeX, world.viewY - cv.shakeY,
         world.hasRoom() ? world.room().clearColour : kBlack, ads);
}

void SdlRenderer::render(const std::vector<DrawCommand>& commands, double viewX, double viewY,
                         Colour clear, const AdPlaceholder& ads) {
  // Pictures finished in the background are taken in first, so that this frame can already show
  // them. The waiting allowance and complete_ then start afresh; drawSprite() clears complete_
  // when a backdrop has to be left out.
  pump();
  ++frame_;
  waitLeft_ = kFirstDrawWait;
  complete_ = true;
  SDL_RenderSetClipRect(renderer_, nullptr);
  // The layout's pixels: from its rounded top-left to its rounded bottom-right.
  const int vx = static_cast<int>(box_.offsetX), vy = static_cast<int>(box_.offsetY);
  const SDL_Rect viewport{vx, vy, static_cast<int>(std::lround(box_.toPixelX(kScreenWidth))) - vx,
                          static_cast<int>(std::lround(box_.toPixelY(kScreenHeight))) - vy};
  viewport_ = viewport;
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  if (viewport.x <= 0 && viewport.y <= 0 && viewport.x + viewport.w >= outW &&
      viewport.y + viewport.h >= outH) {
    // No bars: one clear in the room's colour is the whole background,
    // unless an opaque picture drawn first covers all of it anyway.
    if (!coversView(commands, viewX, viewY)) {
      SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
      SDL_RenderClear(renderer_);
    }
    SDL_RenderSetClipRect(renderer_, &viewport);
  } else {
    // With bars showing, the whole output is cleared to black first, and the room's colour then
    // fills only the layout's part.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderSetClipRect(renderer_, &viewport);
    // The background fill needs no blending. Blending is turned on again afterwards because the
    // rectangles drawn later may be see-through.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderFillRect(renderer_, &viewport);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }

  // The order is the stacking: the world below, the adverts over it and the window's own notices
  // on top. The overlay is painted with the view at 0, 0, so it does not scroll with the room.
  paintCommands(commands, viewX, viewY, *this);
  drawAds(ads);
  paintCommands(overlay_, 0, 0, *this);
  SDL_RenderSetClipRect(renderer_, nullptr);
  trimSprites();
  trimScaled();
  // The texts get copies of their own because setOverlay() empties overlayTexts_, while repeats()
  // still has to compare the old overlay with the new one afterwards.
  shown_.overlay = overlay_;
  shown_.overlayTexts.clear();
  for (DrawCommand& c : shown_.overlay)
    if (!c.text.empty()) c.text = shown_.overlayTexts.keep(c.text);

  shown_.valid = true;
  shown_.commands = commands;
  // The canvas's texts last until its next frame: keep copies to compare with.
  shown_.texts.clear();
  for (DrawCommand& c : shown_.commands)
    if (!c.text.empty()) c.text = shown_.texts.keep(c.text);
  // This is the view with the shake already taken off. After a shaken frame it differs from the
  // world's own view, so repeats() has the picture drawn once more when the shake ends.
  shown_.viewX = viewX;
  shown_.viewY = viewY;
  shown_.clear = clear;
  shown_.banner = ads.bannerVisible();
  shown_.bannerBox = ads.bannerBox();
  shown_.card = ads.cardShowing();
}

// The strings behind the commands must last until this returns, since their characters are copied
// only in the loop, after the old texts are cleared.
void SdlRenderer::setOverlay(std::vector<DrawCommand> commands) {
  overlay_ = std::move(commands);
  overlayTexts_.clear();
  for (DrawCommand& c : overlay_)
    if (!c.text.empty()) c.text = overlayTexts_.keep(c.text);
}

bool SdlRenderer::coversView(const std::vector<DrawCommand>& commands, double viewX,
                             double viewY) const {
  // The first picture painted (the world's, in paint order) drawn as it is:
  // whole pixels, unscaled, opaque, from a picture made for this scale.
  const auto first = std::find_if(commands.begin(), commands.end(),
                                  [](const DrawCommand& c) { return c.layer != Layer::Overlay; });
  // The tint is not checked, as a tinted opaque picture still hides what is under it. Any turn,
  // scaling, fading or bad sprite number gives false, which costs no more than a clear.
  if (first == commands.end() || first->type != DrawCommand::Type::Sprite || first->sprite < 0 ||
      first->sprite >= static_cast<int>(sprites_.size()) || first->angle != 0 ||
      first->xscale != 1 || first->yscale != 1 || alphaByte(first->alpha) != 255)
    return false;
  const SpriteSlot& slot = sprites_[static_cast<std::size_t>(first->sprite)];
  const SpriteInfo& info = registry_.sprites()[first->sprite];
  // A picture left over from another scale or raster tier would be stretched, and one of several
  // sub-images is not drawn whole, so neither counts.
  if (!drawable(slot) || !slot.opaque || slot.builtGeneration != generation_ ||
      slot.builtTier != kTierPlain || info.frames > 1)
    return false;
  const bool screen = first->layer == Layer::Screen;
  const double s = box_.scale;
  const Placement p = place(box_.toPixelX(first->x - (screen ? 0 : viewX)),
                            box_.toPixelY(first->y - (screen ? 0 : viewY)), info.width * s,
                            info.height * s, info.originX * s, info.originY * s, 1, 1);
  // Placed as the software renderer places it (truncated), at its own size.
  const int x = static_cast<int>(f(p.x)), y = static_cast<int>(f(p.y));
  const int w = static_cast<int>(f(p.w)), h = static_cast<int>(f(p.h));
  return w == slot.texW && h == slot.texH && x <= viewport_.x && y <= viewport_.y &&
         x + w >= viewport_.x + viewport_.w && y + h >= viewport_.y + viewport_.h;
}

// False until a frame has been drawn and again after updateLayout() has changed the layout. The
// comparison is exact, and a shaking canvas never counts as a repeat. The banner's place matters
// only while the banner is showing.
bool SdlRenderer::repeats(const World& world, const AdPlaceholder& ads) const {
  const Box b = ads.bannerBox();
  return shown_.valid && shown_.viewX == world.viewX && shown_.viewY == world.viewY &&
         world.canvas().shakeX == 0 && world.canvas().shakeY == 0 &&
         shown_.clear == (world.hasRoom() ? world.room().clearColour : kBlack) &&
         shown_.banner == ads.bannerVisible() && shown_.card == ads.cardShowing() &&
         (!shown_.banner || (shown_.bannerBox.left == b.left && shown_.bannerBox.top == b.top)) &&
         shown_.commands == world.canvas().commands() && shown_.overlay == overlay_;
}

void SdlRenderer::drawSprite(const DrawCommand& c, double shiftX, double shiftY) {
  if (c.sprite < 0 || c.sprite >= registry_.sprites().size()) return;
  const SpriteInfo& info = registry_.sprites()[c.sprite];
  // The larger of the two scales decides how finely the picture is rasterised. The sign is dropped
  // because a negative scale only mirrors.
  const double enlarge = std::max(std::fabs(c.xscale), std::fabs(c.yscale));
  SpriteSlot* slot = sprite(c.sprite, rasterTier(enlarge));
  if (!slot) {
    // Without a picture yet, the sprite is left out of this frame. Only one of backdrop size,
    // above kBackdropPixels and up to kLargePixels, marks the frame as incomplete; a smaller one
    // simply appears in a later frame.
    const double pixels = static_cast<double>(info.width) * info.height * box_.scale * box_.scale;
    if (pixels > kBackdropPixels && pixels <= kLargePixels) complete_ = false;
    return;
  }
  const double s = box_.scale;
  const Placement p =
      place(box_.toPixelX(c.x - shiftX), box_.toPixelY(c.y - shiftY), info.width * s,
            info.height * s, info.originX * s, info.originY * s, c.xscale, c.yscale);
  if (!drawable(*slot)) {
    // No picture: a magenta frame of the sprite's size marks the spot.
    warnOnce("missing:" + info.name, "no picture for " + info.name + " (" + assetDir_ +
                                         "/sprites/" + info.name + ".svg); drawing a box");
    // The frame is 2 layout units thick but at least one pixel, so it still shows in a tiny
    // window: at scale 0.2 the thickness rounds to 0 and is raised to 1.
    const double t = std::max(1.0, std::round(2 * s));
    SDL_SetRenderDrawColor(renderer_, 255, 0, 255, alphaByte(c.alpha));
    const SDL_FRect sides[] = {{f(p.x), f(p.y), f(p.w), f(t)},
                               {f(p.x), f(p.y + p.h - t), f(p.w), f(t)},
                               {f(p.x), f(p.y), f(t), f(p.h)},
                               {f(p.x + p.w - t), f(p.y), f(t), f(p.h)}};
    SDL_RenderFillRectsF(renderer_, sides, 4);
    return;
  }
  const int frames = slot->strip ? std::max(1, info.frames) : 1;  // else one picture for all
  // Wraps the sub-image number into range, negative ones too: with 4 frames, 5 gives 1, and -1
  // gives -1 + 4 = 3.
  const int frame = ((c.subimage % frames) + frames) % frames;
  // Both edges of a slice are rounded from the full width, so neighbours share an edge with no gap
  // or overlap. A texture 101 wide with 4 frames is cut at 0, 25, 51, 76 and 101, which makes
  // frame 1 26 pixels wide.
  const int x0 = static_cast<int>(std::lround(static_cast<double>(slot->texW) * frame / frames));
  const int x1 =
      static_cast<int>(std::lround(static_cast<double>(slot->texW) * (frame + 1) / frames));
  const SDL_Rect src{x0, 0, x1 - x0, slot->texH};
  const SDL_FRect dst{f(p.x), f(p.y), f(p.w), f(p.h)};
  const SDL_FPoint pivot{f(p.pivotX), f(p.pivotY)};
  const int flip = (p.flipX ? SDL_FLIP_HORIZONTAL : 0) | (p.flipY ? SDL_FLIP_VERTICAL : 0);
  // Wholly outside the view (for a turned picture: outside the circle its
  // corners sweep around the pivot): nothing to draw.
  const double reach = c.angle == 0 ? 0 : std::hypot(p.w, p.h);
  // The reach is the picture's diagonal: a turned picture of 30 by 40 has a reach of 50, so with
  // its pivot at 100 it is tested as spanning 50 to 150.
  const double left = c.angle == 0 ? p.x : p.x + p.pivotX - reach;
  const double top = c.angle == 0 ? p.y : p.y + p.pivotY - reach;
  const double right = c.angle == 0 ? p.x + p.w : p.x + p.pivotX + reach;
  const double bottom = c.angle == 0 ? p.y + p.h : p.y + p.pivotY + reach;
  const bool outside = right < viewport_.x || bottom < viewport_.y ||
                       left > viewport_.x + viewport_.w || top > viewport_.y + viewport_.h;
  const Uint8 alpha = alphaByte(c.alpha);
  // The software renderer places pictures on whole pixels (truncated).
  const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                    static_cast<int>(dst.h)};
  // A packed picture has no texture to tint, fade, turn or stretch, so only a plain one-to-one
  // draw can use it. Anything else asks for a texture and draws nothing in this call.
  if (slot->packedOnly) {
    if (c.angle == 0 && flip == 0 && alpha == 255 && c.colour == kWhite && at.w == src.w &&
        at.h == src.h) {
      trace(nullptr, &src, dst, 0, nullptr, 0);
      if (outside || drawPacked(*slot, src, at)) return;
    }
    // Drawn some other way: that needs it as a texture (shown once made).
    slot->wantTexture = true;
    // Clearing the queued marks makes the sprite count as not yet asked for, so that the earlier
    // request does not stand in for this one.
    slot->queuedGeneration = slot->queuedTier = 0;
    queue(c.sprite);
    return;
  }
  if (slot->solidOnly) {
    if (c.angle == 0 && flip == 0 && alpha == 255 && c.colour == kWhite && at.w == src.w &&
        at.h == src.h) {
      if (trace_) {  // as a plain loop would draw it: a blended fill of its pixel
        TracedDraw d;
        d.dst = dst;
        // The pixel is packed as alpha, red, green and blue from the top byte down: 0x80000000 is
        // traced as black with an alpha of 128.
        d.r = static_cast<Uint8>(slot->solidPixel >> 16);
        d.g = static_cast<Uint8>(slot->solidPixel >> 8);
        d.b = static_cast<Uint8>(slot->solidPixel);
        d.a = static_cast<Uint8>(slot->solidPixel >> 24);
        trace_->push_back(d);
      }
      if (outside || drawSolid(*slot, at)) return;
    }
    slot->wantTexture = true;  // drawn some other way: made as a texture
    slot->queuedGeneration = slot->queuedTier = 0;
    queue(c.sprite);
    return;
  }
  // An opaque picture drawn whole and unturned covers what is under it: no
  // blending needed.
  const SDL_BlendMode blend =
      slot->opaque && alpha == 255 && c.angle == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  // Set before the paths part, because trace() reads these values back from the texture and
  // stretchDirect() applies them as set on it.
  SDL_SetTextureColorMod(slot->texture, c.colour.r, c.colour.g, c.colour.b);
  SDL_SetTextureAlphaMod(slot->texture, alpha);
  // Sizes are compared after truncation: a picture 60 wide that is to be drawn 60.7 wide counts as
  // unscaled.
  const bool stretched = software_ && !outside && c.angle == 0 && flip == 0 && at.w > 0 &&
                         at.h > 0 && (at.w != src.w || at.h != src.h);
  // Scaled: from a kept copy when it is drawn at this size frame after
  // frame, else stretched straight into the frame (or, where that cannot
  // be, from a copy made for this draw).
  const bool direct = stretched && canStretchDirect(slot->texture);
  SDL_Rect part{};
  // Up to three tries follow. Where a direct stretch is possible, this first call returns a copy
  // only for a picture that was drawn at this size in the frame before too. Otherwise the picture
  // is stretched straight into the frame, and if that fails a copy is asked for after all.
  SDL_Texture* kept = stretched ? scaled(slot->texture, src, at.w, at.h, part, direct) : nullptr;
  // An empty list means the cover has not been looked for yet. The single 0 stored on failure
  // keeps the search from being repeated at every draw, and its length of 1 cannot match the even
  // length tested below, so it is not taken for real data.
  if (!kept && direct && blend == SDL_BLENDMODE_BLEND && slot->covered.empty() && slot->texture &&
      !findCover(*slot, frames))
    slot->covered.assign(1, 0);  // unreadable: stretched whole
  // Two numbers are kept per row, sub-image after sub-image: with 50 rows, the rows of sub-image 2
  // start at 2 * 50 * 2 = 200.
  const std::uint16_t* covered =
      slot->covered.size() == static_cast<std::size_t>(frames) * slot->texH * 2
          ? slot->covered.data() + static_cast<std::size_t>(frame) * slot->texH * 2
          : nullptr;
  // Traced only once the stretch has worked; otherwise the copy made below would record the same
  // draw a second time.
  if (!kept && direct && stretchDirect(slot->texture, src, at, blend, covered)) {
    trace(slot->texture, &src, dst, -c.angle, &pivot, flip);  // as a plain loop draws it
    return;
  }
  if (!kept && stretched && direct) kept = scaled(slot->texture, src, at.w, at.h, part);
  if (kept) {
    trace(slot->texture, &src, dst, -c.angle, &pivot, flip);  // as a plain loop draws it
    // A kept copy is found by source and size, not by colour, so draws of different tints can
    // share it and have to set their own values each time.
    SDL_SetTextureColorMod(kept, c.colour.r, c.colour.g, c.colour.b);
    SDL_SetTextureAlphaMod(kept, alpha);
    SDL_SetTextureBlendMode(kept, blend);
    if (!blendDirect(kept, &part, at)) SDL_RenderCopy(renderer_, kept, &part, &at);
    return;
  }
  SDL_SetTextureBlendMode(slot->texture, blend);
  // The game's angles turn counter-clockwise; SDL's turn clockwise.
  copy(slot->texture, &src, dst, -c.angle, &pivot, flip, !outside);
}

bool SdlRenderer::stretchesWhole(const SDL_Rect& at) const {
  // SDL stretches a picture whole before cutting it to the window; only
  // one cut by the clip of the bars alone is stretched in part.
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const bool noBars = viewport_.x <= 0 && viewport_.y <= 0 && viewport_.x + viewport_.w >= outW &&
                      viewport_.y + viewport_.h >= outH;
  const bool inside = at.x >= viewport_.x && at.y >= viewport_.y &&
                      at.x + at.w <= viewport_.x + viewport_.w &&
                      at.y + at.h <= viewport_.y + viewport_.h;
  return noBars || inside;
}

// A rectangle that only touches the view's edge counts as outside: one at 60 and 40 wide ends at
// 100, and shows nothing in a view that starts at 100.
bool SdlRenderer::outsideView(const SDL_Rect& at) const {
  return at.x + at.w <= viewport_.x || at.y + at.h <= viewport_.y ||
         at.x >= viewport_.x + viewport_.w || at.y >= viewport_.y + viewport_.h;
}

// The corners may come in any order, as they are sorted before use.
void SdlRenderer::fillLayoutRect(double x1, double y1, double x2, double y2, Colour colour,
                                 double alpha) {
  const double l = box_.toPixelX(std::min(x1, x2)), t = box_.toPixelY(std::min(y1, y2));
  const double r = box_.toPixelX(std::max(x1, x2)), b = box_.toPixelY(std::max(y1, y2));
  const SDL_FRect rect{f(l), f(t), f(r - l), f(b - t)};
  fill(rect, colour, alphaByte(alpha));
}

void SdlRenderer::outlineLayoutRect(double x1, double y1, double x2, double y2, Colour colour,
                                    double alpha, double thickness) {
  const double l = box_.toPixelX(std::min(x1, x2)), t = box_.toPixelY(std::min(y1, y2));
  const double r = box_.toPixelX(std::max(x1, x2)), b = box_.toPixelY(std::max(y1, y2));
  // Thickness is rounded to whole pixels and is at least 1: 3 units at scale 1.5 give 4.5, drawn
  // as 5. The outline lies inside the rectangle.
  const double w = std::max(1.0, std::round(thickness * box_.scale));
  const double iw = std::max(0.0, r - l), ih = std::max(0.0, b - t);
  // The upright sides start below the top bar and end above the bottom one, so that a see-through
  // outline is not blended twice at its corners. In a rectangle too low for that, their height is
  // held at 0.
  const SDL_FRect sides[] = {{f(l), f(t), f(iw), f(w)},
                             {f(l), f(b - w), f(iw), f(w)},
                             {f(l), f(t + w), f(w), f(std::max(0.0, ih - 2 * w))},
                             {f(r - w), f(t + w), f(w), f(std::max(0.0, ih - 2 * w))}};
  SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, alphaByte(alpha));
  SDL_RenderFillRectsF(renderer_, sides, 4);
}

void SdlRenderer::drawRect(const DrawCommand& c, double shiftX, double shiftY) {
  if (c.filled)
    fillLayoutRect(c.x - shiftX, c.y - shiftY, c.x2 - shiftX, c.y2 - shiftY, c.colour, c.alpha);
  else
    outlineLayoutRect(c.x - shiftX, c.y - shiftY, c.x2 - shiftX, c.y2 - shiftY, c.colour, c.alpha,
                      1);
}

void SdlRenderer::drawText(const DrawCommand& c, double shiftX, double shiftY) {
  if (c.text.empty()) return;
  const double s = box_.scale;
  // Unscaled, unturned text takes the crisp path with its outline composed in; the rest is drawn
  // from a white picture that is placed like a sprite.
  const bool plain = c.xscale == 1 && c.yscale == 1 && c.angle == 0;
  const Uint8 alpha = alphaByte(c.alpha);
  // Width of the outline and shadow in pixels: 1.5 at scale 1 rounds to 2, and scale 2 gives 3.
  const int d = std::max(1, static_cast<int>(std::lround(1.5 * s)));
  if (plain) {
    if (alpha == 0) return;
    // Plain text lands on whole pixels, one texel per pixel: crisp. Light
    // text gets a dark outline and a drop shadow, dark text a light outline,
    // so that every colour reads on the brightest and the snowiest field.
    // The look is composed into the text's picture (for each colour and
    // alpha it is drawn in): one copy a frame.
    const TextEntry* e =
        text(c.font, c.text, c.wrapWidth < 0 ? -1 : c.wrapWidth * s,
             c.lineSpacing < 0 ? -1 : c.lineSpacing * s, c.halign, &c.colour, alpha, d);
    if (!e) return;
    // The text's own size, without the outline and shadow around it.
    const int luma = (c.colour.r * 3 + c.colour.g * 6 + c.colour.b) / 10;
    // The border takes d on the left and top; on the right and bottom it is 2 * d for light text
    // and d for dark. With d = 2, light text in a picture 106 wide is 100 wide itself. Centred on
    // 400 it starts at 350, so the picture goes to 348. The brightness limit must match the one
    // the look was composed with.
    const int tw = e->w - (luma > 110 ? 3 : 2) * d, th = e->h - (luma > 110 ? 3 : 2) * d;
    const double ox = c.halign == HAlign::Left ? 0 : c.halign == HAlign::Centre ? tw / 2.0 : tw;
    const double oy = c.valign == VAlign::Top ? 0 : c.valign == VAlign::Middle ? th / 2.0 : th;
    const double ax = box_.toPixelX(c.x - shiftX), ay = box_.toPixelY(c.y - shiftY);
    // Colour and alpha are already in the picture, so tinting it again would apply them twice.
    SDL_SetTextureColorMod(e->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(e->texture, 255);
    const SDL_Rect dst{roundedInt(ax - ox) - d, roundedInt(ay - oy) - d, e->w, e->h};
    copy(e->texture, nullptr, whole(dst), 0, nullptr, 0);
    return;
  }
  // No look is passed, so this picture is plain white. One picture then serves whatever colour and
  // alpha the text is drawn in, and a fading pop-up needs no new one as its alpha changes.
  const TextEntry* e = text(c.font, c.text, c.wrapWidth < 0 ? -1 : c.wrapWidth * s,
                            c.lineSpacing < 0 ? -1 : c.lineSpacing * s, c.halign);
  if (!e) return;
  const double ox = c.halign == HAlign::Left ? 0 : c.halign == HAlign::Centre ? e->w / 2.0 : e->w;
  const double oy = c.valign == VAlign::Top ? 0 : c.valign == VAlign::Middle ? e->h / 2.0 : e->h;
  const double ax = box_.toPixelX(c.x - shiftX), ay = box_.toPixelY(c.y - shiftY);
  SDL_SetTextureColorMod(e->texture, c.colour.r, c.colour.g, c.colour.b);
  SDL_SetTextureAlphaMod(e->texture, alpha);
  const Placement p = place(ax, ay, e->w, e->h, ox, oy, c.xscale, c.yscale);
  const SDL_FRect dst{f(p.x), f(p.y), f(p.w), f(p.h)};
  const SDL_FPoint pivot{f(p.pivotX), f(p.pivotY)};
  const int flip = (p.flipX ? SDL_FLIP_HORIZONTAL : 0) | (p.flipY ? SDL_FLIP_VERTICAL : 0);
  const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                    static_cast<int>(dst.h)};
  if (software_ && c.angle == 0 && flip == 0 && at.w > 0 && at.h > 0 &&
      (at.w != e->w || at.h != e->h) && stretchesWhole(at)) {
    // Scaled (a kill's pop-up): its text stretched once and kept, then
    // tinted and blended unscaled each frame, as SDL would after stretching
    // it into a scratch picture every frame.
    trace(e->texture, nullptr, dst, 0, &pivot, 0);
    SDL_Rect part{};
    // Checked after tracing, so that the trace still holds a draw that shows nothing.
    if (alpha == 0 || outsideView(at)) return;
    const bool direct = canStretchDirect(e->texture);
    // The same three tries as in drawSprite(): a steady copy, then a direct stretch, then a copy
    // made regardless. If none of them works, the draw falls through to the plain copy at the end.
    SDL_Texture* kept = scaled(e->texture, {0, 0, e->w, e->h}, at.w, at.h, part, direct);
    if (!kept && direct && stretchDirect(e->texture, {0, 0, e->w, e->h}, at, SDL_BLENDMODE_BLEND))
      return;
    if (!kept && direct) kept = scaled(e->texture, {0, 0, e->w, e->h}, at.w, at.h, part);
    if (kept) {
      SDL_SetTextureColorMod(kept, c.colour.r, c.colour.g, c.colour.b);
      SDL_SetTextureAlphaMod(kept, alpha);
      SDL_SetTextureBlendMode(kept, SDL_BLENDMODE_BLEND);
      if (!blendDirect(kept, &part, at)) SDL_RenderCopy(renderer_, kept, &part, &at);
      return;
    }
  }
  copy(e->texture, nullptr, dst, -c.angle, &pivot, flip);
}

// Takes layout coordinates with no view shift, so labels stay put while the room scrolls.
void SdlRenderer::drawLabel(int font, const std::string& s, double x, double y, Colour colour,
                            HAlign h, VAlign v) {
  DrawCommand c;
  c.type = DrawCommand::Type::Text;
  c.font = font;
  c.text = s;
  c.x = x;
  c.y = y;
  c.colour = colour;
  c.halign = h;
  c.valign = v;
  drawText(c, 0, 0);
}

void SdlRenderer::drawAds(const AdPlaceholder& ads) {
  const int small = overlayFont_, label = overlayFont_ + 1, body = overlayFont_ + 2,
            title = overlayFont_ + 3;
  // The banner is left out while the full card is up, as the card covers the whole layout.
  if (ads.bannerVisible() && !ads.cardShowing()) {
    const Box b = ads.bannerBox();
    fillLayoutRect(b.left, b.top, b.right, b.bottom, {245, 243, 230}, 1);
    outlineLayoutRect(b.left, b.top, b.right, b.bottom, {90, 90, 90}, 1, 2);
    // The yellow tag runs from 6 to 96 units in from the left, so its label is centred at 51. The
    // other label is centred in what is left of the banner.
    fillLayoutRect(b.left + 6, b.top + 8, b.left + 96, b.bottom - 8, {250, 200, 40}, 1);
    drawLabel(label, "ADVERT", b.left + 51, (b.top + b.bottom) / 2, {40, 40, 40});
    drawLabel(small, "Banner placeholder", (b.left + 96 + b.right) / 2, (b.top + b.bottom) / 2,
              {60, 60, 60});
  }
  if (ads.cardShowing()) {
    fillLayoutRect(0, 0, kScreenWidth, kScreenHeight, {14, 16, 22}, 1);
    // Centred in the 1136 by 640 layout: 218 to 918 has its middle at 568, and 120 to 520 at 320.
    const double l = 218, t = 120, r = 918, b = 520;
    fillLayoutRect(l, t, r, b, {38, 42, 54}, 1);
    outlineLayoutRect(l, t, r, b, {210, 210, 210}, 1, 3);
    drawLabel(title, "ADVERT", kScreenWidth / 2, 250, {255, 205, 70});
    drawLabel(body, "Advert \u2014 tap to close", kScreenWidth / 2, 360, kWhite);
    drawLabel(small, "Placeholder: no advertising network on desktop", kScreenWidth / 2, 440,
              {160, 165, 180});
  }
}

// Drawn after render() and not recorded in shown_, so repeats() knows nothing of this card;
// whoever shows or removes it has to ask for the redraw.
void SdlRenderer::drawPausedCard() {
  const int body = overlayFont_ + 2, title = overlayFont_ + 3;
  fillLayoutRect(0, 0, kScreenWidth, kScreenHeight, {10, 12, 18}, 0.6);
  const double l = 318, t = 200, r = 818, b = 440;
  fillLayoutRect(l, t, r, b, {38, 42, 54}, 0.95);
  outlineLayoutRect(l, t, r, b, {255, 205, 70}, 1, 3);
  drawLabel(title, "PAUSED", kScreenWidth / 2, 290, {255, 205, 70});
  drawLabel(body, "Tap or press a key to play on", kScreenWidth / 2, 380, kWhite);
}

// Reads the back buffer, so it belongs after render() and before present(), which leaves the
// buffer's contents undefined.
bool SdlRenderer::saveScreenshot(const std::string& path) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  // The file is written only if the pixels could be read. A failure of either step is logged, and
  // the surface is freed in both cases.
  bool ok =
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (ok) ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) SDL_Log("eightgrounds: cannot save screenshot %s: %s", path.c_str(), SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace eg
