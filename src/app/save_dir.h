#pragma once
// Where a headless run keeps its save file: the directory asked for, or a
// fresh temporary one that is removed again at the end of the run.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace eg {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "eightgrounds") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Empty when the directory could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The save directory for a run: `asked` (created if missing) or, when empty, a
// temporary directory held in `temp`. Empty when none could be had.
inline std::filesystem::path saveDirFor(const std::string& asked, std::optional<TempDir>& temp) {
  if (asked.empty()) return temp.emplace().path();
  std::error_code ec;
  std::filesystem::create_directories(asked, ec);
  return asked;
}

}  // namespace eg
