/*
 * Keeps the player's settings as numbers in one INI section, with loadPrefs() and savePrefs()
 * using the same keys, so a new setting has to be added to both.
 */
#include "core/prefs.h"

#include <iostream>

#include "runtime/ini.h"

namespace eg {

namespace {
constexpr std::string_view kSection = "settings";
}

std::filesystem::path prefsPath(const Platform& platform) {
  return platform.saveDir() / kPrefsFileName;
}

Prefs loadPrefs(const Platform& platform) {
  const IniFile ini = platform.saveStore().load(prefsPath(platform));
  const auto flag = [&](std::string_view key, bool fallback) {
    // A missing key gives the fallback, and a stored number other than 0 counts as on.
    return ini.number(kSection, key, fallback ? 1 : 0) != 0;
  };
  Prefs p;
  p.sound = flag("sound", true);
  p.reduceFlashing = flag("reduce_flashing", false);
  p.learntLook = flag("hint_look", false);
  p.learntShoot = flag("hint_shoot", false);
  p.learntReload = flag("hint_reload", false);
  return p;
}

bool savePrefs(const Prefs& p, const Platform& platform) {
  // Starts from an empty file rather than the stored one, so a save holds these five keys and
  // drops whatever else was there.
  IniFile ini;
  ini.setNumber(kSection, "sound", p.sound ? 1 : 0);
  ini.setNumber(kSection, "reduce_flashing", p.reduceFlashing ? 1 : 0);
  ini.setNumber(kSection, "hint_look", p.learntLook ? 1 : 0);
  ini.setNumber(kSection, "hint_shoot", p.learntShoot ? 1 : 0);
  ini.setNumber(kSection, "hint_reload", p.learntReload ? 1 : 0);
  return platform.saveStore().save(prefsPath(platform), ini, [](const SaveOutcome& out) {
    if (!out.ok) std::cerr << "eightgrounds: settings not saved: " << out.error << '\n';
  });
}

}  // namespace eg
