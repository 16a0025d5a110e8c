#pragma once
// The browser's services for the game: sounds through WebAudio, web
// addresses in a new tab, the save directory (kept in the browser's storage
// by the page), and the advert placeholder as page overlays.
#include <filesystem>
#include <string>

#include "runtime/assets.h"
#include "runtime/platform.h"
#include "runtime/window/ad_placeholder.h"

namespace eg {

// What the app tells the backend.
struct WebPlatformSettings {
  std::string systemName = "desktop";
  std::filesystem::path saveDir = "/save";  // mirrored to the browser's storage by the page
};

class WebPlatform final : public Platform {
 public:
  WebPlatform(WebPlatformSettings settings, AdPlaceholder& ads)
      : settings_(std::move(settings)), ads_(ads) {}

  void playSound(std::string_view name) override;
  void openUrl(std::string_view url) override;
  std::string_view systemName() const override { return settings_.systemName; }
  std::filesystem::path saveDir() const override { return settings_.saveDir; }

  void adInit(std::string_view unitId) override { ads_.init(unitId); }
  void adBannerAdd(std::string_view unitId, int sizeCode, double x, double y) override {
    ads_.bannerAdd(unitId, sizeCode, x, y);
  }
  void adBannerRemove() override { ads_.bannerRemove(); }
  void adInterstitialLoad() override { ads_.interstitialLoad(); }
  void adInterstitialShow() override { ads_.interstitialShow(); }

  // Renders every sound of the game and hands the samples to the page.
  static void defineSounds(const NamedTable<SoundInfo>& sounds);

 private:
  WebPlatformSettings settings_;
  AdPlaceholder& ads_;
};

}  // namespace eg
