#pragma once
// Where a run keeps its save file: the directory asked for, or a fresh
// temporary one that is removed again at the end of the run (also when the
// run is stopped by a signal; one left by a run that died outright is
// removed by the next run).
#include <filesystem>
#include <optional>
#include <string>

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

// The save directory for a headless run: `asked` (created if missing) or,
// when empty, a temporary directory held in `temp`. Empty, with `error` set
// to a one-line reason, when it cannot be used.
std::filesystem::path saveDirFor(const std::string& asked, std::optional<TempDir>& temp,
                                 std::string& error);

}  // namespace eg
