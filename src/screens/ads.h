#pragma once
// The banner object: shows the advert banner at the middle of the top edge
// from the screen that holds it until a level or ground selection removes it.
#include "core/game.h"

namespace eg {

class Ads : public GameObject {
 public:
  static constexpr int kBannerSize = 1;
  static constexpr double kBannerX = 568, kBannerY = 0;
  void onCreate() override;
};

void registerAds(Registry& reg);

}  // namespace eg
