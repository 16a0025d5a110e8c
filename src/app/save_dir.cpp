#include "app/save_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace eg {
namespace {

// The directory the signal handler removes; written before the handler is
// installed, only read inside it.
char gSignalDir[4096];

// Async-signal-safe removal of a flat directory: raw getdents64, unlinkat
// and rmdir, nothing that allocates.
void removeFlatDir(const char* dir) {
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
}

TempDir::~TempDir() {
  std::error_code ec;
  if (path_.empty()) return;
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

std::filesystem::path saveDirFor(const std::string& asked, std::optional<TempDir>& temp,
                                 std::string& error) {
  if (asked.empty()) {
    temp.emplace();
    if (temp->path().empty()) {
      error = "cannot create a temporary save directory";
      return {};
    }
    temp->removeOnSignal();
    return temp->path();
  }
  if (const std::string why = probeSaveDir(asked); !why.empty()) {
    error = "cannot use save directory " + asked + ": " + why;
    return {};
  }
  return asked;
}

}  // namespace eg
