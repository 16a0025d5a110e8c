/*
 * Keeps sections of key=value text in file order, with maps from names to positions for lookup,
 * and turns them back into text. Reading goes from load() through fromFileContent(), which applies
 * the size limit, to parse(); a failed read gives an empty object with the unreadable flag set.
 * save() passes that flag and the serialised text to writeFile(), so the flag decides whether the
 * old file is kept under another name. Changes stay in memory until save() runs. As the maps hold
 * positions, sections and entries are appended or changed in place, not removed singly.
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

namespace eg {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool printable(std::string_view s) {
  // Taken as unsigned, so that bytes of UTF-8 text, 0x80 and above, do not count as control
  // characters where char is signed.
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t') return false;
  return true;
}

// The size test keeps a lone quote, which is both front and back, from passing; parse() relies on
// it when it takes two off the length.
bool isQuoted(std::string_view v) { return v.size() >= 2 && v.front() == '"' && v.back() == '"'; }

// A value is written so that reading the line gives it back: one that the
// reader would trim or unquote is written in quotes.
std::string written(const std::string& v) {
  // The reader strips one pair of quotes, so "a" with its quotes is written as ""a"" and comes
  // back as "a".
  if (!v.empty() && (isSpace(v.front()) || isSpace(v.back()) || isQuoted(v))) return '"' + v + '"';
  return v;
}

// Shared by writeFile(), which names its temporaries with it, and removeStaleTemporaries(), which
// finds them by it.
constexpr std::string_view kTempMark = ".tmp";

std::string errorText(int err) { return std::strerror(err); }

bool writeAll(int fd, const std::string& data) {
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the caller's message.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Looks at the name itself, so a dangling link counts as present. An error other than "no such
// file" counts too: in doubt the name is taken.
bool present(const std::filesystem::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

IniFile IniFile::parse(std::string_view text) {
  IniFile ini;
  // A byte-order mark, as some editors write one, is not part of the text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Points into ini.sections_, which may move when a section is added; that happens only where
  // this pointer is set anew.
  Section* current = nullptr;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // The last line may lack a newline; npos + 1 would wrap to 0 and the loop would never end.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#' || !printable(line)) continue;
    if (line.front() == '[') {
      // A lone "[" stops here too, so the length below cannot go under zero. The section before
      // stays current.
      if (line.back() != ']') continue;
      current = &ini.findOrAdd(trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // Only the first = splits the line: a=b=c gives key a and value b=c.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || !current) continue;
    const std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    if (key.empty()) continue;
    if (isQuoted(value)) value = value.substr(1, value.size() - 2);
    put(*current, key, std::string(value));
  }
  return ini;
}

IniFile IniFile::load(const std::filesystem::path& path) {
  IniFile ini;
  const auto fail = [&](std::string why) {
    ini.sections_.clear();
    ini.sectionIndex_.clear();
    ini.unreadable_ = true;
    ini.problem_ = std::move(why);
    return ini;
  };
  // Non-blocking, so that a pipe planted under the name cannot stall us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR means that a parent in the path is no directory, so the file cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR) return ini;  // absent: empty
    ini.existed_ = true;
    return fail(errorText(errno));
  }
  ini.existed_ = true;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // Saved first, since close() may change errno.
    const int err = errno;
    ::close(fd);
    return fail(errorText(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  ini.size_ = static_cast<std::uintmax_t>(st.st_size);
  if (ini.size_ > kMaxBytes) {
    ::close(fd);
    return fail("larger than " + std::to_string(kMaxBytes) + " bytes");
  }
  // Room for the size the file has now and one byte more, grown should it
  // grow while read, up to one byte past the limit (a larger file is not ours).
  std::string data;
  // For a 10-byte file the buffer has 11: the first read can take all 10, and the next still has
  // room to ask and learn of the end.
  data.resize(static_cast<std::size_t>(ini.size_) + 1);
  std::size_t got = 0;
  while (got < kMaxBytes + 1) {
    // A read into no room would return 0 and look like the end of the file, so a full buffer grows
    // first.
    if (got == data.size()) data.resize(std::min<std::size_t>(2 * got, kMaxBytes + 1));
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return fail(errorText(err));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  // If the file grew past the limit while read, got is kMaxBytes + 1 and the size check there
  // refuses it.
  return fromFileContent(data);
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

// The entries already read stay available; only the flag and the reason change.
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
  // The size before the append is the new section's position, so the index entry must be made
  // first. The returned reference holds until another section is added.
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
  // The whole text must be used up, so a number with trailing letters gives nullopt, as do
  // infinities and NaN.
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
  // Below 2^53, about 9.007e15, whole doubles convert exactly: 3.0 is written as 3. Others get 17
  // significant digits, enough to read back the same double: 0.1 becomes 0.10000000000000001.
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

// Comments, blank lines and skipped lines were not kept by parse(), so saving a loaded file drops
// them.
std::string IniFile::serialise() const {
  std::string out;
  for (const auto& s : sections_) {
    out += '[' + s.name + "]\n";
    for (const auto& [k, v] : s.entries) out += k + '=' + written(v) + '\n';
  }
  return out;
}

std::filesystem::path IniFile::resolveLinks(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  // A bounded number of hops, so that a loop of links ends.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec))) return p;
    const std::filesystem::path target = std::filesystem::read_symlink(p, ec);
    if (ec) return p;
    // A relative target counts from the link's own directory: /a/b pointing to c gives /a/c.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p;
}

void IniFile::removeStaleTemporaries(const std::filesystem::path& path) {
  // The temporary is made beside the link's target, so both directories are searched. One in use
  // looks like a leftover, so this must not run during a save of the same path.
  for (const auto& file : {path, resolveLinks(path)}) {
    const std::string prefix = file.filename().string() + std::string(kTempMark);
    std::error_code ec;
    const std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      std::error_code rm;
      // A link is removed, never followed; directories are left alone.
      if (!std::filesystem::is_directory(it->symlink_status(rm)))
        std::filesystem::remove(it->path(), rm);
    }
  }
}

bool IniFile::save(const std::filesystem::path& path, std::string* error) const {
  setAside_.clear();
  return writeFile(path, serialise(), unreadable_, error, &setAside_);
}

bool IniFile::writeFile(const std::filesystem::path& path, const std::string& data,
                        bool setAsideExisting, std::string* error,
                        std::filesystem::path* setAside) {
  const auto failWith = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (setAside) setAside->clear();
  // Past a file-size limit the system would end the process in the middle of
  // the write; ignored, the write fails and the old file stays.
  static const bool sizeSignalIgnored = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)sizeSignalIgnored;
  const std::filesystem::path target = resolveLinks(path);
  // The temporary goes in the target's own directory because rename() cannot cross file systems.
  const std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();

  // A fresh name, created exclusively: a link or file planted under any name
  // is never followed or reused.
  std::string tmp = (dir / (target.filename().string() + std::string(kTempMark) + "-XXXXXX"));
  // Fills in the X's within tmp, which from here on holds the real name.
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return failWith("cannot create a file in " + dir.string() + ": " + errorText(errno));
  // mkostemp() gives access to the owner only, hence the fchmod(). The data is flushed before any
  // rename, so the final name cannot come to point at unwritten content.
  bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  const auto discard = [&](const std::string& why) {
    ::unlink(tmp.c_str());
    return failWith(why);
  };
  if (!ok) return discard("cannot write " + target.string() + ": " + errorText(err));

  // Done only once the new data is complete on disk, so a failed write leaves the old file in its
  // place.
  if (setAsideExisting && present(target)) {
    // Keep the file we could not read rather than overwrite it.
    std::filesystem::path aside = target;
    aside += ".unreadable";
    // Tries .unreadable, then .unreadable-2 up to .unreadable-999.
    for (int n = 2; present(aside) && n < 1000; ++n) {
      aside = target;
      aside += ".unreadable-" + std::to_string(n);
    }
    // Checked again because rename() would silently replace a file kept earlier, should all the
    // names be taken.
    if (present(aside) || ::rename(target.c_str(), aside.c_str()) != 0)
      return discard("cannot set " + target.string() + " aside: " + errorText(errno));
    if (setAside) *setAside = aside;
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0)
    return discard("cannot replace " + target.string() + ": " + errorText(errno));
  // The rename itself is made durable by flushing the directory.
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace eg
