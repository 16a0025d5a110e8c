#pragma once
// The one record of named game-state fields that every object kind reads and
// writes. It outlives every room change. All values are numbers.
#include <array>
#include <string_view>

namespace eg {

// The fields before and after the eight ground scores, in the order the state
// is visited (and hashed): gold, kill, the ground scores, then the rest.
#define EG_GAME_STATE_HEAD(X) X(gold) X(kill)
#define EG_GAME_STATE_TAIL(X)                                                                   \
  X(diem)                                                                                       \
  X(set) X(phao) X(reload_speed) X(hp) X(gun) X(gunpower) X(ammo_max) X(ammo) X(ammo5) X(ammo8) \
      X(reloading) X(level) X(cup) X(timer) X(require) X(combo) X(ready_go) X(holding)          \
          X(holding_time) X(ad_time) X(mode) X(def_level) X(res_level) X(duel_rank) X(die)      \
              X(enemy_require) X(rescue_require) X(boss_hp)

inline constexpr int kGroundCount = 8;

struct GameState {
#define EG_DECLARE_FIELD(name) double name = 0;
  EG_GAME_STATE_HEAD(EG_DECLARE_FIELD)
  // The best score of each ground, ground 1 first.
  std::array<double, kGroundCount> diem_cup{};
  EG_GAME_STATE_TAIL(EG_DECLARE_FIELD)
#undef EG_DECLARE_FIELD

  // The names scripts and state dumps give the ground scores.
  static constexpr std::array<std::string_view, kGroundCount> kGroundScoreNames = {
      "diem_cup1", "diem_cup2", "diem_cup3", "diem_cup4",
      "diem_cup5", "diem_cup6", "diem_cup7", "diem_cup8"};

  GameState() { cup = 1; }

  // The field of that name, or nullptr.
  double* field(std::string_view name);
  // Score field of ground n (1..8), or nullptr.
  double* groundScore(int ground) {
    return ground >= 1 && ground <= kGroundCount ? &diem_cup[ground - 1] : nullptr;
  }
  const double* groundScore(int ground) const {
    return ground >= 1 && ground <= kGroundCount ? &diem_cup[ground - 1] : nullptr;
  }

  template <class F>
  void forEach(F&& f) {
#define EG_VISIT_FIELD(name) f(std::string_view(#name), name);
    EG_GAME_STATE_HEAD(EG_VISIT_FIELD)
    for (int i = 0; i < kGroundCount; ++i) f(kGroundScoreNames[i], diem_cup[i]);
    EG_GAME_STATE_TAIL(EG_VISIT_FIELD)
#undef EG_VISIT_FIELD
  }
};

}  // namespace eg
