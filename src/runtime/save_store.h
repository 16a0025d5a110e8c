#pragma once
// Where the game's save and settings files are read and written. The plain
// store goes straight to the disk within each call. A window hands the writing
// to a background writer (save_writer.h) so that a slow disk never holds up a
// frame; either way, a read sees what the last write of the file put there.
#include <filesystem>
#include <functional>
#include <string>

#include "runtime/ini.h"

namespace eg {

// What became of one write.
struct SaveOutcome {
  std::filesystem::path path;
  bool ok = true;
  std::string error;  // why it failed
  // Where a file that could not be read was kept instead of being written
  // over (empty when none was), and why it could not be read.
  std::filesystem::path setAside;
  std::string unreadableBecause;
};
// Told the outcome of a write, on the game's thread.
using SaveReport = std::function<void(const SaveOutcome&)>;

class SaveStore {
 public:
  virtual ~SaveStore() = default;

  // The file at `path` as the game sees it.
  virtual IniFile load(const std::filesystem::path& path);
  // Replaces the file at `path` with `ini` (IniFile::save's safe steps, a file
  // read as unreadable set aside first). `report` is told the outcome once it
  // is known: here before this returns. Returns false when the write is known
  // to have failed; true when it was written or handed over.
  virtual bool save(const std::filesystem::path& path, const IniFile& ini, SaveReport report = {});
  // Removes what an interrupted save of `path` left behind.
  virtual void removeStaleTemporaries(const std::filesystem::path& path);

  // The plain store, shared by everything that sets no other.
  static SaveStore& direct();
};

}  // namespace eg
