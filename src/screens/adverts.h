#pragma once
// When the full-screen advert is shown at the end of a level.
#include "core/game_state.h"
#include "runtime/platform.h"

namespace eg {

// A counted level end: raises ad_time and shows the interstitial at the 3rd,
// 6th, 9th, 12th and 15th.
void countedLevelEnd(GameState& s, Platform& p);
// The rule after a level of ground `ground` ends: completions always count;
// defeats count on ground 1 and always show the advert (uncounted) elsewhere.
void levelEndAdvert(GameState& s, Platform& p, bool defeat, int ground);

}  // namespace eg
