#pragma once
// The desktop's services for the game: sound through the mixer, web
// addresses through the system's browser, the user's data directory, and the
// advert placeholder.
#include <filesystem>
#include <string>

#include "runtime/platform.h"
#include "runtime/sdl/audio.h"
#include "runtime/window/ad_placeholder.h"

namespace eg {

// What the app tells the backend; nothing of the command line itself.
struct SdlPlatformSettings {
  std::string systemName = "desktop";  // what the game is told it runs on
  std::filesystem::path saveDir;       // empty: the user's data directory
};

class SdlPlatform final : public Platform {
 public:
  SdlPlatform(const SdlPlatformSettings& settings, SdlAudio& audio, AdPlaceholder& ads);

  void playSound(std::string_view name) override { audio_.play(name); }
  void openUrl(std::string_view url) override;
  std::string_view systemName() const override { return system_; }
  std::filesystem::path saveDir() const override { return saveDir_; }

  void adInit(std::string_view unitId) override { ads_.init(unitId); }
  void adBannerAdd(std::string_view unitId, int sizeCode, double x, double y) override {
    ads_.bannerAdd(unitId, sizeCode, x, y);
  }
  void adBannerRemove() override { ads_.bannerRemove(); }
  void adInterstitialLoad() override { ads_.interstitialLoad(); }
  void adInterstitialShow() override { ads_.interstitialShow(); }

 private:
  SdlAudio& audio_;
  AdPlaceholder& ads_;
  std::string system_;
  std::filesystem::path saveDir_;
};

}  // namespace eg
