/*
 * Turns ini text into ordered sections of entries and back again. Reading goes from load() through
 * fromFileContent() to parse(), which stores each pair with put(); the setters end in put() too,
 * so a key has one entry per section however it arrived. Vectors keep the order for writing, while
 * maps beside them hold positions for lookup. The unreadable_ flag set while loading, or by
 * markUnusable(), stays with the object until save(), which passes it on so that the existing file
 * is set aside; save through the object that did the loading.
 */
#include "runtime/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "runtime/numparse.h"
#include "runtime/safe_file.h"

namespace eg {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool printable(std::string_view s) {
  // Read as unsigned, bytes from 0x80 up, as in UTF-8 text, pass; as a signed char they would be
  // negative and count as control characters.
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t') return false;
  return true;
}

bool isQuoted(std::string_view v) { return v.size() >= 2 && v.front() == '"' && v.back() == '"'; }

// A value is written so that reading the line gives it back: one that the
// reader would trim or unquote is written in quotes.
std::string written(const std::string& v) {
  // The empty test comes first because front() and back() need a character. A value "a" that has
  // its own quotes is written ""a"", and parse() takes off just the outer pair.
  if (!v.empty() && (isSpace(v.front()) || isSpace(v.back()) || isQuoted(v))) return '"' + v + '"';
  return v;
}

}  // namespace

IniFile IniFile::parse(std::string_view text) {
  IniFile ini;
  // A byte-order mark, as some editors write one, is not part of the text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Section* current = nullptr;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // Without a final newline, end is npos and substr takes the rest. Trimming also drops the '\r'
    // of a CRLF line.
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#' || !printable(line)) continue;
    if (line.front() == '[') {
      // A broken header leaves current alone, so the keys below it go to the section before. A
      // lone "[" stops here too, which keeps size() - 2 from wrapping below.
      if (line.back() != ']') continue;
      // Adding a section may move the vector's elements, but current is replaced in the same step,
      // so it doesn't dangle. A repeated header carries on the earlier section.
      current = &ini.findOrAdd(trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // The first '=' splits the line, so a value may contain more of them: a=b=c gives key a and
    // value b=c.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || !current) continue;
    const std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    if (key.empty()) continue;
    // Unquoting follows the trim, so spaces inside the quotes survive.
    if (isQuoted(value)) value = value.substr(1, value.size() - 2);
    put(*current, key, std::string(value));
  }
  return ini;
}

IniFile IniFile::load(const std::filesystem::path& path) {
  FileRead r = readFileSafely(path, kMaxBytes);
  if (r.status == FileRead::absent) return IniFile{};
  if (r.status == FileRead::ok) return fromFileContent(r.bytes);
  IniFile ini;
  ini.existed_ = true;
  ini.unreadable_ = true;
  ini.problem_ = std::move(r.error);
  ini.size_ = r.size;
  return ini;
}

IniFile IniFile::fromFileContent(std::string_view data) {
  if (data.size() > kMaxBytes) {
    IniFile ini;
    ini.existed_ = true;
    ini.unreadable_ = true;
    ini.problem_ = "larger than " + std::to_string(kMaxBytes) + " bytes";
    ini.size_ = data.size();
    return ini;
  }
  IniFile parsed = parse(data);
  parsed.existed_ = true;
  parsed.size_ = data.size();
  return parsed;
}

void IniFile::markUnusable(std::string why) {
  unreadable_ = true;
  problem_ = std::move(why);
}

IniFile::Section* IniFile::find(std::string_view name) {
  const auto it = sectionIndex_.find(name);
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}
const IniFile::Section* IniFile::find(std::string_view name) const {
  const auto it = sectionIndex_.find(name);
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section& IniFile::findOrAdd(std::string_view name) {
  if (Section* s = find(name)) return *s;
  // The size before the append is the new section's position. Positions, unlike pointers, stay
  // valid when the vector grows.
  sectionIndex_.emplace(std::string(name), sections_.size());
  return sections_.emplace_back(Section{std::string(name), {}, {}});
}

void IniFile::put(Section& s, std::string_view key, std::string value) {
  // A key given twice keeps its first place and its last value.
  if (const auto it = s.index.find(key); it != s.index.end()) {
    s.entries[it->second].second = std::move(value);
    return;
  }
  s.index.emplace(std::string(key), s.entries.size());
  s.entries.emplace_back(std::string(key), std::move(value));
}

std::optional<std::string> IniFile::text(std::string_view section, std::string_view key) const {
  if (const Section* s = find(section))
    if (const auto it = s->index.find(key); it != s->index.end())
      return s->entries[it->second].second;
  return std::nullopt;
}

std::optional<double> IniFile::toNumber(std::string_view t) {
  if (t.empty()) return std::nullopt;
  const char* first = t.data();
  const char* last = first + t.size();
  if (*first == '+') ++first;
  double value = 0;
  const auto [ptr, ec] = fromChars(first, last, value);
  // Trailing text makes the whole value fail: 12px is no number, not 12.
  if (ec != std::errc{} || ptr != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> IniFile::number(std::string_view section, std::string_view key) const {
  if (const Section* s = find(section))
    if (const auto it = s->index.find(key); it != s->index.end())
      return toNumber(s->entries[it->second].second);
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> IniFile::entries(std::string_view section) const {
  if (const Section* s = find(section)) return s->entries;
  return {};
}

std::string IniFile::formatNumber(double value) {
  // Below 9.0e15 a whole double fits a long long exactly, so 3.0 is written as 3. Others get 17
  // significant digits, enough to read back the same double.
  if (std::isfinite(value) && std::fabs(value) < 9.0e15 && value == std::floor(value)) {
    return std::to_string(static_cast<long long>(value));
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", value);
  return buf;
}

void IniFile::setNumber(std::string_view section, std::string_view key, double value) {
  put(findOrAdd(section), key, formatNumber(value));
}

void IniFile::setText(std::string_view section, std::string_view key, std::string value) {
  // The whole value is refused, and an earlier one under the key stays.
  if (value.find_first_of("\r\n") != std::string::npos) return;
  put(findOrAdd(section), key, std::move(value));
}

std::string IniFile::serialise() const {
  std::string out;
  // Only sections and entries are written, so comments and skipped lines of a loaded file are gone
  // after a save.
  for (const auto& s : sections_) {
    out += '[' + s.name + "]\n";
    for (const auto& [k, v] : s.entries) out += k + '=' + written(v) + '\n';
  }
  return out;
}

std::filesystem::path IniFile::resolveLinks(const std::filesystem::path& path) {
  // The eg:: is needed: unqualified, the name would find this member and call itself without end.
  return eg::resolveLinks(path);
}

void IniFile::removeStaleTemporaries(const std::filesystem::path& path) {
  eg::removeStaleTemporaries(path);
}

bool IniFile::save(const std::filesystem::path& path, std::string* error) const {
  // Cleared first, so that setAsidePath() doesn't report a path from an earlier save.
  setAside_.clear();
  return writeFile(path, serialise(), unreadable_, error, &setAside_);
}

bool IniFile::writeFile(const std::filesystem::path& path, const std::string& data,
                        bool setAsideExisting, std::string* error,
                        std::filesystem::path* setAside) {
  std::string why;
  if (writeFileSafely(path, data, why, SafeWrite{setAsideExisting}, setAside)) return true;
  if (error) *error = std::move(why);
  return false;
}

}  // namespace eg
