#include "runtime/whole_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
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
  // Beyond: the exact decimal value of the double (and inf and nan as such).
  const auto res = std::to_chars(out, out + kWholeNumberMax, r, std::chars_format::fixed, 0);
  return static_cast<std::size_t>(res.ptr - out);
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
