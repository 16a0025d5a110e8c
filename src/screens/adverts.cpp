/*
 * Puts up the banner when its object is created, and at each level end decides from the outcome,
 * the ground and the running count in ad_time whether the interstitial shows.
 */
#include "screens/adverts.h"

#include <cmath>

#include "core/settings.h"
#include "runtime/whole.h"

namespace eg {

void Ads::onCreate() {
  platform().adBannerAdd(settings::kAdBannerUnit, kBannerSize, kBannerX, kBannerY);
}

void registerAds(Registry& reg) { reg.kind<Ads>("ads"); }

void countedLevelEnd(GameState& s, Platform& p) {
  s.ad_time += 1;
  const long long n = roundedInt64(s.ad_time);
  // The upper bound ends the series: 18 divides by 3 but shows nothing.
  if (n >= 3 && n <= 15 && n % 3 == 0) p.adInterstitialShow();
}

void levelEndAdvert(GameState& s, Platform& p, bool defeat, int ground) {
  if (defeat && ground != 1) {
    p.adInterstitialShow();
    return;
  }
  countedLevelEnd(s, p);
}

}  // namespace eg
