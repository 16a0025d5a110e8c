#include "app/save_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "runtime/safe_file.h"

namespace eg {
namespace {

// The directory the signal handler removes; written before the handler is
// installed, only read inside it.
char gSignalDir[4096];

// Async-signal-safe removal of a flat directory: raw getdents64, unlinkat
// and rmdir, nothing that allocates.
void removeFlatDir(const char* dir) {
#ifdef __EMSCRIPTEN__
  // No raw directory reads (WebAssembly): the plain way, where no signal
  // can interrupt anyway.
  if (DIR* d = ::opendir(dir)) {
    while (const dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      std::string path = std::string(dir) + "/" + e->d_name;
      ::unlink(path.c_str());
    }
    ::closedir(d);
  }
  ::rmdir(dir);
#else
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) char buf[4096];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (n <= 0) break;
    for (long off = 0; off < n;) {
      struct Entry {
        std::uint64_t ino;
        std::int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const auto* e = reinterpret_cast<const Entry*>(buf + off);
      const char* name = buf + off + offsetof(Entry, name);
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(fd, name, 0);
      off += e->reclen;
    }
  }
  ::close(fd);
  ::rmdir(dir);
#endif
}

extern "C" void removeDirAndDie(int sig) {
  removeFlatDir(gSignalDir);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Removes temporary directories of earlier runs that died without cleaning up
// (killed outright, or a crash): ours, named PREFIX-PID-XXXXXX, whose process
// is gone.
void sweepDeadRuns(const std::filesystem::path& tmp, const std::string& prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix + "-", 0) != 0) continue;
    const std::string rest = name.substr(prefix.size() + 1);
    const auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || rest.size() - dash - 1 != 6) continue;
    if (rest.find_first_not_of("0123456789") != dash) continue;
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) continue;
    struct stat st;
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
      continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code rm;
    std::filesystem::remove_all(it->path(), rm);
  }
}

}  // namespace

TempDir::TempDir(const std::string& prefix) {
  std::error_code ec;
  const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  if (ec) return;
  sweepDeadRuns(tmp, prefix);
  std::string pattern = (tmp / (prefix + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data())) path_ = pattern;
  // Removed at the end of the run: nothing in it needs to outlive a crash.
  if (!path_.empty()) markScratchDir(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  if (path_.empty()) return;
  unmarkScratchDir(path_);
  if (std::strcmp(gSignalDir, path_.c_str()) == 0) gSignalDir[0] = '\0';
  std::filesystem::remove_all(path_, ec);
}

void TempDir::removeOnSignal() {
  const std::string p = path_.string();
  if (p.empty() || p.size() >= sizeof gSignalDir) return;
  std::memcpy(gSignalDir, p.c_str(), p.size() + 1);
  struct sigaction sa {};
  sa.sa_handler = removeDirAndDie;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT})
    ::sigaction(sig, &sa, nullptr);
  // Under the sanitizers their own crash reports come first; the next run
  // sweeps what such a crash leaves.
  if (!kSanitized)
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::sigaction(sig, &sa, nullptr);
}

std::string probeSaveDir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return ec.message();
  if (!std::filesystem::is_directory(dir, ec)) return "not a directory";
  // The probe's name is one a save's temporary file has, so that one left
  // by a crash is tidied away at the next start.
  std::string probe = (dir / "save.sav.tmp-probe-XXXXXX").string();
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  const char block[512] = "probe";
  int err = 0;
  if (::write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block))
    err = errno ? errno : ENOSPC;
  else if (::fsync(fd) != 0)
    err = errno;
  ::close(fd);
  ::unlink(probe.c_str());
  return err ? std::strerror(err) : std::string();
}

std::optional<SaveDirLock> SaveDirLock::take(const std::filesystem::path& dir, std::string& error,
                                             bool* busy) {
  if (busy) *busy = false;
  const std::filesystem::path path = dir / "game.lock";
  // Never through a link, never blocking on what may be planted there.
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "cannot lock " + dir.string() + ": " +
            (fd < 0 ? std::strerror(errno) : "game.lock is not a regular file");
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (busy) *busy = err == EWOULDBLOCK;
    error = err == EWOULDBLOCK ? "another game is using " + dir.string()
                               : "cannot lock " + dir.string() + ": " + std::strerror(err);
    return std::nullopt;
  }
  return SaveDirLock(fd);
}

SaveDirLock::~SaveDirLock() {
  if (fd_ >= 0) ::close(fd_);  // lets go of the lock; the file stays for the next game
}

std::filesystem::path saveDirFor(const std::string& asked, std::optional<TempDir>& temp,
                                 std::optional<SaveDirLock>& lock, std::string& error) {
  std::filesystem::path dir;
  if (asked.empty()) {
    temp.emplace();
    if (temp->path().empty()) {
      error = "cannot create a temporary save directory";
      return {};
    }
    temp->removeOnSignal();
    dir = temp->path();
  } else {
    if (const std::string why = probeSaveDir(asked); !why.empty()) {
      error = "cannot use save directory " + asked + ": " + why;
      return {};
    }
    dir = asked;
  }
  lock = SaveDirLock::take(dir, error);
  if (!lock) return {};
  return dir;
}

}  // namespace eg
