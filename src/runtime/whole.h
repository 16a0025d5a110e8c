#pragma once
// Whole numbers from doubles that may come from outside the game (the save
// file, a script, the pointer): clamped in floating point first, because
// converting a double beyond the integer's range is undefined. NaN gives 0.
#include <cmath>
#include <limits>
#include <string>

#include "runtime/whole_number.h"

namespace eg {

// Rounded half away from zero, as std::llround, within long long's range.
inline long long roundedInt64(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kLimit = 9.2e18;  // just inside +-2^63
  const double r = std::round(v);
  return static_cast<long long>(r < -kLimit ? -kLimit : (r > kLimit ? kLimit : r));
}

// Rounded half away from zero, within int's range.
inline int roundedInt(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const double r = std::round(v);
  return static_cast<int>(r < lo ? lo : (r > hi ? hi : r));
}

// Rounded down, within int's range.
inline int flooredInt(double v) {
  // Most values are small and not negative: truncation is their floor.
  if (v >= 0 && v < 2147483648.0) return static_cast<int>(v);
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const double r = std::floor(v);
  return static_cast<int>(r < lo ? lo : (r > hi ? hi : r));
}

// A count as the player reads it: every digit of the rounded value, however
// large ("9223372036854775808", never a wrapped or exponent form).
inline std::string wholeText(double v) { return wholeNumber(v); }

}  // namespace eg
