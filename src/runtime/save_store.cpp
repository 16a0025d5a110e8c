/*
 * Does each load, save and cleanup at once through IniFile, and tells a save's outcome to its
 * report before returning.
 */
#include "runtime/save_store.h"

namespace eg {

IniFile SaveStore::load(const std::filesystem::path& path) { return IniFile::load(path); }

bool SaveStore::save(const std::filesystem::path& path, const IniFile& ini, SaveReport report) {
  SaveOutcome out;
  out.path = path;
  out.ok = ini.save(path, &out.error);
  out.setAside = ini.setAsidePath();
  // The reason is filled in only when a file was really set aside.
  if (!out.setAside.empty()) out.unreadableBecause = ini.problem();
  if (report) report(out);
  return out.ok;
}

void SaveStore::removeStaleTemporaries(const std::filesystem::path& path) {
  IniFile::removeStaleTemporaries(path);
}

SaveStore& SaveStore::direct() {
  static SaveStore store;
  return store;
}

}  // namespace eg
