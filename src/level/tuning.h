#pragma once
// The numbers a balance run may try in place of the game's own: per ground
// the clock, the extra kills, the unlock score and the spawners; the store's
// prices and limits; the gold a kill pays. None is ever installed in a
// player's game or a replay: only the balance report's sandbox sets one,
// before any game of the run starts, and every game of the run reads it.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eg {

struct GroundInfo;
struct GroundButtonInfo;

struct Tuning {
  std::string name;  // where it came from (a file name), for the report
  struct Ground {
    std::optional<double> clock, requireExtra, unlock;
    std::optional<std::vector<std::string>> spawners;
  };
  std::array<Ground, 8> grounds{};
  std::optional<double> killReward;
  // By the store item's save key: ammo_max, reload_speed, set, phao.
  std::map<std::string, double, std::less<>> prices;
  std::optional<double> magazineLimit, reloadLimit;
};

// The tuning in force, or nullptr (always, outside a tuned balance run).
const Tuning* activeTuning();
// Installs a tuning (nullopt: the game's own numbers again). Call only while
// no game runs.
void installTuning(std::optional<Tuning> tuning);

// The tuned forms of the game's tables; nullptr when nothing is tuned.
const GroundInfo* tunedGroundInfo(int ground);
const GroundButtonInfo* tunedGroundButton(int ground);

// The numbers read where the game uses them.
double killReward();  // 100
double storePrice(std::string_view key, double standard);
double magazineLimit();  // 15
double reloadLimit();    // 5

}  // namespace eg
