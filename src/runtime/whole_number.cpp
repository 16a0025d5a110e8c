#include "runtime/whole_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace eg {

std::size_t formatWhole(double v, char* out) {
  const double r = std::round(v) + 0.0;  // + 0.0 turns -0 into 0
  if (std::fabs(r) < 9.0e18) {
    // The common case: the digits of a 64-bit integer, written backwards.
    const bool negative = r < 0;
    auto u = static_cast<std::uint64_t>(negative ? -r : r);
    char digits[24];
    std::size_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    std::size_t len = 0;
    if (negative) out[len++] = '-';
    while (n > 0) out[len++] = digits[--n];
    return len;
  }
  // Beyond, which no frame reaches in play: the exact decimal value of the
  // double (and inf and nan as such). The C library's printing, since the
  // browser build's standard library has no floating-point to_chars.
  const int n = std::snprintf(out, kWholeNumberMax, "%.0f", r);
  return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), kWholeNumberMax - 1);
}

std::string wholeNumber(double v) {
  char buf[kWholeNumberMax];
  return std::string(buf, formatWhole(v, buf));
}

TextLine& TextLine::append(std::string_view text) {
  const std::size_t n = std::min(text.size(), kCapacity - size_);
  if (n == 0) return *this;  // an empty view may hold no pointer at all
  std::memcpy(buf_ + size_, text.data(), n);
  size_ += n;
  return *this;
}

TextLine& TextLine::whole(double v) {
  char buf[kWholeNumberMax];
  return append({buf, formatWhole(v, buf)});
}

}  // namespace eg
