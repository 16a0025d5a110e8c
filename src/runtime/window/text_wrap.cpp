/*
 * Splits text into paragraphs at '\n' and refills each one that is too wide word by word,
 * measuring the whole candidate line each time instead of adding up word widths.
 */
#include "runtime/window/text_wrap.h"

namespace eg {

std::vector<std::string> wrapText(std::string_view text, double maxWidth,
                                  const std::function<double(std::string_view)>& measure) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    // A paragraph that fits keeps its spacing as it is; wrapping drops leading and trailing spaces
    // and joins words with one.
    if (maxWidth < 0 || measure(para) <= maxWidth) {
      lines.emplace_back(para);
    } else {
      // Greedy: add words while the line fits.
      std::string line;
      std::size_t pos = 0;
      while (pos < para.size()) {
        const std::size_t wordStart = para.find_first_not_of(' ', pos);
        if (wordStart == std::string_view::npos) break;
        std::size_t wordEnd = para.find(' ', wordStart);
        if (wordEnd == std::string_view::npos) wordEnd = para.size();
        const std::string_view word = para.substr(wordStart, wordEnd - wordStart);
        if (line.empty()) {
          line = word;
        } else {
          std::string candidate = line + ' ' + std::string(word);
          if (measure(candidate) <= maxWidth) {
            line = std::move(candidate);
          } else {
            lines.push_back(std::move(line));
            line = word;
          }
        }
        pos = wordEnd;
      }
      // The line still being filled; empty if the paragraph was only spaces.
      lines.push_back(std::move(line));
    }
    if (nl == std::string_view::npos) break;
    // After a final '\n' this equals text.size(), which substr accepts, so "a\n" gives "a" and an
    // empty line.
    start = nl + 1;
  }
  return lines;
}

}  // namespace eg
