#pragma once
// Reading a decimal number from text the same way with every standard library.
// Not every one we build with has a floating-point std::from_chars, so this
// one goes through strtod (correctly rounded in the C libraries we use) with
// from_chars's rules: no leading space or '+', no hexadecimal, and ptr tells
// where the number ends.
#include <charconv>
#include <type_traits>

namespace eg {

std::from_chars_result fromChars(const char* first, const char* last, double& value);

// Whole numbers: the standard library's own, which every one has.
template <class T>
requires std::is_integral_v<T> std::from_chars_result fromChars(const char* first, const char* last,
                                                                T& value) {
  return std::from_chars(first, last, value);
}

}  // namespace eg
