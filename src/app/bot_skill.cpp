#include "app/bot_skill.h"

namespace eg {

std::optional<SkillProfile> skillProfile(std::string_view name) {
  // Reaction times of a quarter to half a second, two to six taps a second,
  // and an aim that strays by up to a third of a deer at the far end.
  static constexpr SkillProfile kProfiles[] = {
      {"casual", 15, 2.0, 28, 2, false, false, false},
      {"average", 9, 3.5, 16, 2, false, true, true},
      {"expert", 5, 6.0, 6, 1, true, true, true},
  };
  for (const SkillProfile& p : kProfiles)
    if (p.name == name) return p;
  return std::nullopt;
}

}  // namespace eg
