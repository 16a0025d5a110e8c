#include "runtime/sdl/text_look.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/sdl/blend.h"

namespace eg {

namespace {

// What a layer drawn at `mod` lets through of what lies under it, for each
// coverage value: 1 - its alpha.
void keepTable(float (&keep)[256], Uint8 mod) {
  for (int c = 0; c < 256; ++c) keep[c] = 1.0f - static_cast<float>(c * mod / 255) / 255.0f;
}

// One layer of colour c over a row of W premultiplied (r, g, b, a) pixels,
// keepOf[X] being what it lets through at pixel X.
inline void blendLayer(float* to, const float* keepOf, int W, const float (&c)[4]) {
#if defined(__SSE2__)
  // A pixel's four channels at once, with the plain code's operations lane
  // for lane.
  const __m128 colour = _mm_loadu_ps(c), one = _mm_set1_ps(1.0f);
  for (int X = 0; X < W; ++X) {
    const __m128 keep = _mm_set1_ps(keepOf[X]);
    float* px = to + static_cast<std::ptrdiff_t>(X) * 4;
    _mm_storeu_ps(px, _mm_add_ps(_mm_mul_ps(colour, _mm_sub_ps(one, keep)),
                                 _mm_mul_ps(_mm_loadu_ps(px), keep)));
  }
#else
  for (int X = 0; X < W; ++X) {
    const float keep = keepOf[X], a = 1.0f - keep;
    for (int i = 0; i < 4; ++i) to[X * 4 + i] = c[i] * a + to[X * 4 + i] * keep;
  }
#endif
}

// The straight colour of a premultiplied (r, g, b, a) with a above 0, as
// 0xRRGGBB: each channel divided by a and rounded, at most 255.
inline Uint32 straightColour(const float* rgba) {
#if defined(__SSE2__)
  // The same division and rounding in all four lanes at once (IEEE division
  // rounds each lane alone, so the bits are the plain code's); the values are
  // not negative, so packing with saturation is the clamp to 255.
  const __m128 v = _mm_loadu_ps(rgba);
  const __m128 q =
      _mm_add_ps(_mm_div_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3))), _mm_set1_ps(0.5f));
  const __m128i n = _mm_cvttps_epi32(q);
  const auto bytes = static_cast<Uint32>(
      _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(n, n), _mm_setzero_si128())));
  return (bytes & 0xffu) << 16 | (bytes & 0xff00u) | (bytes >> 16 & 0xffu);
#else
  Uint32 px = 0;
  for (int i = 0; i < 3; ++i)
    px |= static_cast<Uint32>(std::min(static_cast<int>(rgba[i] / rgba[3] + 0.5f), 255))
          << (16 - 8 * i);
  return px;
#endif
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
  // that the passes below stream through plain arrays; only for rows with
  // ink, as the passes skip the others.
  std::vector<float> edgeLets(cover.size()), textLets(cover.size()), shadowLets;
  if (light) shadowLets.resize(cover.size());
  for (int y = 0; y < QH; ++y) {
    if (!inked[static_cast<std::size_t>(y)]) continue;
    const std::size_t from = static_cast<std::size_t>(y) * QW, to = from + QW;
    for (std::size_t i = from; i < to; ++i) {
      edgeLets[i] = edgeKeep[cover[i]];
      textLets[i] = textKeep[cover[i]];
    }
    if (light)
      for (std::size_t i = from; i < to; ++i) shadowLets[i] = shadowKeep[cover[i]];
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
  const auto blend = [&](const float* keepOf, float r, float g, float b) {
    const float c[4] = {r, g, b, 1.0f};
    blendLayer(acc.data(), keepOf, W, c);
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
      blend(lets.data(), edge, edge, edge);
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
      row[X] = static_cast<Uint32>(std::min(coverage, 255)) << 24 | straightColour(a);
    }
  }
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  return out;
}

}  // namespace eg
