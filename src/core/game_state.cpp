/*
 * Finds a state field by name through the same macro lists that declare the fields, so both stay
 * in step.
 */
#include "core/game_state.h"

namespace eg {

double* GameState::field(std::string_view name) {
#define EG_FIND_FIELD(n) \
  if (name == #n) return &n;
  EG_GAME_STATE_HEAD(EG_FIND_FIELD)
  for (int i = 0; i < kGroundCount; ++i)
    if (name == kGroundScoreNames[i]) return &diem_cup[i];
  EG_GAME_STATE_TAIL(EG_FIND_FIELD)
#undef EG_FIND_FIELD
  return nullptr;
}

}  // namespace eg
