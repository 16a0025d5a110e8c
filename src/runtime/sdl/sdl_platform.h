#pragma once
// The desktop's services for the game: sound through the mixer, web
// addresses through the system's browser, the user's data directory, and the
// advert placeholder.
#include <filesystem>
#include <string>

#include "runtime/sdl/audio.h"
#include "runtime/window/advert_platform.h"

namespace eg {

// What the app tells the backend; nothing of the command line itself.
struct SdlPlatformSettings {
  std::string systemName = "desktop";  // what the game is told it runs on
  std::filesystem::path saveDir;       // empty: the user's data directory
};

class SdlPlatform final : public AdvertPlatform {
 public:
  SdlPlatform(const SdlPlatformSettings& settings, SdlAudio& audio, AdPlaceholder& ads);

  void playSound(std::string_view name) override { audio_.play(name); }
  void openUrl(std::string_view url) override;
  std::string_view systemName() const override { return system_; }
  std::filesystem::path saveDir() const override { return saveDir_; }

 private:
  SdlAudio& audio_;
  std::string system_;
  std::filesystem::path saveDir_;
};

}  // namespace eg
