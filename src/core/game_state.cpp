/*
 * Finds state fields by name or ground number and returns pointers into the record itself, so
 * writing through one changes the state.
 */
#include "core/game_state.h"

namespace eg {

double* GameState::field(std::string_view name) {
#define EG_FIND_FIELD(n) \
  if (name == #n) return &n;
  // Expands to one comparison per listed field, so a field added to the list is found without a
  // change here.
  EG_GAME_STATE_FIELDS(EG_FIND_FIELD)
#undef EG_FIND_FIELD
  return nullptr;
}

double* GameState::groundScore(int ground) {
  double* scores[] = {&diem_cup1, &diem_cup2, &diem_cup3, &diem_cup4,
                      &diem_cup5, &diem_cup6, &diem_cup7, &diem_cup8};
  if (ground < 1 || ground > 8) return nullptr;
  return scores[ground - 1];
}

}  // namespace eg
