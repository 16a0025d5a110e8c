#pragma once
// The browser's services for the game: sounds through WebAudio, web
// addresses in a new tab, the save directory (kept in the browser's storage
// by the page), and the advert placeholder as page overlays.
#include <filesystem>
#include <string>

#include "runtime/assets.h"
#include "runtime/window/advert_platform.h"

namespace eg {

// What the app tells the backend.
struct WebPlatformSettings {
  std::string systemName = "desktop";
  std::filesystem::path saveDir = "/save";  // mirrored to the browser's storage by the page
};

class WebPlatform final : public AdvertPlatform {
 public:
  WebPlatform(WebPlatformSettings settings, AdPlaceholder& ads)
      : AdvertPlatform(ads), settings_(std::move(settings)) {}

  void playSound(std::string_view name) override;
  void openUrl(std::string_view url) override;
  std::string_view systemName() const override { return settings_.systemName; }
  std::filesystem::path saveDir() const override { return settings_.saveDir; }

  // Renders every sound of the game and hands the samples to the page.
  static void defineSounds(const NamedTable<SoundInfo>& sounds);

 private:
  WebPlatformSettings settings_;
};

}  // namespace eg
