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

#include "runtime/picture_hashes.h"
#include "runtime/sdl/blend.h"
#include "runtime/sdl/text_look.h"
#include "runtime/whole.h"
#include "runtime/window/ad_placeholder.h"
#include "runtime/window/draw_order.h"
#include "runtime/window/placement.h"
#include "runtime/window/text_wrap.h"
#include "runtime/world.h"

namespace eg {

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
namespace {

// Above this, pictures not drawn lately are let go (they come back on demand).
// Scaled with the window's pixels per layout unit, squared, above 1. About
// one field background and the pictures of a busy hunt; where field
// backgrounds are held packed instead of as textures, the hunt's pictures
// and a little more.
constexpr std::size_t kSpriteBudget = std::size_t{32} << 20;
constexpr std::size_t kSpriteBudgetFieldsPacked = std::size_t{20} << 20;
// Pictures above this many pixels (the field backgrounds) are made only when
// first drawn and let go again a while after they stop being drawn; one
// field's background is in memory at a time.
constexpr double kLargePixels = 2.0 * 1024 * 1024;
// Kept through the screens between two levels, which often share one.
constexpr std::uint64_t kLargeIdleFrames = 900;
// They are rasterised in bands of about this many bytes (a field in four:
// thinner bands cost the rasteriser noticeably more in all).
constexpr double kBandBytes = 4.2 * 1024 * 1024;
// Strips of sub-images above this many pixels (drawn enlarged) come in bands
// of about this many bytes, so that one is never held whole twice
// over, as the rasterised picture and as its texture.
constexpr double kBandedSpritePixels = 0.5 * 1024 * 1024;
constexpr double kSpriteBandBytes = 1024 * 1024;
// Pictures above this many pixels are a screen's backdrop rather than a
// sprite (a 1136 x 640 screen is 0.7 million): a frame drawn before its
// backdrop is ready is not shown, for a few frames.
constexpr double kBackdropPixels = 0.5 * 1024 * 1024;
// A packed picture's rows are marked every this many columns.
constexpr int kRunMark = 128;
// Pictures kept packed (field backgrounds), at most.
constexpr std::size_t kKeptPacked = 3;
constexpr std::size_t kTextCacheSize = 512;
constexpr std::size_t kTextBudget = std::size_t{3} << 19;  // bytes of text pictures
constexpr std::size_t kWhiteBlocks = 64;                   // texts kept in plain white
// Scaled copies of pictures (software renderer): let go after this many
// frames unused, and the oldest first above the budget. A frame that shows
// more than the budget holds scales the rest for their draws only.
constexpr std::uint64_t kScaledIdleFrames = 90;
constexpr std::size_t kScaledBudget = std::size_t{4} << 20;
// How long a frame waits in all for pictures first drawn in it (window).
constexpr std::chrono::microseconds kFirstDrawWait{3000};
// Sprites drawn larger than this are rasterised at twice the scale.
constexpr double kEnlargedScale = 1.25;

const char* const kFontDirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                 "/usr/share/fonts/TTF", "/usr/local/share/fonts"};

std::string findFont(const char* file) {
  for (const char* dir : kFontDirs) {
    std::filesystem::path p = std::filesystem::path(dir) / file;
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

float f(double v) { return static_cast<float>(v); }
SDL_FRect whole(const SDL_Rect& r) { return {f(r.x), f(r.y), f(r.w), f(r.h)}; }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const Registry& registry, std::string assetDir)
    : renderer_(renderer), registry_(registry), assetDir_(std::move(assetDir)) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTextureW_ = info.max_texture_width;
    maxTextureH_ = info.max_texture_height;
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) && (info.flags & SDL_RENDERER_TARGETTEXTURE);
  }
  sprites_.resize(static_cast<std::size_t>(registry_.sprites().size()));
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  box_ = Letterbox::fit(w, h);
}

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

void SdlRenderer::warnOnce(const std::string& key, const std::string& message) {
  if (warned_.insert(key).second) SDL_Log("eightgrounds: %s", message.c_str());
}

// ---- fonts

bool SdlRenderer::init(std::string& error) {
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
  const auto pick = [&](const FontInfo& info) {
    std::string p;
    if (info.serif) p = findFont(info.bold ? "DejaVuSerif-Bold.ttf" : "DejaVuSerif.ttf");
    if (p.empty()) p = info.bold ? sansBold : sans;
    if (p.empty()) p = info.bold ? sans : sansBold;
    return p;
  };
  for (const FontInfo& info : registry_.fonts().all()) fonts_.push_back({info, pick(info)});
  // The overlay's own faces: small label, body, title.
  overlayFont_ = static_cast<int>(fonts_.size());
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

bool SdlRenderer::openFonts() {
  for (FontSlot& fs : fonts_) {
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

bool SdlRenderer::updateLayout() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Leaving full screen can leave the renderer drawing into a surface of the
  // full-screen size when the window system's size report is dropped as a
  // repeat. Two size changes make SDL renew its surface for the real size.
  if (SDL_Window* window = SDL_RenderGetWindow(renderer_);
      window && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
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
  const bool scaleChanged = std::fabs(next.scale - box_.scale) > 1e-9;
  const bool changed = scaleChanged || next.offsetX != box_.offsetX ||
                       next.offsetY != box_.offsetY || next.pixelWidth != box_.pixelWidth ||
                       next.pixelHeight != box_.pixelHeight;
  box_ = next;
  if (changed) shown_.valid = false;
  if (scaleChanged) {
    clearText();
    if (!fonts_.empty() && !openFonts())
      warnOnce("fonts", std::string("cannot re-open fonts: ") + TTF_GetError());
    ++generation_;
    worker_.dropPending();
    for (SpriteSlot& s : sprites_) {
      s.queuedGeneration = s.queuedTier = 0;
      s.packed.clear();  // for the old scale
    }
  }
  return changed;
}

// ---- pictures

void SdlRenderer::freeSprite(SpriteSlot& slot) {
  if (slot.packedOnly) {
    // The packed bands stay (as for any field let go); only the marks go.
    slot.packedOnly = false;
    spriteBytes_ -= slot.runsAt.size() * sizeof(SpriteSlot::RunMark);
    slot.runsAt = {};
    slot.texW = slot.texH = 0;
    slot.builtGeneration = 0;
    slot.builtTier = 0;
  }
  if (!slot.texture) return;
  dropScaled(slot.texture);
  SDL_DestroyTexture(slot.texture);
  slot.texture = nullptr;
  spriteBytes_ -= static_cast<std::size_t>(slot.texW) * static_cast<std::size_t>(slot.texH) * 4;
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
  job.pixelsPerUnit = box_.scale * slot.tier;
  job.maxTextureW = maxTextureW_;
  job.maxTextureH = maxTextureH_;
  if (checkPictures_) job.sha256 = shippedHash(info.name);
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
  if (first)
    worker_.submitFirst(jobFor(index));
  else
    worker_.submit(jobFor(index));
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
  const bool current = r.generation == generation_ &&
                       !((slot.texture || (slot.packedOnly && !slot.wantTexture)) &&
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
  const double ppu = box_.scale * slot.tier;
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
  return slot.texture || slot.missing ? &slot : nullptr;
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
                                 SDL_Rect& part) {
  part = SDL_Rect{0, 0, w, h};
  const ScaledKey key{source, src.x, src.w, w, h};
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  Uint32 format = 0;
  SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
  // A busy frame (a level's opening pan) can show more scaled pictures than
  // the budget holds: those beyond it are scaled for this draw only, so that
  // memory never grows past the budget.
  if (!roomForScaled(key.bytes())) return scaledOnce(source, format, src, w, h);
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
  while (scaledBytes_ + bytes > most) {
    auto oldest = scaled_.end();
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
      if (it->second.lastUsed < frame_ &&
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

// ---- text

void SdlRenderer::clearText() {
  for (auto* lru : {&textLru_, &fadingLru_}) {
    for (TextEntry& e : *lru)
      if (e.texture) SDL_DestroyTexture(e.texture);
    lru->clear();
  }
  textIndex_.clear();
  textBytes_ = 0;
  for (WhiteBlock& b : blocks_) SDL_FreeSurface(b.surface);
  blocks_.clear();
}

namespace {

void appendKeyNumber(std::string& key, long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  key.append(buf, r.ptr);
  key += '|';
}

// A text cache key's start: what decides how the characters are laid out.
void startTextKey(std::string& key, int font, long wrap, long spacing, HAlign halign) {
  key.clear();
  for (long v : {long{font}, wrap, spacing, long{static_cast<int>(halign)}})
    appendKeyNumber(key, v);
}

}  // namespace

const SdlRenderer::TextEntry* SdlRenderer::text(int font, std::string_view s, double wrapPx,
                                                double spacingPx, HAlign halign, const Colour* look,
                                                Uint8 lookAlpha, int lookPx) {
  if (font < 0 || font >= static_cast<int>(fonts_.size()) ||
      !fonts_[static_cast<std::size_t>(font)].font) {
    warnOnce("font:" + std::to_string(font),
             "text drawn with unknown font " + std::to_string(font));
    return nullptr;
  }
  const long wrap = wrapPx < 0 ? -1 : std::lround(wrapPx);
  const long spacing = spacingPx < 0 ? -1 : std::lround(spacingPx);
  // The key is built in a kept buffer: a text drawn again costs no allocation.
  std::string& key = textKey_;
  startTextKey(key, font, wrap, spacing, halign);
  if (look) {
    key += 'L';
    for (long v : {long{look->r}, long{look->g}, long{look->b}, long{lookAlpha}, long{lookPx}})
      appendKeyNumber(key, v);
  }
  key.append(s);
  if (auto it = textIndex_.find(key); it != textIndex_.end()) {
    std::list<TextEntry>& lru = it->second->fading ? fadingLru_ : textLru_;
    lru.splice(lru.begin(), lru, it->second);
    return &*it->second;
  }

  // The text itself in white, shared by every look it is drawn in.
  WhiteBlock* white = whiteText(font, s, wrap, spacing, halign);
  if (!white) return nullptr;
  SDL_Surface* block = white->surface;
  SDL_Texture* tex = nullptr;
  int w = block->w, h = block->h;
  SDL_Surface* drawn = nullptr;
  if (look) {
    const int luma = (look->r * 3 + look->g * 6 + look->b) / 10;
    // A fading text is composed again for each alpha it is drawn in: its
    // coverage is kept with its white block. A steady one is composed once.
    const bool light = luma > 110;
    if (lookAlpha == 255) {
      drawn = composeLook(block, *look, 1.0, light, lookPx);
    } else {
      if (white->cover.cover.empty() || white->cover.pad != 3 * lookPx)
        white->cover = textCover(block, lookPx);
      drawn = composeLook(white->cover, *look, lookAlpha / 255.0, light, lookPx);
    }
  } else {
    drawn = SDL_ConvertSurfaceFormat(block, SDL_PIXELFORMAT_ARGB8888, 0);
  }
  if (drawn) {
    w = drawn->w;
    h = drawn->h;
    tex = textureFrom(drawn);
    SDL_FreeSurface(drawn);
  }
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);

  ++textsMade_;
  const bool fading = look && lookAlpha < 255;
  std::list<TextEntry>& lru = fading ? fadingLru_ : textLru_;
  lru.push_front({key, tex, w, h, fading});
  textIndex_.emplace(key, lru.begin());
  textBytes_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  // Over the count or the budget: the fading first, then the steady; never
  // the one just made.
  const auto over = [&] {
    return textLru_.size() + fadingLru_.size() > kTextCacheSize || textBytes_ > kTextBudget;
  };
  while (fadingLru_.size() > (fading ? 1u : 0u) && over()) dropOldestText(fadingLru_);
  while (textLru_.size() > (fading ? 0u : 1u) && over()) dropOldestText(textLru_);
  return &lru.front();
}

void SdlRenderer::dropOldestText(std::list<TextEntry>& lru) {
  const TextEntry& old = lru.back();
  textBytes_ -= static_cast<std::size_t>(old.w) * static_cast<std::size_t>(old.h) * 4;
  SDL_DestroyTexture(old.texture);
  textIndex_.erase(old.key);
  lru.pop_back();
}

SdlRenderer::WhiteBlock* SdlRenderer::whiteText(int font, std::string_view s, long wrap,
                                                long spacing, HAlign halign) {
  std::string& key = blockKey_;
  startTextKey(key, font, wrap, spacing, halign);
  key.append(s);
  for (WhiteBlock& b : blocks_)
    if (b.key == key) {
      b.lastUsed = frame_;
      return &b;
    }
  TTF_Font* ttf = fonts_[static_cast<std::size_t>(font)].font;
  const auto measure = [ttf](std::string_view line) {
    int w = 0, h = 0;
    TTF_SizeUTF8(ttf, std::string(line).c_str(), &w, &h);
    return static_cast<double>(w);
  };
  const std::vector<std::string> lines = wrapText(s, static_cast<double>(wrap), measure);
  const int skip = spacing >= 0 ? static_cast<int>(spacing) : TTF_FontLineSkip(ttf);
  const int lineH = TTF_FontHeight(ttf);
  std::vector<SDL_Surface*> rendered;
  int w = 1;
  for (const std::string& line : lines) {
    SDL_Surface* ls =
        line.empty() ? nullptr : TTF_RenderUTF8_Blended(ttf, line.c_str(), {255, 255, 255, 255});
    rendered.push_back(ls);
    if (ls) w = std::max(w, ls->w);
  }
  int h = std::max(1, static_cast<int>(lines.size() - 1) * skip + lineH);
  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (block) {
    // White with no coverage, so blending the lines in keeps their edges white.
    SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
    for (std::size_t i = 0; i < rendered.size(); ++i) {
      SDL_Surface* ls = rendered[i];
      if (!ls) continue;
      SDL_Rect at{0, static_cast<int>(i) * skip, ls->w, ls->h};
      if (halign == HAlign::Centre) at.x = (w - ls->w) / 2;
      if (halign == HAlign::Right) at.x = w - ls->w;
      SDL_SetSurfaceBlendMode(ls, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(ls, nullptr, block, &at);
    }
  }
  for (SDL_Surface* ls : rendered)
    if (ls) SDL_FreeSurface(ls);
  if (!block) return nullptr;
  // Kept for the texts of the last few frames, the oldest let go first.
  if (blocks_.size() >= kWhiteBlocks) {
    auto oldest = std::min_element(
        blocks_.begin(), blocks_.end(),
        [](const WhiteBlock& a, const WhiteBlock& b) { return a.lastUsed < b.lastUsed; });
    SDL_FreeSurface(oldest->surface);
    blocks_.erase(oldest);
  }
  blocks_.push_back({key, block, frame_, {}});
  return &blocks_.back();
}

// ---- drawing

void SdlRenderer::trace(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle,
                        const SDL_FPoint* pivot, int flip) {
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

// ---- the software renderer's own blending

namespace {

// A surface over a locked picture's pixels (freed by the caller; the pixels stay).
SDL_Surface* over(void* pixels, int pitch, int w, int h, Uint32 format) {
  return SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format);
}

bool sameColourBytes(Uint32 target) {
  return target == SDL_PIXELFORMAT_RGB888 || target == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

SDL_Surface* SdlRenderer::directTarget() {
  if (!software_ || SDL_GetRenderTarget(renderer_)) return nullptr;
  SDL_Surface* s = drawInto_;
  if (!s) {
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    s = window ? SDL_GetWindowSurface(window) : nullptr;
  }
  return s && s->format->BytesPerPixel == 4 && sameColourBytes(s->format->format) ? s : nullptr;
}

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

bool SdlRenderer::blendDirect(SDL_Texture* t, const SDL_Rect* src, const SDL_Rect& dst) {
  if (!software_) return false;
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  Uint8 r = 0, g = 0, b = 0, a = 0;
  if (SDL_QueryTexture(t, &format, &access, &tw, &th) != 0 ||
      access != SDL_TEXTUREACCESS_STREAMING || format != SDL_PIXELFORMAT_ARGB8888 ||
      SDL_GetTextureBlendMode(t, &mode) != 0 || mode != SDL_BLENDMODE_BLEND ||
      SDL_GetTextureColorMod(t, &r, &g, &b) != 0 || (r & g & b) != 255 ||
      SDL_GetTextureAlphaMod(t, &a) != 0 || a != 255)
    return false;
  const SDL_Rect whole{0, 0, tw, th};
  SDL_Rect from = src ? *src : whole, clipped{};
  if (!SDL_IntersectRect(&from, &whole, &clipped) || !SDL_RectEquals(&clipped, &from) ||
      dst.w != from.w || dst.h != from.h)
    return false;  // scaled or out of the picture: SDL's own path
  SDL_Surface* target = directTarget();
  if (!target) return false;
  SDL_Rect to{};
  if (!startDirect(target, dst, to)) return true;  // nothing of it in view
  from.x += to.x - dst.x;
  from.y += to.y - dst.y;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  const auto* s = static_cast<const std::uint32_t*>(pixels) +
                  static_cast<std::ptrdiff_t>(from.y) * (pitch / 4) + from.x;
  auto* d = static_cast<std::uint32_t*>(target->pixels) +
            static_cast<std::ptrdiff_t>(to.y) * (target->pitch / 4) + to.x;
  blendOver(s, pitch / 4, d, target->pitch / 4, to.w, to.h);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_UnlockTexture(t);
  return true;
}

void SdlRenderer::keepPacked(SpriteSlot& slot, const RasterResult& r) {
  slot.packed = std::move(slot.packing);
  slot.packing.clear();
  slot.packedGeneration = r.generation;
  slot.packedFormat = r.pixelFormat;
  slot.packedW = r.fullW;
  slot.packedH = r.fullH;
}

void SdlRenderer::installPacked(SpriteSlot& slot, const RasterResult& r) {
  freeSprite(slot);
  keepPacked(slot, r);
  slot.bandsPacked = false;
  slot.bandsIn = 0;
  // Every row's run at each mark, found once.
  const int marks = (r.fullW + kRunMark - 1) / kRunMark;
  slot.runsAt.assign(static_cast<std::size_t>(r.fullH) * marks, {});
  for (std::size_t b = 0; b < slot.packed.size(); ++b) {
    const PackedBand& band = *slot.packed[b];
    std::size_t at = 2;
    for (std::uint32_t row = 0; row < band[1]; ++row) {
      const std::size_t y = band[0] + row;
      int x = 0, mark = 0;
      while (x < r.fullW) {
        const int end = x + static_cast<int>(band[at]);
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
    const SpriteSlot::RunMark& m = slot.runsAt[y * marks + fromX / kRunMark];
    const PackedBand& band = *slot.packed[m.band];
    std::size_t at = m.at;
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

bool SdlRenderer::stretchInto(SDL_Texture* source, Uint32 format, const SDL_Rect& src,
                              SDL_Texture* to, int w, int h) {
  int access = 0, sw = 0, sh = 0;
  if (!software_ || SDL_QueryTexture(source, nullptr, &access, &sw, &sh) != 0 ||
      access != SDL_TEXTUREACCESS_STREAMING || SDL_BYTESPERPIXEL(format) != 4)
    return false;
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

void SdlRenderer::fill(const SDL_FRect& rect, Colour colour, Uint8 alpha) {
  if (trace_) {
    TracedDraw d;
    d.dst = rect;
    d.r = colour.r, d.g = colour.g, d.b = colour.b, d.a = alpha;
    trace_->push_back(d);
  }
  SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, alpha);
  SDL_RenderFillRectF(renderer_, &rect);
}

void SdlRenderer::render(const World& world, const AdPlaceholder& ads) {
  // A shake moves the view it is seen through.
  const Canvas& cv = world.canvas();
  render(cv.commands(), world.viewX - cv.shakeX, world.viewY - cv.shakeY,
         world.hasRoom() ? world.room().clearColour : kBlack, ads);
}

void SdlRenderer::render(const std::vector<DrawCommand>& commands, double viewX, double viewY,
                         Colour clear, const AdPlaceholder& ads) {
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
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderSetClipRect(renderer_, &viewport);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderFillRect(renderer_, &viewport);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }

  paintInOrder(commands, viewX, viewY, [this](const DrawCommand& c, double sx, double sy) {
    switch (c.type) {
      case DrawCommand::Type::Sprite:
        drawSprite(c, sx, sy);
        break;
      case DrawCommand::Type::Rect:
        drawRect(c, sx, sy);
        break;
      case DrawCommand::Type::Text:
        drawText(c, sx, sy);
        break;
    }
  });
  drawAds(ads);
  for (const DrawCommand& c : overlay_) {
    if (c.type == DrawCommand::Type::Text) drawText(c, 0, 0);
    if (c.type == DrawCommand::Type::Rect) drawRect(c, 0, 0);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  trimSprites();
  trimScaled();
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
  shown_.viewX = viewX;
  shown_.viewY = viewY;
  shown_.clear = clear;
  shown_.banner = ads.bannerVisible();
  shown_.bannerBox = ads.bannerBox();
  shown_.card = ads.cardShowing();
}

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
  if (first == commands.end() || first->type != DrawCommand::Type::Sprite || first->sprite < 0 ||
      first->sprite >= static_cast<int>(sprites_.size()) || first->angle != 0 ||
      first->xscale != 1 || first->yscale != 1 || alphaByte(first->alpha) != 255)
    return false;
  const SpriteSlot& slot = sprites_[static_cast<std::size_t>(first->sprite)];
  const SpriteInfo& info = registry_.sprites()[first->sprite];
  if (!drawable(slot) || !slot.opaque || slot.builtGeneration != generation_ ||
      slot.builtTier != 1 || info.frames > 1)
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
  const double enlarge = std::max(std::fabs(c.xscale), std::fabs(c.yscale));
  SpriteSlot* slot = sprite(c.sprite, enlarge > kEnlargedScale ? 2 : 1);
  if (!slot) {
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
  const int frame = ((c.subimage % frames) + frames) % frames;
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
  if (slot->packedOnly) {
    if (c.angle == 0 && flip == 0 && alpha == 255 && c.colour == kWhite && at.w == src.w &&
        at.h == src.h) {
      trace(nullptr, &src, dst, 0, nullptr, 0);
      if (outside || drawPacked(*slot, src, at)) return;
    }
    // Drawn some other way: that needs it as a texture (shown once made).
    slot->wantTexture = true;
    slot->queuedGeneration = slot->queuedTier = 0;
    queue(c.sprite);
    return;
  }
  // An opaque picture drawn whole and unturned covers what is under it: no
  // blending needed.
  const SDL_BlendMode blend =
      slot->opaque && alpha == 255 && c.angle == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  SDL_Rect part{};
  SDL_Texture* kept = software_ && !outside && c.angle == 0 && flip == 0 && at.w > 0 && at.h > 0 &&
                              (at.w != src.w || at.h != src.h)
                          ? scaled(slot->texture, src, at.w, at.h, part)
                          : nullptr;
  SDL_SetTextureColorMod(slot->texture, c.colour.r, c.colour.g, c.colour.b);
  SDL_SetTextureAlphaMod(slot->texture, alpha);
  if (kept) {
    trace(slot->texture, &src, dst, -c.angle, &pivot, flip);  // as a plain loop draws it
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
  const double w = std::max(1.0, std::round(thickness * box_.scale));
  const double iw = std::max(0.0, r - l), ih = std::max(0.0, b - t);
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
  const bool plain = c.xscale == 1 && c.yscale == 1 && c.angle == 0;
  const Uint8 alpha = alphaByte(c.alpha);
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
    const int tw = e->w - (luma > 110 ? 3 : 2) * d, th = e->h - (luma > 110 ? 3 : 2) * d;
    const double ox = c.halign == HAlign::Left ? 0 : c.halign == HAlign::Centre ? tw / 2.0 : tw;
    const double oy = c.valign == VAlign::Top ? 0 : c.valign == VAlign::Middle ? th / 2.0 : th;
    const double ax = box_.toPixelX(c.x - shiftX), ay = box_.toPixelY(c.y - shiftY);
    SDL_SetTextureColorMod(e->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(e->texture, 255);
    const SDL_Rect dst{roundedInt(ax - ox) - d, roundedInt(ay - oy) - d, e->w, e->h};
    copy(e->texture, nullptr, whole(dst), 0, nullptr, 0);
    return;
  }
  const TextEntry* e = text(c.font, c.text, c.wrapWidth < 0 ? -1 : c.wrapWidth * s,
                            c.lineSpacing < 0 ? -1 : c.lineSpacing * s, c.halign);
  if (!e) return;
  const double ox = c.halign == HAlign::Left ? 0 : c.halign == HAlign::Centre ? e->w / 2.0 : e->w;
  const double oy = c.valign == VAlign::Top ? 0 : c.valign == VAlign::Middle ? e->h / 2.0 : e->h;
  const double ax = box_.toPixelX(c.x - shiftX), ay = box_.toPixelY(c.y - shiftY);
  SDL_SetTextureColorMod(e->texture, c.colour.r, c.colour.g, c.colour.b);
  SDL_SetTextureAlphaMod(e->texture, alphaByte(c.alpha));
  const Placement p = place(ax, ay, e->w, e->h, ox, oy, c.xscale, c.yscale);
  const SDL_FRect dst{f(p.x), f(p.y), f(p.w), f(p.h)};
  const SDL_FPoint pivot{f(p.pivotX), f(p.pivotY)};
  const int flip = (p.flipX ? SDL_FLIP_HORIZONTAL : 0) | (p.flipY ? SDL_FLIP_VERTICAL : 0);
  copy(e->texture, nullptr, dst, -c.angle, &pivot, flip);
}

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
  if (ads.bannerVisible() && !ads.cardShowing()) {
    const Box b = ads.bannerBox();
    fillLayoutRect(b.left, b.top, b.right, b.bottom, {245, 243, 230}, 1);
    outlineLayoutRect(b.left, b.top, b.right, b.bottom, {90, 90, 90}, 1, 2);
    fillLayoutRect(b.left + 6, b.top + 8, b.left + 96, b.bottom - 8, {250, 200, 40}, 1);
    drawLabel(label, "ADVERT", b.left + 51, (b.top + b.bottom) / 2, {40, 40, 40});
    drawLabel(small, "Banner placeholder", (b.left + 96 + b.right) / 2, (b.top + b.bottom) / 2,
              {60, 60, 60});
  }
  if (ads.cardShowing()) {
    fillLayoutRect(0, 0, kScreenWidth, kScreenHeight, {14, 16, 22}, 1);
    const double l = 218, t = 120, r = 918, b = 520;
    fillLayoutRect(l, t, r, b, {38, 42, 54}, 1);
    outlineLayoutRect(l, t, r, b, {210, 210, 210}, 1, 3);
    drawLabel(title, "ADVERT", kScreenWidth / 2, 250, {255, 205, 70});
    drawLabel(body, "Advert \u2014 tap to close", kScreenWidth / 2, 360, kWhite);
    drawLabel(small, "Placeholder: no advertising network on desktop", kScreenWidth / 2, 440,
              {160, 165, 180});
  }
}

void SdlRenderer::drawPausedCard() {
  const int body = overlayFont_ + 2, title = overlayFont_ + 3;
  fillLayoutRect(0, 0, kScreenWidth, kScreenHeight, {10, 12, 18}, 0.6);
  const double l = 318, t = 200, r = 818, b = 440;
  fillLayoutRect(l, t, r, b, {38, 42, 54}, 0.95);
  outlineLayoutRect(l, t, r, b, {255, 205, 70}, 1, 3);
  drawLabel(title, "PAUSED", kScreenWidth / 2, 290, {255, 205, 70});
  drawLabel(body, "Tap or press a key to play on", kScreenWidth / 2, 380, kWhite);
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok =
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (ok) ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) SDL_Log("eightgrounds: cannot save screenshot %s: %s", path.c_str(), SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace eg
