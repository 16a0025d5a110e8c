/*
 * Tracks the banner and the card as plain flags for others to draw. A card goes from loaded to
 * showing to closed, and closing takes a press and then a release, or the back key.
 */
#include "runtime/window/ad_placeholder.h"

namespace eg {

void AdPlaceholder::init(std::string_view unitId) {
  if (!enabled_) return;
  initialised_ = true;
  unitId_ = unitId;
}

void AdPlaceholder::bannerAdd(std::string_view, int, double x, double y) {
  if (!enabled_) return;
  // Every size code shows the standard 320 x 50 banner.
  banner_ = {x - kBannerWidth / 2, y, x + kBannerWidth / 2, y + kBannerHeight};
  bannerVisible_ = true;
}

void AdPlaceholder::interstitialLoad() {
  if (enabled_) loaded_ = true;
}

// A show while the card is already up keeps a newly loaded one for later.
void AdPlaceholder::interstitialShow() {
  if (!enabled_ || !loaded_ || cardShowing_) return;
  loaded_ = false;
  cardShowing_ = true;
  cardPressed_ = false;
}

// Returns false because a press only arms the close; cardRelease does it.
bool AdPlaceholder::cardPress() {
  if (cardShowing_) cardPressed_ = true;
  return false;
}

bool AdPlaceholder::cardRelease() {
  if (!cardShowing_ || !cardPressed_) return false;  // the release of an earlier press
  cardShowing_ = cardPressed_ = false;
  return true;
}

bool AdPlaceholder::cardBack() {
  if (!cardShowing_) return false;
  cardShowing_ = cardPressed_ = false;
  return true;
}

}  // namespace eg
