/*
 * Reads a decimal number by turning away the prefixes strtod would take and from_chars would not,
 * then running strtod on a terminated copy and mapping its end back into the caller's range.
 */
#include "runtime/numparse.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace eg {

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  // strtod would take these; from_chars does not.
  if (p == last || std::isspace(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' ||
      (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))
    return {first, std::errc::invalid_argument};
  const std::string text(first, last);  // strtod needs the terminating zero
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  // When strtod reports ERANGE, as for 1e999, value is left untouched although ptr is already past
  // the number.
  if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
  value = v;
  return {ptr, std::errc{}};
}

}  // namespace eg
