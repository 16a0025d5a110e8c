#pragma once
// The one record of named game-state fields that every object kind reads and
// writes. It outlives every room change. All values are numbers.
#include <string_view>

namespace eg {

#define EG_GAME_STATE_FIELDS(X)                                                                  \
  X(gold)                                                                                        \
  X(kill) X(diem_cup1) X(diem_cup2) X(diem_cup3) X(diem_cup4) X(diem_cup5) X(diem_cup6)          \
      X(diem_cup7) X(diem_cup8) X(diem) X(set) X(phao) X(reload_speed) X(hp) X(gun) X(gunpower)  \
          X(ammo_max) X(ammo) X(ammo5) X(ammo8) X(reloading) X(level) X(cup) X(timer) X(require) \
              X(combo) X(ready_go) X(holding) X(holding_time) X(ad_time) X(mode) X(def_level)    \
                  X(res_level) X(duel_rank) X(die) X(enemy_require) X(rescue_require) X(boss_hp)

struct GameState {
#define EG_DECLARE_FIELD(name) double name = 0;
  EG_GAME_STATE_FIELDS(EG_DECLARE_FIELD)
#undef EG_DECLARE_FIELD

  GameState() { cup = 1; }

  // The field of that name, or nullptr.
  double* field(std::string_view name);
  // Score field of ground n (1..8), or nullptr.
  double* groundScore(int ground);

  template <class F>
  void forEach(F&& f) {
#define EG_VISIT_FIELD(name) f(std::string_view(#name), name);
    EG_GAME_STATE_FIELDS(EG_VISIT_FIELD)
#undef EG_VISIT_FIELD
  }
};

}  // namespace eg
