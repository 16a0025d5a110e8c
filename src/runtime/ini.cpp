#include "runtime/ini.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "runtime/numparse.h"

namespace eg {
namespace {

std::string_view trim(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool printable(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t') return false;
  return true;
}

}  // namespace

IniFile IniFile::parse(std::string_view text) {
  IniFile ini;
  Section* current = nullptr;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#' || !printable(line)) continue;
    if (line.front() == '[') {
      if (line.back() != ']') continue;
      const std::string name{trim(line.substr(1, line.size() - 2))};
      current = ini.find(name);
      if (!current) current = &ini.sections_.emplace_back(Section{name, {}});
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || !current) continue;
    const std::string key{trim(line.substr(0, eq))};
    std::string value{trim(line.substr(eq + 1))};
    if (key.empty()) continue;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    bool replaced = false;
    for (auto& [k, v] : current->entries)
      if (k == key) v = value, replaced = true;
    if (!replaced) current->entries.emplace_back(key, std::move(value));
  }
  return ini;
}

IniFile IniFile::load(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return {};  // absent or not a regular file: empty
  if (size > kMaxBytes) {
    IniFile ini;
    ini.unreadable_ = true;
    return ini;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream buf;
  buf << in.rdbuf();
  return parse(buf.str());
}

IniFile::Section* IniFile::find(std::string_view name) {
  for (auto& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}
const IniFile::Section* IniFile::find(std::string_view name) const {
  for (const auto& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

std::optional<std::string> IniFile::text(std::string_view section, std::string_view key) const {
  if (const Section* s = find(section))
    for (const auto& [k, v] : s->entries)
      if (k == key) return v;
  return std::nullopt;
}

std::optional<double> IniFile::number(std::string_view section, std::string_view key) const {
  const auto t = text(section, key);
  if (!t || t->empty()) return std::nullopt;
  const char* first = t->data();
  const char* last = first + t->size();
  if (*first == '+') ++first;
  double value = 0;
  const auto [ptr, ec] = fromChars(first, last, value);
  if (ec != std::errc{} || ptr != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<std::pair<std::string, std::string>> IniFile::entries(std::string_view section) const {
  if (const Section* s = find(section)) return s->entries;
  return {};
}

std::string IniFile::formatNumber(double value) {
  if (std::isfinite(value) && std::fabs(value) < 9.0e15 && value == std::floor(value)) {
    return std::to_string(static_cast<long long>(value));
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", value);
  return buf;
}

void IniFile::setNumber(std::string_view section, std::string_view key, double value) {
  Section* s = find(section);
  if (!s) s = &sections_.emplace_back(Section{std::string(section), {}});
  for (auto& [k, v] : s->entries)
    if (k == key) {
      v = formatNumber(value);
      return;
    }
  s->entries.emplace_back(std::string(key), formatNumber(value));
}

std::string IniFile::serialise() const {
  std::string out;
  for (const auto& s : sections_) {
    out += '[' + s.name + "]\n";
    for (const auto& [k, v] : s.entries) out += k + '=' + v + '\n';
  }
  return out;
}

bool IniFile::save(const std::filesystem::path& path) const {
  const std::string data = serialise();
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && unreadable_) {
    // Keep the file we could not read rather than overwrite it.
    std::error_code ec;
    std::filesystem::path aside = path;
    aside += ".unreadable";
    std::filesystem::rename(path, aside, ec);
  }
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace eg
