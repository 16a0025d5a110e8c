#include "runtime/sdl/stretch.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eg {

namespace {

constexpr int kOne = 128;  // a weight of 1 in 7 bits

// Where a stretch of `src` pixels to `out` samples its first pixel centre,
// and how far it steps, in 16.16 fixed point (SDL's rounding: the half step
// rounded to nearest, less half a source pixel).
void fixedPoint(int src, int out, int& start, int& step) {
  step =
      static_cast<int>((static_cast<std::uint32_t>(src) << 16) / static_cast<std::uint32_t>(out));
  start = static_cast<int>((static_cast<std::int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
}

// The two source lines a sample at `fp` mixes (the first of them) and the
// second one's weight, for a picture `n` lines long.
void sample(std::int64_t fp, int n, int& first, int& weight) {
  if (fp < 0) {
    first = 0, weight = 0;
  } else if ((fp >> 16) > n - 2) {
    first = std::max(0, n - 2), weight = n >= 2 ? kOne : 0;
  } else {
    first = static_cast<int>(fp >> 16), weight = static_cast<int>((fp >> 9) & (kOne - 1));
  }
}

#if defined(__SSE2__)
// Writes the n samples one(i) gives (32-bit channels), four at a time, as
// pixels; returns n.
template <class One>
int storeSamples(std::uint32_t* out, int n, const One& one) {
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const __m128i p01 = _mm_packs_epi32(one(x), one(x + 1));
    const __m128i p23 = _mm_packs_epi32(one(x + 2), one(x + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(p01, p23));
  }
  for (; x < n; ++x) {
    const __m128i p = _mm_packs_epi32(one(x), one(x));
    out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p, p)));
  }
  return x;
}
#endif

}  // namespace

bool LinearStretch::matchesSdl() {
  // SDL's SSE2 and NEON paths share this arithmetic; its plain C one (any
  // other processor) rounds the row mix to bytes first.
#if defined(__x86_64__) || defined(__aarch64__)
  return true;
#else
  return false;
#endif
}

void LinearStretch::set(int srcW, int srcH, int outW, int outH) {
  srcW_ = std::max(1, srcW), srcH_ = std::max(1, srcH);
  outW_ = std::max(1, outW), outH_ = std::max(1, outH);
  int start = 0, step = 0;
  fixedPoint(srcW_, outW_, start, step);
  fixedPoint(srcH_, outH_, startH_, stepH_);
  left_.resize(static_cast<std::size_t>(outW_));
  weights_.resize(static_cast<std::size_t>(outW_) * 8);
  for (int x = 0; x < outW_; ++x) {
    int first = 0, w = 0;
    sample(start + static_cast<std::int64_t>(x) * step, srcW_, first, w);
    left_[static_cast<std::size_t>(x)] = first;
    for (int c = 0; c < 4; ++c) {
      weights_[static_cast<std::size_t>(x) * 8 + 2 * c] = static_cast<std::uint16_t>(kOne - w);
      weights_[static_cast<std::size_t>(x) * 8 + 2 * c + 1] = static_cast<std::uint16_t>(w);
    }
  }
  // A source row's worth, and one pixel more for the last column's right
  // neighbour (weighed 0 where there is none).
  mixed_.resize((static_cast<std::size_t>(srcW_) + 2) * 4);
}

void LinearStretch::rowsOf(int y, int& first, int& second) const {
  int below = 0;
  sample(startH_ + static_cast<std::int64_t>(y) * stepH_, srcH_, first, below);
  second = below ? first + 1 : first;
}

void LinearStretch::columnsReading(int lo, int hi, int& x0, int& x1) const {
  // Column x reads left_[x] and the one after it; left_ never decreases.
  x0 = static_cast<int>(std::lower_bound(left_.begin(), left_.end(), lo - 1) - left_.begin());
  x1 = static_cast<int>(std::lower_bound(left_.begin(), left_.end(), hi) - left_.begin());
}

void LinearStretch::row(const std::uint32_t* src, int srcPitch, int y, int x0, int n,
                        std::uint32_t* out) {
  if (n <= 0) return;
  int top = 0, below = 0;
  sample(startH_ + static_cast<std::int64_t>(y) * stepH_, srcH_, top, below);
  const std::uint32_t* r0 = src + static_cast<std::ptrdiff_t>(top) * srcPitch;
  const std::uint32_t* r1 = below ? r0 + srcPitch : r0;
  const std::uint32_t above = static_cast<std::uint32_t>(kOne - below);
  const std::int32_t* left = left_.data() + x0;
  const std::uint16_t* w = weights_.data() + static_cast<std::size_t>(x0) * 8;
#if defined(__SSE2__)
  if (srcW_ > outW_) {
    // Shrunk: each sample mixes its own four pixels (a row mixed whole first
    // would mix many pixels no sample reads). The last sample's right
    // neighbour is always in the picture here.
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(static_cast<short>(above));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(below));
    const auto one = [&](int i) {
      const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + left[i]));
      const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + left[i]));
      __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wa),
                                _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb));
      v = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));  // (left, right) per channel
      const __m128i s =
          _mm_madd_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8 * i)));
      return _mm_srli_epi32(s, 14);
    };
    storeSamples(out, n, one);
    return;
  }
#endif
  // The source columns these samples read, mixed from the two rows.
  const int lo = left_[static_cast<std::size_t>(x0)];
  const int hi = std::min(srcW_ - 1, left_[static_cast<std::size_t>(x0 + n - 1)] + 1);
  std::uint16_t* m = mixed_.data();
  int j = lo;
#if defined(__SSE2__)
  {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(static_cast<short>(above));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(below));
    for (; j + 4 <= hi + 1; j += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + j));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + j));
      const __m128i l = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wa),
                                      _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb));
      const __m128i h = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wa),
                                      _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m + 4 * (j - lo)), l);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m + 4 * (j - lo) + 8), h);
    }
  }
#endif
  for (; j <= hi; ++j)
    for (int c = 0; c < 4; ++c)
      m[4 * (j - lo) + c] = static_cast<std::uint16_t>(((r0[j] >> (8 * c)) & 255) * above +
                                                       ((r1[j] >> (8 * c)) & 255) * below);
  std::fill_n(m + 4 * (hi + 1 - lo), 4, std::uint16_t{0});
  // Then each sample from its two columns.
  int x = 0;
#if defined(__SSE2__)
  const auto one = [&](int i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 4 * (left[i] - lo)));
    v = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));  // (left, right) per channel
    const __m128i s =
        _mm_madd_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8 * i)));
    return _mm_srli_epi32(s, 14);
  };
  x = storeSamples(out, n, one);
#endif
  for (; x < n; ++x) {
    const std::uint16_t* a = m + 4 * (left[x] - lo);
    std::uint32_t p = 0;
    for (int c = 0; c < 4; ++c)
      p |= ((static_cast<std::uint32_t>(a[c]) * w[8 * x] +
             static_cast<std::uint32_t>(a[4 + c]) * w[8 * x + 1]) >>
            14)
           << (8 * c);
    out[x] = p;
  }
}

}  // namespace eg
