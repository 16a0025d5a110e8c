#pragma once
// The save file "save.sav", section "save1", in the platform's save directory.
// Every access opens, reads or writes, and closes it within one call here.
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/game_state.h"
#include "runtime/ini.h"
#include "runtime/platform.h"

namespace eg {

inline constexpr std::string_view kSaveFileName = "save.sav";
inline constexpr std::string_view kSaveSection = "save1";

std::filesystem::path savePath(const Platform& platform);

// One open-work-close session on the save file, through the platform's save
// store. Writes are stored on close(); a failed write leaves the old file
// intact and is not reported to the game (only on standard error, once the
// store knows). A file that exists but cannot be read is never written over:
// the next write sets it aside.
class SaveFile {
 public:
  explicit SaveFile(const Platform& platform);
  double read(std::string_view key, double fallback) const;
  void write(std::string_view key, double value);
  // False when the write is known to have failed.
  bool close();
  // Says on standard error when the file exists but cannot be used.
  void reportUnreadable() const;

 private:
  const Platform& platform_;
  SaveStore& store_;
  std::filesystem::path path_;
  IniFile ini_;
  bool dirty_ = false;
};

// The game's readers and writers, each with its own keys, order and defaults.
void readStartup(GameState& s, const Platform& p);            // 21 keys
void readLevelCreation(GameState& s, const Platform& p);      // gold, kill, gunpower, hp
void readStorePanel(GameState& s, const Platform& p);         // 7 keys
void writeLevelEnd(const GameState& s, const Platform& p);    // 16 keys
void writeStorePanel(const GameState& s, const Platform& p);  // 7 keys
// A store purchase: "gold" and the bought item's key.
void writePurchase(const GameState& s, const Platform& p, std::string_view key, double value);

}  // namespace eg
