/*
 * Moves progress between GameState and one section of the save file. Each reader or writer builds
 * a local SaveFile, which loads the file into memory, reads or sets keys on that copy, and ends
 * with close(), which stores it if anything was written. Destroying a SaveFile stores nothing, so
 * a writer that skipped close() would lose its changes.
 */
#include "core/save.h"

#include <iostream>
#include <string>

#include "core/prefs.h"

namespace eg {

std::filesystem::path savePath(const Platform& platform) {
  return platform.saveDir() / kSaveFileName;
}

// Members are initialised in the order the class declares them: store_ and path_ must stay ahead
// of ini_, whose load uses both.
SaveFile::SaveFile(const Platform& platform)
    : platform_(platform),
      store_(platform.saveStore()),
      path_(savePath(platform)),
      ini_(store_.load(path_)) {
  // A file with something in it but no section of ours (damaged, or not a
  // save at all) is not written over either.
  if (ini_.existed() && !ini_.wasUnreadable() && ini_.fileSize() > 0 &&
      !ini_.hasSection(kSaveSection))
    ini_.markUnusable("no [" + std::string(kSaveSection) + "] section");
}

void SaveFile::reportUnreadable() const {
  if (!ini_.wasUnreadable()) return;
  // Only a file is set aside; anything else in its place is left alone, and
  // nothing is saved until it is moved away.
  std::error_code ec;
  // The error_code form does not throw; a failed check gives false and so the second message.
  const bool file = std::filesystem::is_regular_file(path_, ec);
  std::cerr << "eightgrounds: cannot read the save file " << path_.string() << " ("
            << ini_.problem() << "); playing from the defaults, "
            << (file ? "and the file is kept aside at the next save"
                     : "and progress is not saved while it is there")
            << '\n';
}

double SaveFile::read(std::string_view key, double fallback) const {
  return ini_.number(kSaveSection, key, fallback);
}

void SaveFile::write(std::string_view key, double value) {
  ini_.setNumber(kSaveSection, key, value);
  dirty_ = true;
}

// The flag is cleared before saving, so a second close() with no write in between does nothing and
// returns true, even after a failed save.
bool SaveFile::close() {
  if (!dirty_) return true;
  dirty_ = false;
  // Captures the platform's address instead of this: the SaveFile is a local of its callers and
  // may be gone when the outcome arrives. The platform must outlive the save.
  return store_.save(path_, ini_, [platform = &platform_](const SaveOutcome& out) {
    platform->noteSaveOutcome(out.ok, out.error);
    if (!out.setAside.empty())
      std::cerr << "eightgrounds: the save file " << out.path.string() << " could not be read ("
                << out.unreadableBecause << "); it is kept as " << out.setAside.string() << '\n';
    if (!out.ok) std::cerr << "eightgrounds: progress not saved: " << out.error << '\n';
  });
}

void readStartup(GameState& s, const Platform& p) {
  // What an interrupted save left behind goes first.
  p.saveStore().removeStaleTemporaries(savePath(p));
  p.saveStore().removeStaleTemporaries(prefsPath(p));
  SaveFile f(p);
  f.reportUnreadable();
  s.gold = f.read("gold", 0);
  // Fallbacks belong to each reader: a missing "gun" gives 5 here but 1 in readStorePanel.
  s.gun = f.read("gun", 5);
  s.def_level = f.read("def_level", 1);
  s.kill = f.read("kill", 0);
  s.gunpower = f.read("gunpower", 100);
  s.hp = f.read("hp", 100);
  s.ammo_max = f.read("ammo_max", 6);
  s.res_level = f.read("res_level", 1);
  s.duel_rank = f.read("rank", 9999);
  s.diem = f.read("diem", 0);
  // Scores per ground use numbered keys, "diem1" for ground 1 and so on; plain "diem" is a
  // separate value.
  for (int g = 1; g <= kGroundCount; ++g) *s.groundScore(g) = f.read("diem" + std::to_string(g), 0);
  s.reload_speed = f.read("reload_speed", 15);
  s.set = f.read("set", 1);
  s.phao = f.read("phao", 1);
  f.close();
}

// Refreshes these four fields only; the rest of the state, such as the level number, carries over
// from memory.
void readLevelCreation(GameState& s, const Platform& p) {
  SaveFile f(p);
  s.gold = f.read("gold", 0);
  s.kill = f.read("kill", 0);
  s.gunpower = f.read("gunpower", 100);
  s.hp = f.read("hp", 100);
  f.close();
}

void readStorePanel(GameState& s, const Platform& p) {
  SaveFile f(p);
  s.gold = f.read("gold", 0);
  s.gun = f.read("gun", 1);
  s.level = f.read("level", 1);
  s.kill = f.read("kill", 0);
  s.gunpower = f.read("gunpower", 100);
  s.hp = f.read("hp", 100);
  s.ammo_max = f.read("ammo", 1000000);
  f.close();
}

// gunpower and hp are left out, so the working gunpower of 10 that a level sets does not reach the
// file from here.
void writeLevelEnd(const GameState& s, const Platform& p) {
  SaveFile f(p);
  f.write("gold", s.gold);
  f.write("gun", s.gun);
  f.write("kill", s.kill);
  for (int g = 1; g <= kGroundCount; ++g) f.write("diem" + std::to_string(g), *s.groundScore(g));
  f.write("set", s.set);
  f.write("phao", s.phao);
  f.write("def_level", s.def_level);
  f.write("res_level", s.res_level);
  f.write("rank", s.duel_rank);
  f.close();
}

void writeStorePanel(const GameState& s, const Platform& p) {
  SaveFile f(p);
  f.write("gold", s.gold);
  f.write("gun", s.gun);
  f.write("kill", s.kill);
  f.write("level", s.level);
  f.write("gunpower", s.gunpower);
  f.write("hp", s.hp);
  f.write("ammo", s.ammo_max);
  f.close();
}

// Stores s.gold as it stands, so the price must already be taken off. Both keys go into one save.
void writePurchase(const GameState& s, const Platform& p, std::string_view key, double value) {
  SaveFile f(p);
  f.write("gold", s.gold);
  f.write(key, value);
  f.close();
}

}  // namespace eg
