// The SDL renderer's text pictures: made once per text, font and wrap,
// kept in a cache within a budget, the oldest let go first.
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

// ---- text

void SdlRenderer::clearText() {
  for (auto* lru : {&textLru_, &fadingLru_}) {
    for (TextEntry& e : *lru)
      if (e.texture) {
        dropScaled(e.texture);  // its stretched copies, if it was drawn scaled
        SDL_DestroyTexture(e.texture);
      }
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
  dropScaled(old.texture);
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

}  // namespace eg
