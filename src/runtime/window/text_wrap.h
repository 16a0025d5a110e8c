#pragma once
// Word wrapping for text drawn with a wrap width: breaks at spaces so that no
// line is wider than the limit, except a single word that is wider on its
// own, which keeps its own line. '\n' always starts a new line.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eg {

// measure(s) gives the drawn width of s; maxWidth < 0 wraps only at '\n'.
std::vector<std::string> wrapText(std::string_view text, double maxWidth,
                                  const std::function<double(std::string_view)>& measure);

}  // namespace eg
