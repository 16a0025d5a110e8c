#pragma once
// The recording backend: every service call is kept for inspection by tests,
// the script harness and benchmarks. Nothing is shown or played.
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/platform.h"

namespace eg {

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform(std::string systemName, std::filesystem::path saveDir)
      : system_(std::move(systemName)), saveDir_(std::move(saveDir)) {
    sounds.reserve(128);  // a busy frame's, so that recording them does not grow the list
  }

  void playSound(std::string_view name) override { sounds.emplace_back(name); }
  void openUrl(std::string_view url) override { urls.emplace_back(url); }
  std::string_view systemName() const override { return system_; }
  std::filesystem::path saveDir() const override { return saveDir_; }

  void adInit(std::string_view) override { ads.emplace_back("init"); }
  void adBannerAdd(std::string_view, int, double, double) override {
    ads.emplace_back("banner_add");
  }
  void adBannerRemove() override { ads.emplace_back("banner_remove"); }
  void adInterstitialLoad() override { ads.emplace_back("interstitial_load"); }
  void adInterstitialShow() override { ads.emplace_back("interstitial_show"); }

  // What happened since the last clear().
  std::vector<std::string> sounds, ads, urls;
  void clear() {
    sounds.clear();
    ads.clear();
    urls.clear();
  }

 private:
  std::string system_;
  std::filesystem::path saveDir_;
};

}  // namespace eg
