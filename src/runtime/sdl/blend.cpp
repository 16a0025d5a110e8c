#include "runtime/sdl/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

}  // namespace

void blendOver(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w,
               int h) {
  for (int y = 0; y < h; ++y)
    blendRow(src + static_cast<long>(y) * srcPitch, dst + static_cast<long>(y) * dstPitch, w);
}

}  // namespace eg
