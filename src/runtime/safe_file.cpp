#include "runtime/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

namespace eg {
namespace {

constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempTail = 6;  // the XXXXXX
constexpr std::string_view kTempChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string errorText(int err) { return std::strerror(err); }

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

bool writeAll(int fd, std::string_view data) {
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool present(const std::filesystem::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

std::filesystem::path dirOf(const std::filesystem::path& p) {
  return p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path();
}

// A fresh XXXXXX: not for secrecy (the file is made exclusively), only so that
// two writers rarely try the same name.
std::string randomTail() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t v =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32) ^
      (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
  std::string out(kTempTail, 'A');
  for (char& c : out) {
    v ^= v >> 29, v *= 0xBF58476D1CE4E5B9ULL, v ^= v >> 32;
    c = kTempChars[v % kTempChars.size()];
  }
  return out;
}

// Creates NAME.tmp-XXXXXX beside `target`: exclusively, never through a link.
int createTemporary(const std::filesystem::path& target, std::string& tmp, mode_t mode) {
  const std::string base = (dirOf(target) / target.filename()).string() + std::string(kTempMark);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = base + randomTail();
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// What may be written at `target` (links already followed): nothing there, or a
// regular file. The reason it may not, or empty.
std::string refusal(const std::filesystem::path& path, const std::filesystem::path& target,
                    struct stat* st, bool* exists) {
  *exists = false;
  if (::lstat(target.c_str(), st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR)
      return "cannot look at " + target.string() + ": " + errorText(errno);
    if (target != path) return path.string() + " is a link to nothing; not written";
    return {};
  }
  *exists = true;
  if (S_ISREG(st->st_mode)) return {};
  if (S_ISLNK(st->st_mode)) return path.string() + " is a link that goes round; not written";
  const std::string what = kindOf(st->st_mode);
  if (target != path)
    return path.string() + " is a link to " + what + " (" + target.string() + "); not written";
  return path.string() + " is " + what + ", not a regular file; not written";
}

std::atomic<std::uint64_t> gFlushes{0};

int flush(int fd) {
  gFlushes.fetch_add(1, std::memory_order_relaxed);
  return ::fsync(fd);
}

void flushDir(const std::filesystem::path& dir) {
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    flush(dfd);
    ::close(dfd);
  }
}

std::mutex gScratchMutex;
std::vector<std::filesystem::path> gScratch;  // absolute, normalised

// Absolute and by name only: no look at the disk.
std::filesystem::path normalised(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec);
  if (ec) p = dir;
  p = p.lexically_normal();
  if (p.has_filename() || p == p.root_path()) return p;
  return p.parent_path();  // without the trailing separator
}

// `dir` is `root` or a directory below it. Below the root every step must
// be a real directory, not a link (a link could lead anywhere), and a name
// that steps back up ("..") is never trusted.
bool within(const std::filesystem::path& dir, const std::filesystem::path& root) {
  auto d = dir.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++d)
    if (d == dir.end() || *d != *r) return false;
  std::filesystem::path step = root;
  for (; d != dir.end(); ++d) {
    step /= *d;
    struct stat st;
    if (::lstat(step.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

}  // namespace

FileRead readFileSafely(const std::filesystem::path& path, std::size_t maxBytes) {
  FileRead r;
  const auto refuse = [&](std::string why) {
    r.status = FileRead::refused;
    r.bytes.clear();
    r.error = std::move(why);
    return r;
  };
  // Non-blocking, so that a pipe planted under the name cannot stall us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return r;  // absent
    return refuse(errorText(errno));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return refuse(errorText(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(kindOf(st.st_mode) == "not a regular file"
                      ? "not a regular file"
                      : kindOf(st.st_mode) + ", not a regular file");
  }
  r.size = static_cast<std::uintmax_t>(st.st_size);
  const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
  if (r.size > maxBytes) {
    ::close(fd);
    return refuse(tooLarge);
  }
  // Room for the size the file has now and one byte more, grown should it
  // grow while read, up to one byte past the cap.
  r.bytes.resize(static_cast<std::size_t>(r.size) + 1);
  std::size_t got = 0;
  while (got <= maxBytes) {
    if (got == r.bytes.size())
      r.bytes.resize(std::min<std::size_t>(std::max<std::size_t>(2 * got, 64), maxBytes + 1));
    const ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return refuse(errorText(err));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > maxBytes) {
    r.size = got;
    return refuse(tooLarge);
  }
  r.bytes.resize(got);
  r.size = got;
  r.status = FileRead::ok;
  return r;
}

std::filesystem::path resolveLinks(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  // A bounded number of hops, so that a loop of links ends.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec))) return p;
    const std::filesystem::path target = std::filesystem::read_symlink(p, ec);
    if (ec) return p;
    p = target.is_absolute() ? target : dirOf(p) / target;
  }
  return p;
}

bool checkWritable(const std::filesystem::path& path, std::string& error) {
  const std::filesystem::path target = resolveLinks(path);
  struct stat st;
  bool exists = false;
  if (std::string why = refusal(path, target, &st, &exists); !why.empty()) {
    error = std::move(why);
    return false;
  }
  std::string tmp;
  const int fd = createTemporary(target, tmp, 0600);
  if (fd < 0) {
    error = "cannot create a file in " + dirOf(target).string() + ": " + errorText(errno);
    return false;
  }
  ::close(fd);
  ::unlink(tmp.c_str());
  return true;
}

bool writeFileSafely(const std::filesystem::path& path, std::string_view data, std::string& error,
                     const SafeWrite& how, std::filesystem::path* setAside) {
  const auto fail = [&](std::string why) {
    error = std::move(why);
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
  const std::filesystem::path dir = dirOf(target);
  struct stat st;
  bool exists = false;
  if (std::string why = refusal(path, target, &st, &exists); !why.empty()) return fail(why);
  // A file replaced keeps who may read it.
  const mode_t mode = exists ? (st.st_mode & 0777) : 0644;

  std::string tmp;
  const int fd = createTemporary(target, tmp, 0600);
  if (fd < 0) return fail("cannot create a file in " + dir.string() + ": " + errorText(errno));
  const bool durable = !isScratchDir(dir);
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && (!durable || flush(fd) == 0);
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  const auto discard = [&](std::string why) {
    ::unlink(tmp.c_str());
    return fail(std::move(why));
  };
  if (!ok) return discard("cannot write " + target.string() + ": " + errorText(err));

  if (how.setAsideExisting && present(target)) {
    // Keep the file we could not read rather than overwrite it.
    std::filesystem::path aside = target;
    aside += ".unreadable";
    for (int n = 2; present(aside) && n < 1000; ++n) {
      aside = target;
      aside += ".unreadable-" + std::to_string(n);
    }
    if (present(aside) || ::rename(target.c_str(), aside.c_str()) != 0)
      return discard("cannot set " + target.string() + " aside: " + errorText(errno));
    if (setAside) *setAside = aside;
  } else if (std::string why = refusal(path, target, &st, &exists); !why.empty()) {
    // Something other than a file took its place while we wrote.
    return discard(why);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0)
    return discard("cannot replace " + target.string() + ": " + errorText(errno));
  // The rename itself is made durable by flushing the directory.
  if (durable) flushDir(dir);
  return true;
}

void markScratchDir(const std::filesystem::path& dir) {
  const std::lock_guard<std::mutex> hold(gScratchMutex);
  gScratch.push_back(normalised(dir));
}

void unmarkScratchDir(const std::filesystem::path& dir) {
  const std::filesystem::path p = normalised(dir);
  const std::lock_guard<std::mutex> hold(gScratchMutex);
  if (const auto it = std::find(gScratch.begin(), gScratch.end(), p); it != gScratch.end())
    gScratch.erase(it);
}

bool isScratchDir(const std::filesystem::path& dir) {
  const std::lock_guard<std::mutex> hold(gScratchMutex);
  if (gScratch.empty()) return false;
  for (const auto& part : dir)
    if (part == "..") return false;
  const std::filesystem::path p = normalised(dir);
  return std::any_of(gScratch.begin(), gScratch.end(),
                     [&](const std::filesystem::path& root) { return within(p, root); });
}

std::uint64_t diskFlushCount() { return gFlushes.load(std::memory_order_relaxed); }

bool isTemporaryOf(std::string_view fileName, std::string_view name) {
  if (fileName.size() <= name.size() || fileName.substr(0, name.size()) != name) return false;
  std::string_view rest = fileName.substr(name.size());
  if (rest == ".tmp") return true;  // the fixed name of older builds
  if (rest.substr(0, kTempMark.size()) != kTempMark) return false;
  rest.remove_prefix(kTempMark.size());
  // The start-up probe of a save directory makes NAME.tmp-probe-XXXXXX.
  if (rest.substr(0, 6) == "probe-") rest.remove_prefix(6);
  return rest.size() == kTempTail && rest.find_first_not_of(kTempChars) == std::string_view::npos;
}

void removeStaleTemporaries(const std::filesystem::path& path) {
  const std::filesystem::path dir = dirOf(path);
  std::vector<std::string> names = {path.filename().string()};
  // A link's target has its temporaries beside it; swept only when that is
  // this same directory, never beside a file somewhere else.
  const std::filesystem::path target = resolveLinks(path);
  std::error_code ec;
  if (target != path && std::filesystem::equivalent(dirOf(target), dir, ec) && !ec)
    names.push_back(target.filename().string());
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return isTemporaryOf(name, n); }))
      continue;
    struct stat st;
    // A link is removed, never followed; only files and links are removed.
    if (::lstat(it->path().c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      ::unlink(it->path().c_str());
  }
}

}  // namespace eg
