#pragma once
// The player's settings, kept in their own small file beside the save file
// (the save file's keys are fixed): sound on or off, fewer flashes, and the
// first-time hints already learnt.
#include <filesystem>
#include <string_view>

#include "runtime/platform.h"

namespace eg {

inline constexpr std::string_view kPrefsFileName = "settings.ini";

struct Prefs {
  bool sound = true;
  bool reduceFlashing = false;
  // First-time hints, each set once the player has done it.
  bool learntLook = false, learntShoot = false, learntReload = false;
  bool allLearnt() const { return learntLook && learntShoot && learntReload; }
  // The march's first-time hints: the move/stop pair, the up control, cover
  // behind a metal box and the comrades of a rescue.
  bool learntMarch = false, learntRun = false, learntCover = false, learntComrades = false;
  bool marchLearnt() const { return learntMarch && learntRun && learntCover && learntComrades; }
  friend bool operator==(const Prefs&, const Prefs&) = default;
};

std::filesystem::path prefsPath(const Platform& platform);
// Missing or unreadable: the defaults.
Prefs loadPrefs(const Platform& platform);
// Written atomically through the platform's save store; false when it is
// known that it could not be written (the game goes on; standard error says why).
bool savePrefs(const Prefs& prefs, const Platform& platform);

}  // namespace eg
