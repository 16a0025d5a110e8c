#pragma once
// The adverts: the banner object, which shows the advert banner at the middle
// of the top edge from the screen that holds it until a level or ground
// selection removes it, and when the full-screen advert is shown at the end
// of a level.
#include "core/game.h"

namespace eg {

class Ads : public GameObject {
 public:
  static constexpr int kBannerSize = 1;
  static constexpr double kBannerX = 568, kBannerY = 0;
  void onCreate() override;
};

void registerAds(Registry& reg);

// A counted level end: raises ad_time and shows the interstitial at the 3rd,
// 6th, 9th, 12th and 15th.
void countedLevelEnd(GameState& s, Platform& p);
// The rule after a level of ground `ground` ends: completions always count;
// defeats count on ground 1 and always show the advert (uncounted) elsewhere.
void levelEndAdvert(GameState& s, Platform& p, bool defeat, int ground);

}  // namespace eg
