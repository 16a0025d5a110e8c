// The SDL renderer's pictures: rasterised in the background, kept as
// textures within a budget, let go when not drawn lately, scaled copies for
// the software renderer.
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "runtime/picture_hashes.h"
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

namespace {

// The SHA-256 the shipped picture of that name has, or "" when none is shipped.
std::string shippedHash(const std::string& name) {
  const auto* first = std::begin(kShippedPictures);
  const auto* last = std::end(kShippedPictures);
  const auto* it = std::lower_bound(
      first, last, name,
      [](const ShippedPicture& p, const std::string& n) { return std::string_view(p.name) < n; });
  return it != last && name == it->name ? it->sha256 : "";
}

}  // namespace

// ---- pictures

void SdlRenderer::freeSprite(SpriteSlot& slot) {
  if (slot.solidOnly) {
    slot.solidOnly = false;
    slot.texW = slot.texH = 0;
    slot.builtGeneration = 0;
    slot.builtTier = 0;
  }
  if (slot.packedOnly) {
    // The packed bands stay (as for any field let go); only the marks go.
    slot.packedOnly = false;
    spriteBytes_ -= slot.runsAt.size() * sizeof(SpriteSlot::RunMark);
    slot.runsAt = {};
    slot.texW = slot.texH = 0;
    slot.builtGeneration = 0;
    slot.builtTier = 0;
  }
  slot.covered = {};
  if (!slot.texture) return;
  dropScaled(slot.texture);
  SDL_DestroyTexture(slot.texture);
  slot.texture = nullptr;
  const std::size_t bytes =
      static_cast<std::size_t>(slot.texW) * static_cast<std::size_t>(slot.texH) * 4;
  spriteBytes_ -= bytes;
  freedSinceTrim_ += bytes;
  slot.texW = slot.texH = 0;
  slot.builtGeneration = 0;
  slot.builtTier = 0;
}

RasterJob SdlRenderer::jobFor(int index) const {
  const SpriteInfo& info = registry_.sprites()[index];
  const SpriteSlot& slot = sprites_[static_cast<std::size_t>(index)];
  RasterJob job;
  job.index = index;
  job.generation = generation_;
  job.path = assetDir_ + "/sprites/" + info.name + ".svg";
  job.svg = slot.svg;
  if (slot.svg) job.strip = slot.strip;
  job.width = std::max(1, info.width);
  job.height = std::max(1, info.height);
  job.frames = std::max(1, info.frames);
  job.tier = slot.tier;
  job.pixelsPerUnit = box_.scale * slot.tier / kTierPlain;
  job.maxTextureW = maxTextureW_;
  job.maxTextureH = maxTextureH_;
  if (checkPictures_) job.sha256 = shippedHash(info.name);
  job.solidAllowed = software_ && !slot.wantTexture;
  if (slot.packedGeneration == generation_ && !slot.packed.empty()) {
    job.packed = slot.packed;
    job.packedFormat = slot.packedFormat;
    job.packedW = slot.packedW;
    job.packedH = slot.packedH;
  }
  const double wide = std::max(1.0, info.width * job.frames * job.pixelsPerUnit);
  const double pixels = wide * info.height * job.pixelsPerUnit;
  if (slot.wholeOnly) return job;
  if (pixels > kLargePixels) {
    job.bandRows = std::max(16, static_cast<int>(kBandBytes / (4 * wide)));
    job.packBands = true;
  } else if (job.frames > 1 && pixels > kBandedSpritePixels) {
    job.bandRows = std::max(16, static_cast<int>(kSpriteBandBytes / (4 * wide)));
  }
  return job;
}

int SdlRenderer::rasterThreads() {
  // A few, so that a picture wanted now need not wait behind a field
  // background; never all the cores.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 3);
}

void SdlRenderer::queue(int index, bool first) {
  SpriteSlot& slot = sprites_[static_cast<std::size_t>(index)];
  if (slot.queuedGeneration == generation_ && slot.queuedTier >= slot.tier) return;
  slot.queuedGeneration = generation_;
  slot.queuedTier = slot.tier;
  roomForQueued(slot);
  if (first)
    worker_.submitFirst(jobFor(index));
  else
    worker_.submit(jobFor(index));
}

void SdlRenderer::roomForQueued(SpriteSlot& slot) {
  // Room in the budget for the pictures on their way as well, so that the
  // next level's are not rasterised while all of the last level's are held.
  // A field background counts one band: the most of it a worker holds.
  const RasterJob job = jobFor(static_cast<int>(&slot - sprites_.data()));
  const double pixels = static_cast<double>(job.width) * job.frames * job.height *
                        job.pixelsPerUnit * job.pixelsPerUnit;
  slot.queuedBytes = static_cast<std::size_t>(pixels > kLargePixels ? kBandBytes : pixels * 4);
  std::size_t coming = 0;
  for (const SpriteSlot& s : sprites_)
    if (s.queuedGeneration == generation_) coming += s.queuedBytes;
  makeRoom(coming);
}

SDL_Texture* SdlRenderer::newTexture(Uint32 format, int w, int h) {
  return SDL_CreateTexture(
      renderer_, format, software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
}

SDL_Texture* SdlRenderer::textureFrom(SDL_Surface* surface) {
  if (!software_) return SDL_CreateTextureFromSurface(renderer_, surface);
  // The format SDL would pick for it: the renderer's first with alpha, or without.
  const Uint32 format = SDL_ISPIXELFORMAT_ALPHA(surface->format->format) ? SDL_PIXELFORMAT_ARGB8888
                                                                         : SDL_PIXELFORMAT_RGB888;
  SDL_Surface* pixels =
      surface->format->format == format ? surface : SDL_ConvertSurfaceFormat(surface, format, 0);
  if (!pixels) return nullptr;
  SDL_Texture* t = uploaded(format, pixels);
  if (pixels != surface) SDL_FreeSurface(pixels);
  return t;  // blended when it has alpha, as SDL makes a new texture
}

SDL_Texture* SdlRenderer::uploaded(Uint32 format, SDL_Surface* pixels) {
  SDL_Texture* t = newTexture(format, pixels->w, pixels->h);
  if (!t) return nullptr;  // the bytes are not in the order the format names
  if (SDL_MUSTLOCK(pixels)) SDL_LockSurface(pixels);
  const int updated = SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch);
  if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);
  if (updated != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  return t;
}

SDL_Texture* SdlRenderer::makeTexture(const RasterResult& r) {
  if (!r.pixelFormat || r.pixelFormat == r.surface->format->format) return textureFrom(r.surface);
  return uploaded(r.pixelFormat, r.surface);
}

bool SdlRenderer::accept(RasterResult&& r) {
  SpriteSlot& slot = sprites_[static_cast<std::size_t>(r.index)];
  const SpriteInfo& info = registry_.sprites()[r.index];
  for (const std::string& w : r.warnings) warnOnce(w, w);
  // Queued until the last band of a picture in bands is in. A picture at a
  // lower tier than the one queued since (drawn enlarged meanwhile) leaves
  // that one queued, so it is not asked for twice.
  if (r.generation == slot.queuedGeneration && r.tier >= slot.queuedTier && r.band + 1 >= r.bands)
    slot.queuedGeneration = slot.queuedTier = 0;
  if (r.svg) slot.svg = r.svg;
  slot.strip = r.strip;
  bool taken = false;
  // Wanted unless there is a picture for this scale already (and a texture
  // if one was asked for).
  const bool current =
      r.generation == generation_ &&
      !((slot.texture || ((slot.packedOnly || slot.solidOnly) && !slot.wantTexture)) &&
        slot.builtGeneration == generation_ && slot.builtTier >= r.tier);
  if (r.missing) {
    slot.missing = true;
  } else if (!r.surface) {
    // Could not rasterise: keep what there is, and stop asking at this scale.
    dropBuilding(slot);
    if (slot.texture) {
      slot.builtGeneration = generation_;
      slot.builtTier = slot.tier;
    } else {
      slot.missing = true;
    }
  } else if (r.bands > 1) {
    taken = acceptBand(slot, r, current);
  } else if (current && r.solid && !slot.wantTexture && directTarget()) {
    // One pixel all over: held as that pixel, no texture.
    dropBuilding(slot);
    freeSprite(slot);
    slot.solidOnly = true;
    slot.solidPixel = *r.solid;
    slot.opaque = false;
    slot.texW = r.surface->w;
    slot.texH = r.surface->h;
    slot.builtGeneration = r.generation;
    slot.builtTier = r.tier;
    taken = true;
  } else if (current) {
    dropBuilding(slot);
    // Room first, so the new picture and the ones it displaces are not held
    // at the same time.
    makeRoomFor(slot, r.surface->w, r.surface->h);
    if (SDL_Texture* t = makeTexture(r)) {
      install(slot, t, r.surface->w, r.surface->h, r.opaque, r);
      taken = true;
    } else {
      textureFailed(slot, info.name);
    }
  }
  SDL_FreeSurface(r.surface);
  r.surface = nullptr;
  return taken;
}

void SdlRenderer::makeRoomFor(SpriteSlot& slot, int w, int h) {
  // One field background at a time: a new one lets go of any other not on
  // screen now.
  if (static_cast<double>(w) * h > kLargePixels)
    for (SpriteSlot& other : sprites_)
      if (&other != &slot && other.texture &&
          other.lastUsed<frame_&& static_cast<double>(other.texW) * other.texH> kLargePixels)
        freeSprite(other);
  makeRoom(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
}

void SdlRenderer::dropBuilding(SpriteSlot& slot) {
  if (slot.bandsPacked) {
    slot.bandsPacked = false;
    slot.packing.clear();
    slot.bandsIn = 0;
  }
  if (!slot.building) return;
  int w = 0, h = 0;
  SDL_QueryTexture(slot.building, nullptr, nullptr, &w, &h);
  SDL_DestroyTexture(slot.building);
  slot.building = nullptr;
  spriteBytes_ -= static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  slot.bandsIn = 0;
}

void SdlRenderer::install(SpriteSlot& slot, SDL_Texture* t, int w, int h, bool opaque,
                          const RasterResult& r) {
  freeSprite(slot);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  slot.wantTexture = false;
  slot.texture = t;
  slot.opaque = opaque;
  slot.texW = w;
  slot.texH = h;
  slot.builtGeneration = r.generation;
  slot.builtTier = r.tier;
  spriteBytes_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}

void SdlRenderer::textureFailed(SpriteSlot& slot, const std::string& name) {
  warnOnce("texture:" + name, "cannot make a texture for " + name + ": " + SDL_GetError());
  if (!slot.texture) slot.missing = true;
}

bool SdlRenderer::acceptBand(SpriteSlot& slot, RasterResult& r, bool current) {
  const int index = static_cast<int>(&slot - sprites_.data());
  if (r.generation != generation_) return false;
  if (r.band == 0) {
    if (!current) return false;  // made already
    dropBuilding(slot);
    if (r.packed && r.pixelFormat == SDL_PIXELFORMAT_RGB888 && !slot.wantTexture &&
        directTarget()) {
      // Opaque and packed: held as its runs only, drawn from them.
      slot.bandsPacked = true;
      slot.buildingGeneration = r.generation;
      slot.packing.assign(static_cast<std::size_t>(r.bands), nullptr);
    }
  }
  if (slot.bandsPacked) {
    if (slot.buildingGeneration != r.generation || r.band != slot.bandsIn) return false;
    if (!r.packed || r.pixelFormat != SDL_PIXELFORMAT_RGB888) {
      // A band that did not pack: the picture is made as a texture instead.
      dropBuilding(slot);
      slot.wantTexture = true;
      slot.queuedGeneration = slot.queuedTier = 0;
      queue(index);
      return false;
    }
    slot.packing[static_cast<std::size_t>(r.band)] = r.packed;
    if (++slot.bandsIn < r.bands) return false;
    installPacked(slot, r);
    return true;
  }
  if (r.band == 0) {
    // The first band: room for the whole picture, in the first band's format.
    const std::size_t bytes = static_cast<std::size_t>(r.fullW) * r.fullH * 4;
    makeRoomFor(slot, r.fullW, r.fullH);
    slot.building = newTexture(r.pixelFormat, r.fullW, r.fullH);
    if (!slot.building) {
      textureFailed(slot, registry_.sprites()[index].name);
      return false;
    }
    spriteBytes_ += bytes;
    slot.buildingGeneration = r.generation;
    slot.packing.assign(static_cast<std::size_t>(r.bands), nullptr);
  }
  if (!slot.building || slot.buildingGeneration != r.generation || r.band != slot.bandsIn)
    return false;  // the rest of a picture begun for another scale, or a band missed
  Uint32 format = 0;
  SDL_QueryTexture(slot.building, &format, nullptr, nullptr, nullptr);
  if (format != r.pixelFormat) {
    // An opaque first band, then one with see-through pixels: the picture is
    // made whole instead.
    dropBuilding(slot);
    slot.wholeOnly = true;
    slot.queuedGeneration = slot.queuedTier = 0;
    queue(index);
    return false;
  }
  const SDL_Rect rows{0, r.bandY, r.surface->w, r.surface->h};
  if (SDL_MUSTLOCK(r.surface)) SDL_LockSurface(r.surface);
  const int updated = SDL_UpdateTexture(slot.building, &rows, r.surface->pixels, r.surface->pitch);
  if (SDL_MUSTLOCK(r.surface)) SDL_UnlockSurface(r.surface);
  if (updated != 0) {
    dropBuilding(slot);
    return false;
  }
  if (static_cast<std::size_t>(r.band) < slot.packing.size())
    slot.packing[static_cast<std::size_t>(r.band)] = r.packed;
  if (++slot.bandsIn < r.bands) return false;
  // The last band: the picture is whole, and kept packed if every band packed.
  if (std::all_of(slot.packing.begin(), slot.packing.end(), [](const auto& p) { return p; }))
    keepPacked(slot, r);
  slot.packing.clear();
  SDL_Texture* t = slot.building;
  slot.building = nullptr;
  slot.bandsIn = 0;
  spriteBytes_ -= static_cast<std::size_t>(r.fullW) * r.fullH * 4;  // counted again when installed
  install(slot, t, r.fullW, r.fullH, r.pixelFormat == SDL_PIXELFORMAT_RGB888, r);
  return true;
}

void SdlRenderer::pump() {
  for (RasterResult& r : worker_.finished()) {
    const std::size_t i = static_cast<std::size_t>(r.index);
    // A fresh picture for something on screen: the next frame must be drawn.
    if (accept(std::move(r)) && sprites_[i].lastUsed == frame_) shown_.valid = false;
  }
}

SdlRenderer::SpriteSlot* SdlRenderer::sprite(int index, int tier) {
  if (index < 0 || index >= static_cast<int>(sprites_.size())) return nullptr;
  SpriteSlot& slot = sprites_[static_cast<std::size_t>(index)];
  slot.lastUsed = frame_;
  slot.tier = std::max(slot.tier, tier);
  if (slot.missing) return &slot;
  if (drawable(slot) && slot.builtGeneration == generation_ && slot.builtTier >= slot.tier)
    return &slot;
  if (slot.texture) {
    queue(index);  // the old picture, scaled, stands in until the new one is ready
    return &slot;
  }
  const SpriteInfo& info = registry_.sprites()[index];
  const double ppu = box_.scale * slot.tier / kTierPlain;
  if (static_cast<double>(info.width) * info.frames * info.height * ppu * ppu > kLargePixels) {
    // A field background takes a third of a second to rasterise: the worker
    // does it while the frame goes on (the room's clear colour shows until it
    // is ready, usually within the level's ready band).
    queue(index);
    return nullptr;
  }
  if (waitForPictures_) {
    // Never drawn before: wait for it (every band, if it comes in bands).
    RasterJob job = jobFor(index);
    for (int bands = 1; job.band < bands; ++job.band) {
      RasterResult r = rasterisePicture(job);
      bands = r.bands;
      job.svg = r.svg;
      job.strip = r.strip;
      accept(std::move(r));
    }
    return &slot;
  }
  // Ahead of all else on the worker (once), and waited for a while.
  queue(index, true);
  if (waitLeft_.count() > 0) {
    const auto t0 = std::chrono::steady_clock::now();
    worker_.waitFor(index, waitLeft_);
    waitLeft_ -= std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - t0);
    pump();
  }
  return drawable(slot) || slot.missing ? &slot : nullptr;
}

void SdlRenderer::trimSprites() {
  for (SpriteSlot& s : sprites_)
    if (drawable(s) &&
        s.lastUsed + kLargeIdleFrames<frame_&& static_cast<double>(s.texW) * s.texH> kLargePixels)
      freeSprite(s);
  makeRoom(0);
  // Packed fields are kept for the last few used only (a ground shows one or
  // two): they would otherwise add up over a long session.
  for (;;) {
    std::size_t kept = 0;
    SpriteSlot* oldest = nullptr;
    for (SpriteSlot& s : sprites_) {
      if (s.packed.empty()) continue;
      ++kept;
      if (!s.packedOnly && (!oldest || s.lastUsed < oldest->lastUsed)) oldest = &s;
    }
    if (kept <= kKeptPacked || !oldest) break;
    oldest->packed.clear();
  }
  giveBackFreed();
}

void SdlRenderer::giveBackFreed() {
  // A level's pictures let go leave holes all over the heap (and the
  // workers' arenas) that malloc keeps for itself; hand them back to the
  // system once, when a level's worth has gone, rather than every frame.
  if (freedSinceTrim_ < kTrimAfterBytes) return;
  freedSinceTrim_ = 0;
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

std::size_t SdlRenderer::budget(std::size_t atScaleOne) const {
  // Pictures take the square of the window's scale in bytes.
  const double grow = std::max(1.0, box_.scale * box_.scale);
  return static_cast<std::size_t>(static_cast<double>(atScaleOne) * grow);
}

void SdlRenderer::makeRoom(std::size_t bytes) {
  const std::size_t most =
      budget(software_ && directTarget() ? kSpriteBudgetFieldsPacked : kSpriteBudget);
  while (spriteBytes_ + bytes > most) {
    SpriteSlot* oldest = nullptr;
    // The longest unused first, and of those the largest (a backdrop before
    // a handful of small pictures).
    for (SpriteSlot& s : sprites_)
      if (s.texture && s.lastUsed + 1 < frame_ &&
          (!oldest || s.lastUsed < oldest->lastUsed ||
           (s.lastUsed == oldest->lastUsed && s.texW * s.texH > oldest->texW * oldest->texH)))
        oldest = &s;
    if (!oldest) return;
    freeSprite(*oldest);
  }
}

SDL_Texture* SdlRenderer::scaled(SDL_Texture* source, const SDL_Rect& src, int w, int h,
                                 SDL_Rect& part, bool steadyOnly) {
  part = SDL_Rect{0, 0, w, h};
  const ScaledKey key{source, src.x, src.w, w, h};
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  if (steadyOnly) {
    // A creature walking changes size nearly every frame: a copy of it
    // would be made for one frame, for nothing.
    auto [seen, fresh] = stretchedAt_.try_emplace(key, frame_);
    const bool steady = !fresh && seen->second + 1 >= frame_;
    seen->second = frame_;
    if (!steady) return nullptr;
  }
  Uint32 format = 0;
  SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
  // A busy frame (a level's opening pan) can show more scaled pictures than
  // the budget holds: those beyond it are scaled for this draw only, so that
  // memory never grows past the budget.
  if (!roomForScaled(key.bytes()))
    return steadyOnly ? nullptr : scaledOnce(source, format, src, w, h);
  if (SDL_Texture* t = newTexture(format, w, h)) {
    if (stretchInto(source, format, src, t, w, h)) {
      scaled_.emplace(key, ScaledEntry{t, frame_});
      scaledBytes_ += key.bytes();
      return t;
    }
    SDL_DestroyTexture(t);
  }
  SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return nullptr;
  // Scaled by a plain copy into the picture: the same filtering SDL applies
  // when it scales a picture on its way to the screen.
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(source, 255, 255, 255);
  SDL_SetTextureAlphaMod(source, 255);
  SDL_Rect clip{};
  const bool clipped = SDL_RenderIsClipEnabled(renderer_);
  if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
  const bool ok = SDL_SetRenderTarget(renderer_, t) == 0 &&
                  SDL_RenderCopy(renderer_, source, &src, nullptr) == 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  if (!ok) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  scaled_.emplace(key, ScaledEntry{t, frame_});
  scaledBytes_ += key.bytes();
  return t;
}

bool SdlRenderer::roomForScaled(std::size_t bytes) {
  const std::size_t most = budget(kScaledBudget);
  // Copies drawn in the last frame are kept: a busy hunt draws a few more
  // than the budget holds, and letting the oldest of them go would make
  // every copy again every frame. The rest are scaled for their draws only.
  while (scaledBytes_ + bytes > most) {
    auto oldest = scaled_.end();
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
      if (it->second.lastUsed + 1 < frame_ &&
          (oldest == scaled_.end() || it->second.lastUsed < oldest->second.lastUsed))
        oldest = it;
    if (oldest == scaled_.end()) return false;
    eraseScaled(oldest);
  }
  return true;
}

SDL_Texture* SdlRenderer::scaledOnce(SDL_Texture* source, Uint32 format, const SDL_Rect& src, int w,
                                     int h) {
  auto& s = scaledScratch_;
  if (!s.texture || s.format != format || s.w < w || s.h < h) {
    const int sw = s.format == format ? std::max(s.w, w) : w;
    const int sh = s.format == format ? std::max(s.h, h) : h;
    if (s.texture) SDL_DestroyTexture(s.texture);
    s = {};
    s.texture = newTexture(format, sw, sh);
    if (!s.texture) return nullptr;
    s.format = format;
    s.w = sw;
    s.h = sh;
  }
  s.lastUsed = frame_;
  return stretchInto(source, format, src, s.texture, w, h) ? s.texture : nullptr;
}

void SdlRenderer::dropScaled(SDL_Texture* source) {
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (source && it->first.source != source) {
      ++it;
      continue;
    }
    it = eraseScaled(it);
  }
}

SdlRenderer::ScaledMap::iterator SdlRenderer::eraseScaled(ScaledMap::iterator it) {
  SDL_DestroyTexture(it->second.texture);
  scaledBytes_ -= it->first.bytes();
  return scaled_.erase(it);
}

void SdlRenderer::trimScaled() {
  if (frame_ % 30 == 0)
    for (auto it = scaled_.begin(); it != scaled_.end();)
      it = it->second.lastUsed + kScaledIdleFrames < frame_ ? eraseScaled(it) : std::next(it);
  roomForScaled(0);  // the budget shrinks with the window
  std::erase_if(stretchedAt_, [&](const auto& e) { return e.second < frame_; });
  if (scaledScratch_.texture && scaledScratch_.lastUsed + kScaledIdleFrames < frame_) {
    SDL_DestroyTexture(scaledScratch_.texture);
    scaledScratch_ = {};
  }
}

void SdlRenderer::dropTextures() {
  shown_.valid = false;
  worker_.dropPending();
  ++generation_;  // whatever the worker is busy with is for the old textures
  for (SpriteSlot& s : sprites_) {
    freeSprite(s);
    dropBuilding(s);
    s.packed.clear();
    s.queuedGeneration = s.queuedTier = 0;
  }
  clearText();
}

}  // namespace eg
