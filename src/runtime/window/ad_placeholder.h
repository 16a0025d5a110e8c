#pragma once
// Stand-in for an advertising network in a window: a labelled banner and a
// full-screen card the player dismisses with a tap. It never blocks and never
// reports anything back to the game. Disabled (--no-ads), every call is a no-op.
#include <string>
#include <string_view>

#include "runtime/geometry.h"

namespace eg {

class AdPlaceholder {
 public:
  static constexpr double kBannerWidth = 320, kBannerHeight = 50;

  explicit AdPlaceholder(bool enabled) : enabled_(enabled) {}

  void init(std::string_view unitId);
  // (x, y) is where the banner's top edge centre goes, in layout units.
  void bannerAdd(std::string_view unitId, int sizeCode, double x, double y);
  void bannerRemove() { bannerVisible_ = false; }
  void interstitialLoad();
  // Shows the card when one is loaded, consuming it; otherwise nothing.
  void interstitialShow();

  // Input while the card is up (all of it belongs to the card). A press on
  // the card followed by a release closes it; so does the back key.
  // Each returns true when the card closed.
  bool cardPress();
  bool cardRelease();
  bool cardBack();

  bool enabled() const { return enabled_; }
  bool initialised() const { return initialised_; }
  const std::string& unitId() const { return unitId_; }
  bool bannerVisible() const { return bannerVisible_; }
  Box bannerBox() const { return banner_; }
  bool interstitialLoaded() const { return loaded_; }
  bool cardShowing() const { return cardShowing_; }

 private:
  bool enabled_;
  bool initialised_ = false;
  std::string unitId_;
  bool bannerVisible_ = false;
  Box banner_;
  bool loaded_ = false;
  bool cardShowing_ = false;
  bool cardPressed_ = false;  // a press began while the card was up
};

}  // namespace eg
