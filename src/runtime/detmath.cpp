// The kernels follow the classic freely distributable maths library's
// algorithms (minimax polynomials on a reduced range, Cody-Waite reduction by
// pi/2 in three parts, hypot through split products). Built with
// floating-point contraction off so no compiler fuses a multiply and an add.
#include "runtime/detmath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace eg::dm {
namespace {

// Bit access through memcpy: not every standard library we build with has
// std::bit_cast yet.
std::uint64_t toBits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
double fromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}
std::uint32_t high(double x) { return static_cast<std::uint32_t>(toBits(x) >> 32); }
std::uint32_t low(double x) { return static_cast<std::uint32_t>(toBits(x)); }
double make(std::uint32_t hi, std::uint32_t lo) {
  return fromBits((static_cast<std::uint64_t>(hi) << 32) | lo);
}

// sin(x + y) for |x| <= pi/4, y the tail of x (ignored when !hasTail).
double kernelSin(double x, double y, bool hasTail) {
  const double S1 = fromBits(0xBFC5555555555549), S2 = fromBits(0x3F8111111110F8A6),
               S3 = fromBits(0xBF2A01A019C161D5), S4 = fromBits(0x3EC71DE357B1FE7D),
               S5 = fromBits(0xBE5AE5E68A2B9CEB), S6 = fromBits(0x3DE5D93A5ACFD57C);
  const double z = x * x, v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (!hasTail) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= pi/4.
double kernelCos(double x, double y) {
  const double C1 = fromBits(0x3FA555555555554C), C2 = fromBits(0xBF56C16C16C15177),
               C3 = fromBits(0x3EFA01A019CB1590), C4 = fromBits(0xBE927E4F809C52AD),
               C5 = fromBits(0x3E21EE9EBDB4B1C4), C6 = fromBits(0xBDA8FAE9BE8838D4);
  const double z = x * x, w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  const double a = 1.0 - hz;
  return a + (((1.0 - a) - hz) + (z * r - x * y));
}

// x - n*pi/2 as y0 + y1 with |y0| about pi/4 at most, for |x| < 2^20 * pi/2.
int reduceMedium(double x, double& y0, double& y1) {
  const double invPio2 = fromBits(0x3FE45F306DC9C883);
  const double pio2_1 = fromBits(0x3FF921FB54400000), pio2_1t = fromBits(0x3DD0B4611A626331);
  const double pio2_2 = fromBits(0x3DD0B4611A600000), pio2_2t = fromBits(0x3BA3198A2E037073);
  const double pio2_3 = fromBits(0x3BA3198A2E000000), pio2_3t = fromBits(0x397B839A252049C1);
  const double fn = std::round(x * invPio2);
  const int n = static_cast<int>(fn);
  double r = x - fn * pio2_1;  // exact: pio2_1 has 33 bits, fn at most 21
  double w = fn * pio2_1t;
  y0 = r - w;
  const int j = static_cast<int>((high(x) >> 20) & 0x7ff);
  if (j - static_cast<int>((high(y0) >> 20) & 0x7ff) > 16) {  // cancellation: a second step
    double t = r;
    w = fn * pio2_2;
    r = t - w;
    w = fn * pio2_2t - ((t - r) - w);
    y0 = r - w;
    if (j - static_cast<int>((high(y0) >> 20) & 0x7ff) > 49) {  // and a third
      t = r;
      w = fn * pio2_3;
      r = t - w;
      w = fn * pio2_3t - ((t - r) - w);
      y0 = r - w;
    }
  }
  y1 = (r - y0) - w;
  return n;
}

// Reduction for any finite x. Beyond 2^20 * pi/2 (far outside anything the
// game computes) x is first brought into range by an exact fmod with the
// double nearest 2*pi: the same bits everywhere, though no longer close to
// the true sine there.
int reduce(double x, double& y0, double& y1) {
  if ((high(x) & 0x7fffffff) >= 0x413921fb) x = std::fmod(x, 2 * kPi);
  return reduceMedium(x, y0, y1);
}

}  // namespace

double sin(double x) {
  const std::uint32_t ix = high(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {           // |x| <= pi/4
    if (ix < 0x3e500000) return x;  // |x| < 2^-26: sin x rounds to x
    return kernelSin(x, 0.0, false);
  }
  if (ix >= 0x7ff00000) return x - x;  // inf or nan
  double y0, y1;
  switch (reduce(x, y0, y1) & 3) {
    case 0:
      return kernelSin(y0, y1, true);
    case 1:
      return kernelCos(y0, y1);
    case 2:
      return -kernelSin(y0, y1, true);
    default:
      return -kernelCos(y0, y1);
  }
}

double cos(double x) {
  const std::uint32_t ix = high(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) {
    if (ix < 0x3e46a09e) return 1.0;  // |x| < 2^-27 * sqrt(2)
    return kernelCos(x, 0.0);
  }
  if (ix >= 0x7ff00000) return x - x;
  double y0, y1;
  switch (reduce(x, y0, y1) & 3) {
    case 0:
      return kernelCos(y0, y1);
    case 1:
      return -kernelSin(y0, y1, true);
    case 2:
      return -kernelCos(y0, y1);
    default:
      return kernelSin(y0, y1, true);
  }
}

double atan(double x) {
  static const double atanHi[] = {fromBits(0x3FDDAC670561BB4F), fromBits(0x3FE921FB54442D18),
                                  fromBits(0x3FEF730BD281F69B), fromBits(0x3FF921FB54442D18)};
  static const double atanLo[] = {fromBits(0x3C7A2B7F222F65E2), fromBits(0x3C81A62633145C07),
                                  fromBits(0x3C7007887AF0CBBD), fromBits(0x3C91A62633145C07)};
  static const double aT[] = {
      fromBits(0x3FD555555555550D), fromBits(0xBFC999999998EBC4), fromBits(0x3FC24924920083FF),
      fromBits(0xBFBC71C6FE231671), fromBits(0x3FB745CDC54C206E), fromBits(0xBFB3B0F2AF749A6D),
      fromBits(0x3FB10D66A0D03D51), fromBits(0xBFADDE2D52DEFD9A), fromBits(0x3FA97B4B24760DEB),
      fromBits(0xBFA2B4442C6A6C2F), fromBits(0x3F90AD3AE322DA11)};
  const std::uint32_t hx = high(x), ix = hx & 0x7fffffff;
  const bool negative = (hx >> 31) != 0;
  if (ix >= 0x44100000) {                                                    // |x| >= 2^66
    if (ix > 0x7ff00000 || (ix == 0x7ff00000 && low(x) != 0)) return x + x;  // nan
    return negative ? -(atanHi[3] + atanLo[3]) : atanHi[3] + atanLo[3];
  }
  int id;
  if (ix < 0x3fdc0000) {            // |x| < 0.4375
    if (ix < 0x3e400000) return x;  // |x| < 2^-27
    id = -1;
  } else {
    x = std::fabs(x);
    if (ix < 0x3ff30000) {    // |x| < 1.1875
      if (ix < 0x3fe60000) {  // 7/16 <= |x| < 11/16
        id = 0;
        x = (2.0 * x - 1.0) / (2.0 + x);
      } else {  // 11/16 <= |x| < 19/16
        id = 1;
        x = (x - 1.0) / (x + 1.0);
      }
    } else if (ix < 0x40038000) {  // |x| < 2.4375
      id = 2;
      x = (x - 1.5) / (1.0 + 1.5 * x);
    } else {  // 2.4375 <= |x| < 2^66
      id = 3;
      x = -1.0 / x;
    }
  }
  const double z = x * x, w = z * z;
  const double s1 =
      z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
  const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
  if (id < 0) return x - x * (s1 + s2);
  const double r = atanHi[id] - ((x * (s1 + s2) - atanLo[id]) - x);
  return negative ? -r : r;
}

double atan2(double y, double x) {
  const double pi = kPi, piLo = fromBits(0x3CA1A62633145C07);
  const double pio2 = fromBits(0x3FF921FB54442D18), pio4 = fromBits(0x3FE921FB54442D18);
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (x == 1.0) return atan(y);
  const bool yNeg = std::signbit(y), xNeg = std::signbit(x);
  const int m = (yNeg ? 1 : 0) | (xNeg ? 2 : 0);
  if (y == 0) {
    if (m == 2) return pi;
    if (m == 3) return -pi;
    return y;  // +-0
  }
  if (x == 0) return yNeg ? -pio2 : pio2;
  if (std::isinf(x)) {
    if (std::isinf(y)) {
      const double r[] = {pio4, -pio4, 3 * pio4, -3 * pio4};
      return r[m];
    }
    const double r[] = {0.0, -0.0, pi, -pi};
    return r[m];
  }
  if (std::isinf(y)) return yNeg ? -pio2 : pio2;
  const int k = static_cast<int>((high(y) & 0x7ff00000) >> 20) -
                static_cast<int>((high(x) & 0x7ff00000) >> 20);
  double z;
  if (k > 60) {
    z = pio2 + 0.5 * piLo;  // |y/x| > 2^60
  } else if (xNeg && k < -60) {
    z = 0.0;  // |y|/x < -2^-60
  } else {
    z = atan(std::fabs(y / x));
  }
  switch (m) {
    case 0:
      return z;
    case 1:
      return -z;
    case 2:
      return pi - (z - piLo);
    default:
      return (z - piLo) - pi;
  }
}

double hypot(double x, double y) {
  double a = std::fabs(x), b = std::fabs(y);
  if (b > a) std::swap(a, b);
  std::uint32_t ha = high(a), hb = high(b);
  if (ha >= 0x7ff00000 || hb >= 0x7ff00000) {  // inf wins over nan
    if (std::isinf(a) || std::isinf(b)) return INFINITY;
    return a + b;
  }
  if (ha - hb > 0x3c00000) return a + b;  // a/b > 2^60
  int k = 0;
  if (ha > 0x5f300000) {  // a > 2^500: scale down
    ha -= 0x25800000;
    hb -= 0x25800000;
    k += 600;
    a = make(ha, low(a));
    b = make(hb, low(b));
  }
  if (hb < 0x20b00000) {     // b < 2^-500: scale up
    if (hb <= 0x000fffff) {  // subnormal b or 0
      if (b == 0) return a;
      const double t1 = make(0x7fd00000, 0);  // 2^1022
      b *= t1;
      a *= t1;
      k -= 1022;
      ha = high(a);
      hb = high(b);
    } else {
      ha += 0x25800000;
      hb += 0x25800000;
      k -= 600;
      a = make(ha, low(a));
      b = make(hb, low(b));
    }
  }
  double w = a - b;
  if (w > b) {
    const double t1 = make(ha, 0), t2 = a - t1;
    w = std::sqrt(t1 * t1 - (b * (-b) - t2 * (a + t1)));
  } else {
    a = a + a;
    const double y1 = make(hb, 0), y2 = b - y1;
    const double t1 = make(ha + 0x00100000, 0), t2 = a - t1;
    w = std::sqrt(t1 * y1 - (w * (-w) - (t1 * y2 + t2 * b)));
  }
  if (k != 0) return w * make(static_cast<std::uint32_t>(0x3ff00000 + k * 0x100000), 0);
  return w;
}

// e^x: reduced to r = x - k ln2 with |r| <= ln2 / 2, a rational
// approximation of e^r, then scaled by 2^k (exact).
double exp(double x) {
  if (x != x) return x;
  if (x > 7.09782712893383973096e+02) return fromBits(0x7ff0000000000000ull);
  if (x < -7.45133219101941108420e+02) return 0;
  constexpr double ln2Hi = 6.93147180369123816490e-01, ln2Lo = 1.90821492927058770002e-10;
  constexpr double invLn2 = 1.44269504088896338700e+00;
  constexpr double p1 = 1.66666666666666019037e-01, p2 = -2.77777777770155933842e-03,
                   p3 = 6.61375632143793436117e-05, p4 = -1.65339022054652515390e-06,
                   p5 = 4.13813679705723846039e-08;
  double hi = x, lo = 0;
  int k = 0;
  if (x > 0.5 * ln2Hi || x < -0.5 * ln2Hi) {
    k = static_cast<int>(invLn2 * x + (x < 0 ? -0.5 : 0.5));
    hi = x - k * ln2Hi;  // exact
    lo = k * ln2Lo;
  }
  const double r = hi - lo;
  const double z = r * r;
  const double c = r - z * (p1 + z * (p2 + z * (p3 + z * (p4 + z * p5))));
  const double y = 1 - ((lo - (r * c) / (2 - c)) - hi);
  // 2^k in two steps, so that results near the ends of the range neither
  // overflow nor lose bits early.
  const int k1 = k / 2, k2 = k - k1;
  return y * fromBits(static_cast<std::uint64_t>(1023 + k1) << 52) *
         fromBits(static_cast<std::uint64_t>(1023 + k2) << 52);
}

// ln x: x = 2^k m with m in [sqrt(1/2), sqrt(2)), then ln m from a series in
// s = f / (2 + f), f = m - 1.
double log(double x) {
  if (x != x || x < 0) return fromBits(0x7ff8000000000000ull);
  if (x == 0) return -fromBits(0x7ff0000000000000ull);
  if (x == fromBits(0x7ff0000000000000ull)) return x;
  constexpr double ln2Hi = 6.93147180369123816490e-01, ln2Lo = 1.90821492927058770002e-10;
  constexpr double lg1 = 6.666666666666735130e-01, lg2 = 3.999999999940941908e-01,
                   lg3 = 2.857142874366239149e-01, lg4 = 2.222219843214978396e-01,
                   lg5 = 1.818357216161805012e-01, lg6 = 1.531383769920937332e-01,
                   lg7 = 1.479819860511658591e-01;
  std::uint64_t b = toBits(x);
  int k = 0;
  if ((b >> 52) == 0) {  // subnormal: scale into the normal range first
    x *= fromBits(static_cast<std::uint64_t>(1023 + 54) << 52);
    b = toBits(x);
    k = -54;
  }
  k += static_cast<int>(b >> 52) - 1023;
  double m = fromBits((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull);  // [1, 2)
  if (m >= 1.41421356237309504880) {
    m *= 0.5;
    ++k;
  }
  const double f = m - 1;
  const double s = f / (2 + f);
  const double z = s * s, w = z * z;
  const double t1 = w * (lg2 + w * (lg4 + w * lg6));
  const double t2 = z * (lg1 + w * (lg3 + w * (lg5 + w * lg7)));
  const double r = t2 + t1;
  const double hfsq = 0.5 * f * f;
  return k * ln2Hi - ((hfsq - (s * (hfsq + r) + k * ln2Lo)) - f);
}

double pow(double x, double y) { return exp(y * log(x)); }

}  // namespace eg::dm
