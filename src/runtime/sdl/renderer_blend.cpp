// The software renderer's own blending: pictures drawn straight into the
// window's pixels, packed field backgrounds, stretched copies.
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
#include "runtime/sdl/renderer.h"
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

// ---- the software renderer's own blending

namespace {

// A surface over a locked picture's pixels (freed by the caller; the pixels stay).
SDL_Surface* over(void* pixels, int pitch, int w, int h, Uint32 format) {
  // The surface borrows the memory it is given, so it must be freed before the picture is
  // unlocked. The pitch is in bytes, and the result is null when SDL cannot make the surface.
  return SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format);
}

// Both formats keep red, green and blue in the same bits and differ only in the top byte, which is
// alpha in one and unused in the other. That lets ARGB8888 pixels be blended into either without
// moving channels about.
bool sameColourBytes(Uint32 target) {
  return target == SDL_PIXELFORMAT_RGB888 || target == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

// Null tells the caller to leave the drawing to SDL. That happens while a render target is set,
// because the pixels belong to a texture then, and when the surface is not one of the two accepted
// 32-bit layouts. A surface in drawInto_ goes before the window's own.
SDL_Surface* SdlRenderer::directTarget() {
  if (!software_ || SDL_GetRenderTarget(renderer_)) return nullptr;
  SDL_Surface* s = drawInto_;
  if (!s) {
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    s = window ? SDL_GetWindowSurface(window) : nullptr;
  }
  return s && s->format->BytesPerPixel == 4 && sameColourBytes(s->format->format) ? s : nullptr;
}

// Cuts dst down to what the target and the clip let through, leaving it in `to`. A dst of {-10, 5,
// 50, 20} on a 640 by 480 target without a clip gives {0, 5, 40, 20}. False means nothing is in
// view, which callers report as a finished draw; `to` is not to be used then.
bool SdlRenderer::startDirect(SDL_Surface* target, const SDL_Rect& dst, SDL_Rect& to) {
  SDL_RenderFlush(renderer_);  // whatever SDL was asked to draw before this comes first
  // The renderer's clip, as its own blit would meet it.
  SDL_Rect clip{0, 0, target->w, target->h};
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect c{};
    SDL_RenderGetClipRect(renderer_, &c);
    if (!SDL_IntersectRect(&c, &clip, &clip)) return false;
  }
  to = dst;
  return SDL_IntersectRect(&to, &clip, &to);
}

// Draws a picture at its own size. True means the draw is dealt with, even if nothing was in view;
// false means no pixel was written, so the caller can hand the same draw to SDL without blending
// it twice.
bool SdlRenderer::blendDirect(SDL_Texture* t, const SDL_Rect* src, const SDL_Rect& dst) {
  if (!software_) return false;
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  Uint8 r = 0, g = 0, b = 0, a = 0;
  if (SDL_QueryTexture(t, &format, &access, &tw, &th) != 0 ||
      access != SDL_TEXTUREACCESS_STREAMING || format != SDL_PIXELFORMAT_ARGB8888 ||
      SDL_GetTextureBlendMode(t, &mode) != 0 || mode != SDL_BLENDMODE_BLEND ||
      SDL_GetTextureColorMod(t, &r, &g, &b) != 0 || SDL_GetTextureAlphaMod(t, &a) != 0)
    return false;
  // The four values and together to 255 only if each is 255; a single 254 already clears a bit and
  // counts as a tint.
  const bool tinted = (r & g & b & a) != 255;
  const SDL_Rect whole{0, 0, tw, th};
  SDL_Rect from = src ? *src : whole, clipped{};
  // The clipped rectangle must equal the one asked for, so the part must lie wholly inside the
  // picture. An empty part fails the first test.
  if (!SDL_IntersectRect(&from, &whole, &clipped) || !SDL_RectEquals(&clipped, &from) ||
      dst.w != from.w || dst.h != from.h)
    return false;  // scaled or out of the picture: SDL's own path
  SDL_Surface* target = directTarget();
  // Tinted pixels are blended here into the window's usual RGB888 only.
  if (!target || (tinted && target->format->format != SDL_PIXELFORMAT_RGB888)) return false;
  SDL_Rect to{};
  if (!startDirect(target, dst, to)) return true;  // nothing of it in view
  // Whatever was cut off the left and top of dst is skipped in the picture too. With dst.x at -10
  // and to.x at 0, reading starts 10 columns further in. This holds because the sizes are equal.
  from.x += to.x - dst.x;
  from.y += to.y - dst.y;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  // Pitches are in bytes while these pointers step in whole pixels, hence the division by 4.
  const auto* s = static_cast<const std::uint32_t*>(pixels) +
                  static_cast<std::ptrdiff_t>(from.y) * (pitch / 4) + from.x;
  auto* d = static_cast<std::uint32_t*>(target->pixels) +
            static_cast<std::ptrdiff_t>(to.y) * (target->pitch / 4) + to.x;
  if (tinted)
    blendOverTinted(s, pitch / 4, d, target->pitch / 4, to.w, to.h, r, g, b, a);
  else
    blendOver(s, pitch / 4, d, target->pitch / 4, to.w, to.h);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_UnlockTexture(t);
  return true;
}

// Tests what can be known without the rectangles, format or blend mode. stretchDirect checks those
// itself and may still refuse after a true here.
bool SdlRenderer::canStretchDirect(SDL_Texture* t) {
  int access = 0;
  SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
  return software_ && LinearStretch::matchesSdl() &&
         SDL_QueryTexture(t, nullptr, &access, nullptr, nullptr) == 0 &&
         access == SDL_TEXTUREACCESS_STREAMING && SDL_GetTextureScaleMode(t, &scaleMode) == 0 &&
         scaleMode == SDL_ScaleModeLinear && directTarget();
}

// Records for each row of each frame the first column with any alpha and the column after the last
// one, both counted from the frame's left edge. stretchDirect reads pairs of this shape to skip
// empty margins. On false, slot.covered is left as it was.
bool SdlRenderer::findCover(SpriteSlot& slot, int frames) {
  void* pixels = nullptr;
  int pitch = 0;
  Uint32 format = 0;
  // Columns are stored in 16 bits, hence the limit on the width. The lock comes last in the chain,
  // so no earlier refusal leaves a texture locked.
  if (!slot.texture || SDL_QueryTexture(slot.texture, &format, nullptr, nullptr, nullptr) != 0 ||
      format != SDL_PIXELFORMAT_ARGB8888 || slot.texW > 65535 ||
      SDL_LockTexture(slot.texture, nullptr, &pixels, &pitch) != 0)
    return false;
  // Zeros stand for a bare row: its pair stays 0, 0, and equal ends are what stretchDirect tests
  // for.
  slot.covered.assign(static_cast<std::size_t>(frames) * slot.texH * 2, 0);
  for (int f = 0; f < frames; ++f) {
    // The sub-image's columns, cut as drawSprite cuts them.
    const int x0 = static_cast<int>(std::lround(static_cast<double>(slot.texW) * f / frames));
    // One frame's right edge comes from the same formula as the next one's left edge, so no column
    // is lost or shared. A width of 10 in 3 frames is cut at 0, 3, 7 and 10.
    const int x1 = static_cast<int>(std::lround(static_cast<double>(slot.texW) * (f + 1) / frames));
    for (int y = 0; y < slot.texH; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
      // Both ends move inwards to the first pixel with alpha. Gaps between covered pixels stay in
      // the span: with only columns 2 and 5 of a frame covered, it is 2 to 6. In a bare row the
      // two ends meet at x1.
      int first = x0, last = x1;
      while (first < x1 && (row[first] >> 24) == 0) ++first;
      while (last > first && (row[last - 1] >> 24) == 0) --last;
      std::uint16_t* span = &slot.covered[(static_cast<std::size_t>(f) * slot.texH + y) * 2];
      if (first < last) {
        span[0] = static_cast<std::uint16_t>(first - x0);
        span[1] = static_cast<std::uint16_t>(last - x0);
      }
    }
  }
  SDL_UnlockTexture(slot.texture);
  return true;
}

// Scales src onto dst one output row at a time. `covered`, when given, must hold a pair for each
// source row, counted from src's top left corner rather than the texture's. As in blendDirect,
// false means nothing was drawn and true includes a dst out of view.
bool SdlRenderer::stretchDirect(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst,
                                SDL_BlendMode blend, const std::uint16_t* covered) {
  if (!software_ || !LinearStretch::matchesSdl() || dst.w <= 0 || dst.h <= 0 || src.w <= 0 ||
      src.h <= 0)
    return false;
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
  Uint8 r = 0, g = 0, b = 0, a = 0;
  if (SDL_QueryTexture(t, &format, &access, &tw, &th) != 0 ||
      access != SDL_TEXTUREACCESS_STREAMING || SDL_GetTextureScaleMode(t, &scaleMode) != 0 ||
      scaleMode != SDL_ScaleModeLinear || SDL_GetTextureColorMod(t, &r, &g, &b) != 0 ||
      SDL_GetTextureAlphaMod(t, &a) != 0 || src.x < 0 || src.y < 0 || src.x + src.w > tw ||
      src.y + src.h > th)
    return false;
  const bool tinted = (r & g & b & a) != 255;
  SDL_Surface* target = directTarget();
  if (!target) return false;
  if (blend == SDL_BLENDMODE_BLEND) {
    // As blendDirect: a picture with alpha, tinted only into RGB888.
    if (format != SDL_PIXELFORMAT_ARGB8888 ||
        (tinted && target->format->format != SDL_PIXELFORMAT_RGB888))
      return false;
  } else if (blend != SDL_BLENDMODE_NONE || tinted || format != target->format->format) {
    return false;  // an opaque picture is copied as it is only
  }
  SDL_Rect to{};
  if (!startDirect(target, dst, to)) return true;  // nothing of it in view
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  // The stretch is set up for the whole of dst, not for the visible part, so a picture half out of
  // view is sampled just as it would be in full. stretch_ and stretchedRow_ are members reused
  // from call to call, and hold nothing to rely on afterwards.
  stretch_.set(src.w, src.h, dst.w, dst.h);
  stretchedRow_.resize(static_cast<std::size_t>(to.w));
  const auto* corner = static_cast<const std::uint32_t*>(pixels) +
                       static_cast<std::ptrdiff_t>(src.y) * (pitch / 4) + src.x;
  int coverLo = -1, coverHi = -1, x0 = 0, x1 = 0;  // the last row's cover, and its columns
  for (int y = to.y; y < to.y + to.h; ++y) {
    // The columns in view, and of those, with covered pixels only: a sample
    // of bare pixels alone is bare, and blending it changes nothing.
    int from = to.x - dst.x, until = from + to.w;
    // Skipping bare columns is right for blending only. A plain copy has to write every pixel,
    // bare ones included.
    if (covered && blend == SDL_BLENDMODE_BLEND) {
      int first = 0, second = 0;
      stretch_.rowsOf(y - dst.y, first, second);
      const std::uint16_t* a0 = covered + 2 * first;
      const std::uint16_t* a1 = covered + 2 * second;
      // A bare row's start of 0 must not pull the lower end down, so the other row's start is
      // taken instead: {0, 0} with {12, 30} gives 12 to 30, while {5, 20} with {12, 30} gives 5 to
      // 30. Two bare rows give 0 and 0, and the output row is skipped.
      const int lo = a0[0] == a0[1] ? a1[0] : a1[0] == a1[1] ? a0[0] : std::min(a0[0], a1[0]);
      const int hi = std::max(a0[1], a1[1]);
      if (lo >= hi) continue;
      // coverLo starts at -1, which no real cover matches, so x0 and x1 are worked out before
      // their first use.
      if (lo != coverLo || hi != coverHi) {  // neighbouring rows often share their cover
        coverLo = lo, coverHi = hi;
        stretch_.columnsReading(lo, hi, x0, x1);
      }
      // x0 and x1 count from dst's left edge, as `from` and `until` do, so the ranges can be
      // intersected directly.
      from = std::max(from, x0);
      until = std::min(until, x1);
      if (from >= until) continue;
    }
    // `from` counts from dst.x, not from to.x. dst.x may be negative, but the sum is at least to.x
    // and so stays inside the target.
    auto* d = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(target->pixels) +
                                               static_cast<std::ptrdiff_t>(y) * target->pitch) +
              dst.x + from;
    // Straight into the frame when it is only copied.
    std::uint32_t* row = blend == SDL_BLENDMODE_NONE ? d : stretchedRow_.data();
    stretch_.row(corner, pitch / 4, y - dst.y, from, until - from, row);
    if (blend == SDL_BLENDMODE_NONE) continue;
    // One row is blended at a time, so both pitches can be 0.
    if (tinted)
      blendOverTinted(row, 0, d, 0, until - from, 1, r, g, b, a);
    else
      blendOver(row, 0, d, 0, until - from, 1);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_UnlockTexture(t);
  return true;
}

// Takes over the bands in slot.packing and notes which result they came from. A moved-from
// container may hold anything valid, so it is cleared to be surely empty for the next packing.
void SdlRenderer::keepPacked(SpriteSlot& slot, const RasterResult& r) {
  slot.packed = std::move(slot.packing);
  slot.packing.clear();
  slot.packedGeneration = r.generation;
  slot.packedFormat = r.pixelFormat;
  slot.packedW = r.fullW;
  slot.packedH = r.fullH;
}

// Makes the slot a packed picture and builds the table drawPacked needs to start in the middle of
// a row. freeSprite runs first and must leave slot.packing alone, since keepPacked takes the bands
// from there afterwards.
void SdlRenderer::installPacked(SpriteSlot& slot, const RasterResult& r) {
  freeSprite(slot);
  keepPacked(slot, r);
  slot.bandsPacked = false;
  slot.bandsIn = 0;
  // Every row's run at each mark, found once.
  const int marks = (r.fullW + kRunMark - 1) / kRunMark;
  // One entry for each row and mark, laid out row by row; drawPacked must work out the same number
  // of marks to find them. The count is rounded up: if marks stood 64 apart, a width of 100 would
  // have two, at columns 0 and 64.
  slot.runsAt.assign(static_cast<std::size_t>(r.fullH) * marks, {});
  for (std::size_t b = 0; b < slot.packed.size(); ++b) {
    const PackedBand& band = *slot.packed[b];
    // A band opens with its first row and its number of rows. The runs follow from index 2, two
    // words each with the length first, and the rows come one after another, so `at` runs on from
    // row to row.
    std::size_t at = 2;
    for (std::uint32_t row = 0; row < band[1]; ++row) {
      const std::size_t y = band[0] + row;
      int x = 0, mark = 0;
      while (x < r.fullW) {
        const int end = x + static_cast<int>(band[at]);
        // Gives this run to each mark inside it. With marks 64 apart, a run over columns 50 to 199
        // takes those at 64, 128 and 192. `mark` is not reset between runs, so a mark keeps the
        // first run that reaches past it.
        for (; mark < marks && mark * kRunMark < end; ++mark)
          slot.runsAt[y * marks + mark] = {static_cast<std::uint32_t>(b),
                                           static_cast<std::uint32_t>(at), x};
        x = end;
        at += 2;
      }
    }
  }
  slot.packedOnly = true;
  slot.opaque = true;
  slot.texW = r.fullW;
  slot.texH = r.fullH;
  slot.builtGeneration = r.generation;
  slot.builtTier = r.tier;
  spriteBytes_ += slot.runsAt.size() * sizeof(SpriteSlot::RunMark);
}

// Unpacks part of a packed picture at its own size. dst must have src's size, which is not checked
// here, because rows and columns are matched one to one. False means there is no direct target or
// src reaches outside the picture.
bool SdlRenderer::drawPacked(const SpriteSlot& slot, const SDL_Rect& src, const SDL_Rect& dst) {
  SDL_Surface* target = directTarget();
  if (!target || src.x < 0 || src.y < 0 || src.x + src.w > slot.packedW ||
      src.y + src.h > slot.packedH)
    return false;
  SDL_Rect to{};
  if (!startDirect(target, dst, to)) return true;
  const int fromX = src.x + (to.x - dst.x), fromY = src.y + (to.y - dst.y);
  const int marks = (slot.packedW + kRunMark - 1) / kRunMark;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  for (int row = 0; row < to.h; ++row) {
    const std::size_t y = static_cast<std::size_t>(fromY + row);
    // The division rounds down to the mark at or before fromX, so the search starts near the
    // wanted column instead of at the row's beginning. With marks 64 apart, column 150 starts from
    // the mark at 128.
    const SpriteSlot::RunMark& m = slot.runsAt[y * marks + fromX / kRunMark];
    const PackedBand& band = *slot.packed[m.band];
    std::size_t at = m.at;
    // The loop below stops at the run that holds fromX. If the mark's run covers 120 to 139 and
    // the next 140 to 169, column 150 is found in the second, with x at 140.
    int x = m.x;  // where the run at `at` starts
    while (x + static_cast<int>(band[at]) <= fromX) x += static_cast<int>(band[at]), at += 2;
    auto* out =
        reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(target->pixels) +
                                         static_cast<std::ptrdiff_t>(to.y + row) * target->pitch) +
        to.x;
    unpackRuns(&band[at], x, fromX, to.w, out);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return true;
}

bool SdlRenderer::drawSolid(const SpriteSlot& slot, const SDL_Rect& dst) {
  SDL_Surface* target = directTarget();
  if (!target) return false;
  SDL_Rect to{};
  if (!startDirect(target, dst, to)) return true;
  // Refilled on each call, as both the visible width and the slot's pixel can differ from the last
  // one. A source pitch of 0 then makes blendOver read this row again for every line.
  solidRow_.assign(static_cast<std::size_t>(to.w), slot.solidPixel);
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  auto* d = static_cast<std::uint32_t*>(target->pixels) +
            static_cast<std::ptrdiff_t>(to.y) * (target->pitch / 4) + to.x;
  blendOver(solidRow_.data(), 0, d, target->pitch / 4, to.w, to.h);  // the one row, every row
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return true;
}

// Scales part of one streaming texture into another. The caller vouches that both are in `format`
// and that `to` measures w by h; only the pixel size of the format is checked here. False comes
// back if a lock, a surface or the stretch fails.
bool SdlRenderer::stretchInto(SDL_Texture* source, Uint32 format, const SDL_Rect& src,
                              SDL_Texture* to, int w, int h) {
  int access = 0, sw = 0, sh = 0;
  if (!software_ || SDL_QueryTexture(source, nullptr, &access, &sw, &sh) != 0 ||
      access != SDL_TEXTUREACCESS_STREAMING || SDL_BYTESPERPIXEL(format) != 4)
    return false;
  // Linear stays in force if the query below fails.
  SDL_ScaleMode scaleMode = SDL_ScaleModeLinear;
  SDL_GetTextureScaleMode(source, &scaleMode);
  // The same stretch SDL's software renderer runs when it copies a picture
  // into a picture of another size, done here between the two pictures'
  // pixels, so that the copy stays one that can be blended straight in.
  void *fromPixels = nullptr, *toPixels = nullptr;
  int fromPitch = 0, toPitch = 0;
  bool ok = false;
  if (SDL_LockTexture(source, nullptr, &fromPixels, &fromPitch) == 0) {
    if (SDL_LockTexture(to, nullptr, &toPixels, &toPitch) == 0) {
      SDL_Surface* a = over(fromPixels, fromPitch, sw, sh, format);
      SDL_Surface* b = over(toPixels, toPitch, w, h, format);
      SDL_Rect in = src;
      ok = a && b &&
           (scaleMode == SDL_ScaleModeNearest ? SDL_SoftStretch(a, &in, b, nullptr)
                                              : SDL_SoftStretchLinear(a, &in, b, nullptr)) == 0;
      // The surfaces point into locked pixels, so they go before the unlocking. SDL_FreeSurface
      // accepts null, which covers the case where just one of them could be made.
      SDL_FreeSurface(a);
      SDL_FreeSurface(b);
      SDL_UnlockTexture(to);
    }
    SDL_UnlockTexture(source);
  }
  return ok;
}

void SdlRenderer::copy(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle,
                       const SDL_FPoint* pivot, int flip, bool visible) {
  trace(t, src, dst, angle, pivot, flip);
  if (!visible) return;  // traced all the same: a plain loop would draw it
  // Whole pixels, as the software renderer cuts them.
  const SDL_Rect rect{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                      static_cast<int>(dst.h)};
  // Without a pivot, angle and flip are ignored. The fallback here gets the whole-pixel rectangle,
  // while the one for an unturned picture with a pivot gets the fractional dst.
  if (!pivot) {
    if (!blendDirect(t, src, rect)) SDL_RenderCopy(renderer_, t, src, &rect);
  } else if (angle == 0 && flip == 0) {
    // Unturned and unmirrored: a plain copy. The software renderer's turning
    // path clears and fills a scratch surface for every picture it draws.
    if (!blendDirect(t, src, rect)) SDL_RenderCopyF(renderer_, t, src, &dst);
  } else {
    SDL_RenderCopyExF(renderer_, t, src, &dst, angle, pivot, static_cast<SDL_RendererFlip>(flip));
  }
}

// Blends one colour over a rectangle, into RGB888 only. A width of 0.4 is cut to 0 and raised to
// 1, so a thin line still shows.
bool SdlRenderer::fillDirect(const SDL_FRect& rect, Colour colour, Uint8 alpha) {
  SDL_Surface* target = directTarget();
  if (!target || target->format->format != SDL_PIXELFORMAT_RGB888) return false;
  // Whole pixels, at least one each way, as the software renderer cuts them.
  const SDL_Rect at{static_cast<int>(rect.x), static_cast<int>(rect.y),
                    std::max(static_cast<int>(rect.w), 1), std::max(static_cast<int>(rect.h), 1)};
  SDL_Rect to{};
  if (!startDirect(target, at, to)) return true;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  blendFill(static_cast<std::uint32_t*>(target->pixels) +
                static_cast<std::ptrdiff_t>(to.y) * (target->pitch / 4) + to.x,
            target->pitch / 4, to.w, to.h, colour.r, colour.g, colour.b, alpha);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return true;
}

// The trace is written before a route is chosen, so it is the same whichever one draws. A full
// alpha has nothing to blend and goes to SDL, as does a translucent fill that fillDirect refuses.
void SdlRenderer::fill(const SDL_FRect& rect, Colour colour, Uint8 alpha) {
  if (trace_) {
    TracedDraw d;
    d.dst = rect;
    d.r = colour.r, d.g = colour.g, d.b = colour.b, d.a = alpha;
    trace_->push_back(d);
  }
  if (alpha < 255 && fillDirect(rect, colour, alpha)) return;
  SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, alpha);
  SDL_RenderFillRectF(renderer_, &rect);
}

}  // namespace eg
