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
// keepOf[X] being what it lets through at pixel X. The first layer of a row
// lies over nothing: what it would blend with is 0, and c (1 - keep) + 0 is
// c (1 - keep) to the bit, so it is written straight.
template <bool First>
inline void blendLayer(float* to, const float* keepOf, int W, const float (&c)[4]) {
#if defined(__SSE2__)
  // A pixel's four channels at once, with the plain code's operations lane
  // for lane.
  const __m128 colour = _mm_loadu_ps(c), one = _mm_set1_ps(1.0f);
  for (int X = 0; X < W; ++X) {
    const __m128 keep = _mm_set1_ps(keepOf[X]);
    float* px = to + static_cast<std::ptrdiff_t>(X) * 4;
    const __m128 own = _mm_mul_ps(colour, _mm_sub_ps(one, keep));
    _mm_storeu_ps(px, First ? own : _mm_add_ps(own, _mm_mul_ps(_mm_loadu_ps(px), keep)));
  }
#else
  for (int X = 0; X < W; ++X) {
    const float keep = keepOf[X], a = 1.0f - keep;
    for (int i = 0; i < 4; ++i) to[X * 4 + i] = First ? c[i] * a : c[i] * a + to[X * 4 + i] * keep;
  }
#endif
}

// The straight colour of a premultiplied (r, g, b, a) with a above 0, as
// 0xRRGGBB: each channel divided by a and rounded, at most 255 (with a at 0,
// whatever the division gives: the caller drops it).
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
  // Clamped before the conversion, which a quotient out of range (or NaN,
  // as min gives its first argument then) would leave undefined.
  Uint32 px = 0;
  for (int i = 0; i < 3; ++i)
    px |= static_cast<Uint32>(static_cast<int>(std::min(255.0f, rgba[i] / rgba[3] + 0.5f)))
          << (16 - 8 * i);
  return px;
#endif
}

}  // namespace

TextCover textCover(SDL_Surface* block, int d) {
  TextCover t;
  t.w = block->w;
  t.h = block->h;
  t.pad = 3 * d;
  const int QW = t.w + 2 * t.pad, QH = t.h + 2 * t.pad;
  t.cover.assign(static_cast<std::size_t>(QW) * QH, 0);
  t.inked.assign(static_cast<std::size_t>(QH), false);
  if (SDL_MUSTLOCK(block)) SDL_LockSurface(block);
  for (int y = 0; y < t.h; ++y) {
    const auto* row =
        static_cast<const Uint8*>(block->pixels) + static_cast<std::ptrdiff_t>(y) * block->pitch;
    Uint8* to = &t.cover[static_cast<std::size_t>(y + t.pad) * QW + t.pad];
    bool any = false;
    for (int x = 0; x < t.w; ++x) any |= (to[x] = row[x * 4 + 3]) != 0;
    t.inked[static_cast<std::size_t>(y + t.pad)] = any;
  }
  if (SDL_MUSTLOCK(block)) SDL_UnlockSurface(block);
  return t;
}

// Each layer is blended over the ones before it exactly as drawing them one by
// one into the frame would. The outline's eight copies share one colour, so
// blending them in turn is the same as blending their colour once at an alpha
// of 1 - (the product of what each lets through): one pass instead of eight.
SDL_Surface* composeLook(const TextCover& text, Colour colour, double alpha, bool light, int d) {
  const int w = text.w, h = text.h;
  const int far = light ? 2 * d : d;
  const int W = w + d + far, H = h + d + far;
  if (text.pad != 3 * d) return nullptr;  // read for another margin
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
  const int pad = text.pad, QW = w + 2 * pad, QH = h + 2 * pad;
  const std::vector<Uint8>& cover = text.cover;
  const std::vector<bool>& inked = text.inked;
  // What each layer lets through at each coverage pixel, looked up once, so
  // that the passes below stream through plain arrays; only for rows with
  // ink, as the passes read no others. The buffers are kept from text to
  // text (a fading text is composed again for every alpha it is drawn in):
  // rows without ink keep whatever they held. A large text's (a page of
  // help) are let go of afterwards.
  thread_local std::vector<float> edgeLets, textLets, shadowLets, acc, lets;
  for (auto* v : {&edgeLets, &textLets})
    if (v->size() < cover.size()) v->resize(cover.size());
  if (light && shadowLets.size() < cover.size())
    shadowLets.resize(cover.size());  // dark text has none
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
  acc.resize(static_cast<std::size_t>(W) * 4);
  lets.resize(static_cast<std::size_t>(W));
  bool first = true;  // no layer in this row yet
  const auto blend = [&](const float* keepOf, float r, float g, float b) {
    const float c[4] = {r, g, b, 1.0f};
    if (first)
      blendLayer<true>(acc.data(), keepOf, W, c);
    else
      blendLayer<false>(acc.data(), keepOf, W, c);
    first = false;
  };
  if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
  for (int Y = 0; Y < H; ++Y) {
    first = true;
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
    if (first) {  // nothing in this row
      std::fill(row, row + W, Uint32{0});
      continue;
    }
    for (int X = 0; X < W; ++X) {
      const float* a = &acc[static_cast<std::size_t>(X) * 4];
      // Every value here is at least 0: rounding is adding a half and
      // cutting the fraction off. A pixel without coverage is 0, taken
      // by a mask rather than a branch (its colour is worked out and
      // dropped).
      const int coverage = static_cast<int>(a[3] * 255.0f + 0.5f);
      const Uint32 shown = coverage > 0 ? ~Uint32{0} : 0;
      row[X] = shown & (static_cast<Uint32>(std::min(coverage, 255)) << 24 | straightColour(a));
    }
  }
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  constexpr std::size_t kKept = std::size_t{1} << 14;
  for (auto* v : {&edgeLets, &textLets, &shadowLets, &acc, &lets})
    if (v->capacity() > kKept) std::vector<float>().swap(*v);
  return out;
}

}  // namespace eg
