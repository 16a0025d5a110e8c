/*
 * Holds at most one tuning together with ground and button tables worked out from it in advance.
 * installTuning fills one shared slot, and the look-ups below read it, giving null or the standard
 * number when the slot is empty. Pointers handed out lead into that slot, so they end with the
 * next install.
 */
#include "level/tuning.h"

#include "level/grounds.h"
#include "screens/select.h"

namespace eg {

namespace {

struct Installed {
  Tuning tuning;
  std::array<GroundInfo, 8> grounds;
  std::array<GroundButtonInfo, 8> buttons;
};

std::optional<Installed>& installed() {
  static std::optional<Installed> value;
  return value;
}

}  // namespace

const Tuning* activeTuning() { return installed() ? &installed()->tuning : nullptr; }

void installTuning(std::optional<Tuning> tuning) {
  auto& slot = installed();
  // Emptied first, so that nullopt leaves no tuning and a new one starts from blank tables.
  slot.reset();
  // Ground selection asks for its buttons through a source, so that it needs
  // nothing of this folder.
  setGroundButtonSource(tuning ? &tunedGroundButton : nullptr);
  if (!tuning) return;
  slot.emplace();
  // Stored before the loop, since the spawner names in the tables are views into the strings held
  // here.
  slot->tuning = std::move(*tuning);
  for (int g = 1; g <= 8; ++g) {
    const auto i = static_cast<std::size_t>(g - 1);
    const Tuning::Ground& t = slot->tuning.grounds[i];
    // Not groundInfo: the slot is already filled, so that would return this tuning's own
    // unfinished row.
    GroundInfo info = *standardGroundInfo(g);
    if (t.clock) info.clock = *t.clock;
    if (t.requireExtra) info.requireExtra = *t.requireExtra;
    // The names live in the installed tuning, as long as the tables do.
    if (t.spawners) info.spawners.assign(t.spawners->begin(), t.spawners->end());
    slot->grounds[i] = info;
    GroundButtonInfo button = *standardGroundButton(g);
    if (t.unlock) button.threshold = *t.unlock;
    slot->buttons[i] = button;
  }
}

const GroundInfo* tunedGroundInfo(int ground) {
  if (!installed() || ground < 1 || ground > 8) return nullptr;
  return &installed()->grounds[static_cast<std::size_t>(ground - 1)];
}

const GroundButtonInfo* tunedGroundButton(int ground) {
  if (!installed() || ground < 1 || ground > 8) return nullptr;
  return &installed()->buttons[static_cast<std::size_t>(ground - 1)];
}

double killReward() {
  const Tuning* t = activeTuning();
  // The test is whether a number was given, not its value, so a tuned 0 counts as 0 and not as
  // 100.
  return t && t->killReward ? *t->killReward : 100;
}

double storePrice(std::string_view key, double standard) {
  const Tuning* t = activeTuning();
  if (!t) return standard;
  // The map compares without building a string from the key; an item the tuning does not list
  // keeps its standard price.
  const auto it = t->prices.find(key);
  return it == t->prices.end() ? standard : it->second;
}

double magazineLimit() {
  const Tuning* t = activeTuning();
  return t && t->magazineLimit ? *t->magazineLimit : 15;
}

double reloadLimit() {
  const Tuning* t = activeTuning();
  return t && t->reloadLimit ? *t->reloadLimit : 5;
}

}  // namespace eg
