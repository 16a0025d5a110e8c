/*
 * Keeps the player's settings as 0 or 1 numbers in one section of an ini file, through the
 * platform's save store. Loading fills a Prefs key by key, each with its own fallback; saving
 * loads the file again and changes just the keys listed here. The key names must match in both
 * functions, or a setting would quietly go back to its fallback at the next load.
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
  // Any non-zero number counts as true, so a hand-written 2 still switches a flag on.
  const auto flag = [&](std::string_view key, bool fallback) {
    return ini.number(kSection, key, fallback ? 1 : 0) != 0;
  };
  Prefs p;
  // These fallbacks repeat the initial values in Prefs; change both together, or a missing key and
  // a fresh Prefs would disagree.
  p.sound = flag("sound", true);
  p.reduceFlashing = flag("reduce_flashing", false);
  p.learntLook = flag("hint_look", false);
  p.learntShoot = flag("hint_shoot", false);
  p.learntReload = flag("hint_reload", false);
  p.learntMarch = flag("hint_march", false);
  p.learntRun = flag("hint_run", false);
  p.learntCover = flag("hint_cover", false);
  p.learntComrades = flag("hint_comrades", false);
  return p;
}

bool savePrefs(const Prefs& p, const Platform& platform) {
  // The file as it is, so that keys of other builds or the player's own
  // stay; one that cannot be read or is not settings at all is set aside
  // rather than written over.
  const std::filesystem::path path = prefsPath(platform);
  IniFile ini = platform.saveStore().load(path);
  // An empty file passes this test and is simply filled in.
  if (ini.existed() && !ini.wasUnreadable() && ini.fileSize() > 0 && !ini.hasSection(kSection))
    ini.markUnusable("no [" + std::string(kSection) + "] section");
  ini.setNumber(kSection, "sound", p.sound ? 1 : 0);
  ini.setNumber(kSection, "reduce_flashing", p.reduceFlashing ? 1 : 0);
  ini.setNumber(kSection, "hint_look", p.learntLook ? 1 : 0);
  ini.setNumber(kSection, "hint_shoot", p.learntShoot ? 1 : 0);
  ini.setNumber(kSection, "hint_reload", p.learntReload ? 1 : 0);
  ini.setNumber(kSection, "hint_march", p.learntMarch ? 1 : 0);
  ini.setNumber(kSection, "hint_run", p.learntRun ? 1 : 0);
  ini.setNumber(kSection, "hint_cover", p.learntCover ? 1 : 0);
  ini.setNumber(kSection, "hint_comrades", p.learntComrades ? 1 : 0);
  // The callback captures nothing, so it stays valid even if it runs after this function has
  // returned.
  return platform.saveStore().save(path, ini, [](const SaveOutcome& out) {
    if (!out.setAside.empty())
      std::cerr << "eightgrounds: the settings file " << out.path.string() << " could not be read ("
                << out.unreadableBecause << "); it is kept as " << out.setAside.string() << '\n';
    if (!out.ok) std::cerr << "eightgrounds: settings not saved: " << out.error << '\n';
  });
}

}  // namespace eg
