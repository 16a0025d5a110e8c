#include "app/bot_skill.h"

namespace eg {

std::optional<SkillProfile> skillProfile(std::string_view name) {
  // Reaction times of a quarter to half a second, two to six taps a second,
  // and an aim that strays by up to a third of a deer at the far end. A
  // casual player's finger also trails what moves and scatters more the
  // faster and smaller it is; an expert shoots only at what can be seen.
  static constexpr SkillProfile kProfiles[] = {
      {"casual", 15, 2.0, 14, 2, false, false, false, 1, 0.12, false},
      {"average", 9, 3.5, 12, 2, false, true, true, 0, 0.05, false},
      {"expert", 5, 6.0, 6, 1, true, true, true, 0, 0, true},
  };
  for (const SkillProfile& p : kProfiles)
    if (p.name == name) return p;
  return std::nullopt;
}

}  // namespace eg
