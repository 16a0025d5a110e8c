#include "runtime/sdl/text_look.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "runtime/sdl/blend.h"

namespace eg {

namespace {

// What a layer drawn at `mod` lets through of what lies under it, for each
// coverage value: 1 - its alpha.
void keepTable(float (&keep)[256], Uint8 mod) {
  for (int c = 0; c < 256; ++c) keep[c] = 1.0f - static_cast<float>(c * mod / 255) / 255.0f;
}

}  // namespace

// Each layer is blended over the ones before it exactly as drawing them one by
// one into the frame would. The outline's eight copies share one colour, so
// blending them in turn is the same as blending their colour once at an alpha
// of 1 - (the product of what each lets through): one pass instead of eight.
SDL_Surface* composeLook(SDL_Surface* block, Colour colour, double alpha, bool light, int d) {
  const int w = block->w, h = block->h;
  const int far = light ? 2 * d : d;
  const int W = w + d + far, H = h + d + far;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // What each coverage value lets through, per layer kind, read for the text
  // with a margin wide enough for every layer's offset (where it lets
  // everything through), so each output pixel reads its layers without bounds
  // checks.
  float shadowKeep[256], edgeKeep[256], textKeep[256];
  keepTable(shadowKeep, alphaByte(alpha * 0.5));
  keepTable(edgeKeep, alphaByte(alpha * (light ? 0.85 : 0.6)));
  keepTable(textKeep, alphaByte(alpha));
  const int pad = 3 * d, QW = w + 2 * pad, QH = h + 2 * pad;
  std::vector<Uint8> cover(static_cast<std::size_t>(QW) * QH, 0);
  std::vector<bool> inked(static_cast<std::size_t>(QH), false);  // rows with any ink
  if (SDL_MUSTLOCK(block)) SDL_LockSurface(block);
  for (int y = 0; y < h; ++y) {
    const auto* row =
        static_cast<const Uint8*>(block->pixels) + static_cast<std::ptrdiff_t>(y) * block->pitch;
    Uint8* to = &cover[static_cast<std::size_t>(y + pad) * QW + pad];
    bool any = false;
    for (int x = 0; x < w; ++x) any |= (to[x] = row[x * 4 + 3]) != 0;
    inked[static_cast<std::size_t>(y + pad)] = any;
  }
  if (SDL_MUSTLOCK(block)) SDL_UnlockSurface(block);
  // What each layer lets through at each coverage pixel, looked up once, so
  // that the passes below stream through plain arrays.
  std::vector<float> edgeLets(cover.size()), textLets(cover.size()), shadowLets;
  for (std::size_t i = 0; i < cover.size(); ++i) {
    edgeLets[i] = edgeKeep[cover[i]];
    textLets[i] = textKeep[cover[i]];
  }
  if (light) {
    shadowLets.resize(cover.size());
    for (std::size_t i = 0; i < cover.size(); ++i) shadowLets[i] = shadowKeep[cover[i]];
  }

  const float edge = light ? 0.0f : 255.0f;
  // Output (X, Y) shows the text's (X - d - ox, Y - d - oy) for a layer at
  // offset (ox, oy): in the padded coverage, column X + pad - d - ox.
  const auto at = [&](int Y, int ox, int oy) {
    return static_cast<std::ptrdiff_t>(Y + pad - d - oy) * QW + (pad - d - ox);
  };
  const auto rowInked = [&](int Y, int oy) {
    return inked[static_cast<std::size_t>(Y + pad - d - oy)];
  };
  // One row at a time: premultiplied colour and coverage, side by side.
  std::vector<float> acc(static_cast<std::size_t>(W) * 4), lets(static_cast<std::size_t>(W));
  const auto blend = [&](const float* __restrict keepOf, float r, float g, float b) {
    const float c[4] = {r, g, b, 1.0f};
    float* __restrict to = acc.data();
    for (int X = 0; X < W; ++X) {
      const float keep = keepOf[X];
      const float a = 1.0f - keep;
      for (int i = 0; i < 4; ++i) to[X * 4 + i] = c[i] * a + to[X * 4 + i] * keep;
    }
  };
  if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
  for (int Y = 0; Y < H; ++Y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    if (light && rowInked(Y, 2 * d)) blend(&shadowLets[at(Y, 2 * d, 2 * d)], 0, 0, 0);
    if (rowInked(Y, -d) || rowInked(Y, 0) || rowInked(Y, d)) {
      std::fill(lets.begin(), lets.end(), 1.0f);
      for (int dy = -1; dy <= 1; ++dy) {
        if (!rowInked(Y, dy * d)) continue;
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const float* __restrict from = &edgeLets[at(Y, dx * d, dy * d)];
          float* __restrict l = lets.data();
          for (int X = 0; X < W; ++X) l[X] *= from[X];
        }
      }
      const float c[4] = {edge, edge, edge, 1.0f};
      float* __restrict to = acc.data();
      for (int X = 0; X < W; ++X) {
        const float keep = lets[X], a = 1.0f - keep;
        for (int i = 0; i < 4; ++i) to[X * 4 + i] = c[i] * a + to[X * 4 + i] * keep;
      }
    }
    if (rowInked(Y, 0)) blend(&textLets[at(Y, 0, 0)], colour.r, colour.g, colour.b);

    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                          static_cast<std::ptrdiff_t>(Y) * out->pitch);
    for (int X = 0; X < W; ++X) {
      const float* a = &acc[static_cast<std::size_t>(X) * 4];
      // Every value here is at least 0: rounding is adding a half and
      // cutting the fraction off.
      const int coverage = static_cast<int>(a[3] * 255.0f + 0.5f);
      if (coverage <= 0) {
        row[X] = 0;
        continue;
      }
      Uint32 px = static_cast<Uint32>(std::min(coverage, 255)) << 24;
      for (int i = 0; i < 3; ++i)
        px |= static_cast<Uint32>(std::min(static_cast<int>(a[i] / a[3] + 0.5f), 255))
              << (16 - 8 * i);
      row[X] = px;
    }
  }
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  return out;
}

}  // namespace eg
