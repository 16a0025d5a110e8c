#include "runtime/sdl/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define EG_BLEND_AVX2 1
#endif

namespace eg {

namespace {

inline std::uint32_t mixPixel(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // The alpha byte takes the source's at full weight, as SDL's blit does.
    const std::uint32_t sa = shift == 24 ? 255 : a;
    const std::uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
    out |= (((sc * sa) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
  }
  return out;
}

void blendRow(const std::uint32_t* s, std::uint32_t* d, int w) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i ones = _mm_set1_epi16(255);
  // The alpha lane of each pixel is weighed by 255 instead of its alpha.
  const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  for (; x + 4 <= w; x += 4) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i alpha = _mm_and_si128(sp, alphaBits);
    const int none = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
    if (none == 0xffff) continue;  // nothing covered
    const int full = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBits));
    if (full == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sp);
      continue;
    }
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    const auto mixHalf = [&](__m128i s16, __m128i d16) {
      // Each pixel's alpha in all four of its lanes.
      __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
      a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
      const __m128i inv = _mm_sub_epi16(ones, a);
      const __m128i sa = _mm_or_si128(a, alphaLane);
      const __m128i sPart = _mm_srli_epi16(_mm_mullo_epi16(s16, sa), 8);
      const __m128i dPart = _mm_srli_epi16(_mm_mullo_epi16(d16, inv), 8);
      return _mm_add_epi16(sPart, dPart);
    };
    const __m128i lo = mixHalf(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero));
    const __m128i hi = mixHalf(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero));
    __m128i mixed = _mm_packus_epi16(lo, hi);
    // Uncovered pixels keep the target, fully covering ones are the source.
    const __m128i noneMask = _mm_cmpeq_epi32(alpha, zero);
    const __m128i fullMask = _mm_cmpeq_epi32(alpha, alphaBits);
    mixed = _mm_or_si128(_mm_andnot_si128(fullMask, mixed), _mm_and_si128(fullMask, sp));
    mixed = _mm_or_si128(_mm_andnot_si128(noneMask, mixed), _mm_and_si128(noneMask, dp));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), mixed);
  }
#endif
  for (; x < w; ++x) d[x] = mixPixel(s[x], d[x]);
}

// n copies of a pixel. Where the row has room, in groups of four: the last
// group may run a few pixels into the runs after this one, which write
// their own pixels over them.
inline void fillRun(std::uint32_t* out, int n, std::uint32_t pixel, int room) {
#if defined(__SSE2__)
  if (n <= room - 3) {
    const __m128i p = _mm_set1_epi32(static_cast<int>(pixel));
    for (int i = 0; i < n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), p);
    return;
  }
#else
  (void)room;
#endif
  std::fill_n(out, n, pixel);
}

#if defined(EG_BLEND_AVX2)
// Four pixels as 16-bit lanes, mixed.
__attribute__((target("avx2"))) inline __m256i mixHalfWide(__m256i s16, __m256i d16,
                                                           __m256i alphaLane) {
  __m256i a = _mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  const __m256i sa = _mm256_or_si256(a, alphaLane);
  const __m256i sPart = _mm256_srli_epi16(_mm256_mullo_epi16(s16, sa), 8);
  const __m256i dPart = _mm256_srli_epi16(_mm256_mullo_epi16(d16, inv), 8);
  return _mm256_add_epi16(sPart, dPart);
}

// Runs eight(s, d) over a w x h block eight pixels at a time; a row's last
// few go through a copy padded with bare pixels.
template <class Eight>
__attribute__((target("avx2"))) inline void eachEight(const std::uint32_t* src, int srcPitch,
                                                      std::uint32_t* dst, int dstPitch, int w,
                                                      int h, const Eight& eight) {
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* s = src + static_cast<long>(y) * srcPitch;
    std::uint32_t* d = dst + static_cast<long>(y) * dstPitch;
    int x = 0;
    for (; x + 8 <= w; x += 8) eight(s + x, d + x);
    if (x < w) {
      std::uint32_t ts[8] = {}, td[8] = {};
      std::copy(s + x, s + w, ts);
      std::copy(d + x, d + w, td);
      eight(ts, td);
      std::copy(td, td + (w - x), d + x);
    }
  }
}

// The same blend eight pixels at a time, for processors with AVX2: the same
// operations lane for lane (the unpacking and packing both work within each
// half of the register, so pixels come back where they were), so the same
// pixels. A row's last few pixels are blended as eight, through a copy.
__attribute__((target("avx2"))) void blendRowsWide(const std::uint32_t* src, int srcPitch,
                                                   std::uint32_t* dst, int dstPitch, int w, int h) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  const __m256i alphaLane =
      _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  const auto eight = [&](const std::uint32_t* s, std::uint32_t* d)
      __attribute__((target("avx2"), always_inline)) {
    const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i alpha = _mm256_and_si256(sp, alphaBits);
    const __m256i noneMask = _mm256_cmpeq_epi32(alpha, zero);
    if (_mm256_movemask_epi8(noneMask) == -1) return;  // nothing covered
    const __m256i fullMask = _mm256_cmpeq_epi32(alpha, alphaBits);
    if (_mm256_movemask_epi8(fullMask) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), sp);
      return;
    }
    const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i lo =
        mixHalfWide(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), alphaLane);
    const __m256i hi =
        mixHalfWide(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), alphaLane);
    __m256i mixed = _mm256_packus_epi16(lo, hi);
    mixed = _mm256_blendv_epi8(mixed, sp, fullMask);
    mixed = _mm256_blendv_epi8(mixed, dp, noneMask);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), mixed);
  };
  eachEight(src, srcPitch, dst, dstPitch, w, h, eight);
}

bool wideBlend() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}
#endif

// x / 255 rounded down, for x up to 255 * 255.
inline std::uint32_t div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

inline std::uint32_t tintPixel(std::uint32_t s, std::uint32_t d, const std::uint32_t mod[3],
                               std::uint32_t alpha) {
  const std::uint32_t a = div255((s >> 24) * alpha);
  std::uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    const std::uint32_t sc = div255(div255(((s >> shift) & 255) * mod[c]) * a);
    out |= (sc + div255(((d >> shift) & 255) * (255 - a))) << shift;
  }
  return out;
}

void tintRow(const std::uint32_t* s, std::uint32_t* d, int w, const std::uint32_t mod[3],
             std::uint32_t alpha) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi16(1);
  const __m128i full = _mm_set1_epi16(255);
  // Per lane: the tint for the colour lanes, the fade for the alpha lane.
  const __m128i m = _mm_set_epi16(static_cast<short>(alpha), static_cast<short>(mod[0]),
                                  static_cast<short>(mod[1]), static_cast<short>(mod[2]),
                                  static_cast<short>(alpha), static_cast<short>(mod[0]),
                                  static_cast<short>(mod[1]), static_cast<short>(mod[2]));
  const __m128i keepTop = _mm_set1_epi32(0x00ffffff);
  const auto div = [&](__m128i v) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
  };
  const auto half = [&](__m128i s16, __m128i d16) {
    const __m128i t = div(_mm_mullo_epi16(s16, m));  // tinted colour, faded alpha
    __m128i a = _mm_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i sPart = div(_mm_mullo_epi16(t, a));
    const __m128i dPart = div(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)));
    return _mm_add_epi16(sPart, dPart);
  };
  for (; x + 4 <= w; x += 4) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    const __m128i lo = half(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                     _mm_and_si128(_mm_packus_epi16(lo, hi), keepTop));
  }
#endif
  for (; x < w; ++x) d[x] = tintPixel(s[x], d[x], mod, alpha);
}

#if defined(EG_BLEND_AVX2)
// x / 255 rounded down in each 16-bit lane.
__attribute__((target("avx2"))) inline __m256i div255Wide(__m256i v) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(1)), _mm256_srli_epi16(v, 8)), 8);
}

// Four pixels as 16-bit lanes, tinted by `m` and blended.
__attribute__((target("avx2"))) inline __m256i tintHalfWide(__m256i s16, __m256i d16, __m256i m) {
  const __m256i t = div255Wide(_mm256_mullo_epi16(s16, m));  // tinted colour, faded alpha
  __m256i a = _mm256_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  const __m256i sPart = div255Wide(_mm256_mullo_epi16(t, a));
  const __m256i dPart =
      div255Wide(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a)));
  return _mm256_add_epi16(sPart, dPart);
}

// The same tinted blend eight pixels at a time (lane for lane the same
// operations, so the same pixels); eight bare pixels leave the target's
// colour as it is, and a row's last few are blended as eight, through a copy.
__attribute__((target("avx2"))) void tintRowsWide(const std::uint32_t* src, int srcPitch,
                                                  std::uint32_t* dst, int dstPitch, int w, int h,
                                                  const std::uint32_t mod[3], std::uint32_t alpha) {
  const __m256i zero = _mm256_setzero_si256();
  const auto a16 = static_cast<short>(alpha), r16 = static_cast<short>(mod[0]),
             g16 = static_cast<short>(mod[1]), b16 = static_cast<short>(mod[2]);
  const __m256i m = _mm256_set_epi16(a16, r16, g16, b16, a16, r16, g16, b16, a16, r16, g16, b16,
                                     a16, r16, g16, b16);
  const __m256i keepTop = _mm256_set1_epi32(0x00ffffff);
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  const auto eight = [&](const std::uint32_t* s, std::uint32_t* d)
      __attribute__((target("avx2"), always_inline)) {
    const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    // Bare: d * 255 / 255 is d again (only the unused top byte would change).
    if (_mm256_testz_si256(sp, alphaBits)) return;
    const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i lo =
        tintHalfWide(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), m);
    const __m256i hi =
        tintHalfWide(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), m);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                        _mm256_and_si256(_mm256_packus_epi16(lo, hi), keepTop));
  };
  eachEight(src, srcPitch, dst, dstPitch, w, h, eight);
}
#endif

}  // namespace

void blendOverTinted(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch,
                     int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     std::uint8_t alpha) {
  const std::uint32_t mod[3] = {r, g, b};
#if defined(EG_BLEND_AVX2)
  if (wideBlend()) return tintRowsWide(src, srcPitch, dst, dstPitch, w, h, mod, alpha);
#endif
  for (int y = 0; y < h; ++y)
    tintRow(src + static_cast<long>(y) * srcPitch, dst + static_cast<long>(y) * dstPitch, w, mod,
            alpha);
}

void blendFill(std::uint32_t* dst, int dstPitch, int w, int h, std::uint8_t r, std::uint8_t g,
               std::uint8_t b, std::uint8_t alpha) {
  const std::uint32_t left = 255u - alpha;
  const std::uint32_t sr = div255(std::uint32_t{r} * alpha), sg = div255(std::uint32_t{g} * alpha),
                      sb = div255(std::uint32_t{b} * alpha);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* d = dst + static_cast<long>(y) * dstPitch;
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i keep = _mm_set1_epi16(static_cast<short>(left));
    const __m128i add =
        _mm_set_epi16(0, static_cast<short>(sr), static_cast<short>(sg), static_cast<short>(sb), 0,
                      static_cast<short>(sr), static_cast<short>(sg), static_cast<short>(sb));
    const __m128i keepTop = _mm_set1_epi32(0x00ffffff);
    const auto mix = [&](__m128i d16) {
      const __m128i v = _mm_mullo_epi16(d16, keep);
      const __m128i q =
          _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
      return _mm_add_epi16(q, add);
    };
    for (; x + 4 <= w; x += 4) {
      const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      const __m128i lo = mix(_mm_unpacklo_epi8(dp, zero)), hi = mix(_mm_unpackhi_epi8(dp, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                       _mm_and_si128(_mm_packus_epi16(lo, hi), keepTop));
    }
#endif
    for (; x < w; ++x) {
      const std::uint32_t p = d[x];
      d[x] = ((sr + div255(((p >> 16) & 255) * left)) << 16) |
             ((sg + div255(((p >> 8) & 255) * left)) << 8) | (sb + div255((p & 255) * left));
    }
  }
}

void unpackRuns(const std::uint32_t* runs, int x, int fromX, int w, std::uint32_t* out) {
  // The first run is cut at fromX, the last at the width.
  for (int done = 0; done < w; runs += 2) {
    const int end = x + static_cast<int>(runs[0]);
    const int n = std::min(end - std::max(x, fromX), w - done);
    fillRun(out + done, n, runs[1], w - done);
    done += n;
    x = end;
  }
}

void blendOver(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w,
               int h) {
#if defined(EG_BLEND_AVX2)
  if (wideBlend()) return blendRowsWide(src, srcPitch, dst, dstPitch, w, h);
#endif
  for (int y = 0; y < h; ++y)
    blendRow(src + static_cast<long>(y) * srcPitch, dst + static_cast<long>(y) * dstPitch, w);
}

}  // namespace eg
