#pragma once
// Reading a decimal number from text the same way with every standard library.
// Not every one we build with has a floating-point std::from_chars, so this
// one goes through strtod (correctly rounded in the C libraries we use) with
// from_chars's rules: no leading space or '+', no hexadecimal, and ptr tells
// where the number ends.
#include <charconv>

namespace eg {

std::from_chars_result fromChars(const char* first, const char* last, double& value);

}  // namespace eg
