/*
 * Asks the platform for the banner once, when the instance is created.
 */
#include "screens/ads.h"

#include "core/settings.h"

namespace eg {

void Ads::onCreate() {
  platform().adBannerAdd(settings::kAdBannerUnit, kBannerSize, kBannerX, kBannerY);
}

void registerAds(Registry& reg) { reg.kind<Ads>("ads"); }

}  // namespace eg
