#pragma once
// Where a run keeps its save file: the directory asked for, or a fresh
// temporary one that is removed again at the end of the run (also when the
// run is stopped by a signal; one left by a run that died outright is
// removed by the next run). Files in a temporary one are written without
// flushing them to the disk (see markScratchDir).
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace eg {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "eightgrounds");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Empty when the directory could not be made.
  const std::filesystem::path& path() const { return path_; }
  // Removes the directory also when the process is ended by a signal
  // (termination, interrupt, hang-up, abort, a crash). One directory at a time.
  void removeOnSignal();

 private:
  std::filesystem::path path_;
};

// Creates `dir` when missing and checks that a file can be created, written,
// flushed and removed in it. Returns the reason it cannot be used, or an
// empty string when it can.
std::string probeSaveDir(const std::filesystem::path& dir);

// One game at a time in a save directory: an advisory lock (flock) on its
// file "game.lock", held as long as this lives. Two games writing one save
// would each write back the keys it holds and lose the other's progress.
class SaveDirLock {
 public:
  // Takes the lock of `dir`. Empty, with `error` set, when it cannot be had:
  // "another game is using DIR" (and `busy` set) when another process holds it.
  static std::optional<SaveDirLock> take(const std::filesystem::path& dir, std::string& error,
                                         bool* busy = nullptr);
  SaveDirLock(SaveDirLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  SaveDirLock& operator=(SaveDirLock&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  SaveDirLock(const SaveDirLock&) = delete;
  ~SaveDirLock();

 private:
  explicit SaveDirLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The save directory for a headless run: `asked` (created if missing) or,
// when empty, a temporary directory held in `temp`; its lock is held in
// `lock`. Empty, with `error` set to a one-line reason, when it cannot be
// used or another game is using it.
std::filesystem::path saveDirFor(const std::string& asked, std::optional<TempDir>& temp,
                                 std::optional<SaveDirLock>& lock, std::string& error);

}  // namespace eg
