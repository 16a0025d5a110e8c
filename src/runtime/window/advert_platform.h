#pragma once
// A platform whose adverts are the window's placeholder: the game's five
// advert calls go to it. The desktop's and the browser's platforms both are.
#include "runtime/platform.h"
#include "runtime/window/ad_placeholder.h"

namespace eg {

class AdvertPlatform : public Platform {
 public:
  explicit AdvertPlatform(AdPlaceholder& ads) : ads_(ads) {}

  void adInit(std::string_view unitId) override { ads_.init(unitId); }
  void adBannerAdd(std::string_view unitId, int sizeCode, double x, double y) override {
    ads_.bannerAdd(unitId, sizeCode, x, y);
  }
  void adBannerRemove() override { ads_.bannerRemove(); }
  void adInterstitialLoad() override { ads_.interstitialLoad(); }
  void adInterstitialShow() override { ads_.interstitialShow(); }

 protected:
  AdPlaceholder& ads_;
};

}  // namespace eg
