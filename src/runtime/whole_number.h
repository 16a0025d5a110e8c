#pragma once
// Whole numbers as text (scores, gold, counts), for every subsystem, without
// the C library's formatted printing: a frame that prints numbers neither
// parses a format nor touches the heap.
#include <cstddef>
#include <string>
#include <string_view>

namespace eg {

// The longest text a double can give here: 309 digits and a sign.
inline constexpr std::size_t kWholeNumberMax = 320;

// Writes v rounded to a whole number (halves away from zero) into out, which
// holds at least kWholeNumberMax characters, and returns its length. The
// double itself is printed, so numbers beyond the range of a 64-bit integer
// still read as the number they are; -0 reads as 0.
std::size_t formatWhole(double v, char* out);

std::string wholeNumber(double v);

// A short line of text built in place: a label and numbers.
class TextLine {
 public:
  explicit TextLine(std::string_view text = {}) { append(text); }
  TextLine& append(std::string_view text);
  TextLine& whole(double v);
  std::string_view view() const { return {buf_, size_}; }
  operator std::string_view() const { return view(); }

 private:
  static constexpr std::size_t kCapacity = 480;
  char buf_[kCapacity];
  std::size_t size_ = 0;
};

}  // namespace eg
