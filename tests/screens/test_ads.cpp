// Adverts and outside links: the banner, the level-end rule, the store pages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "app/harness.h"
#include "core/settings.h"
#include "screens/adverts.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

// Keeps the banner's arguments as well as the call.
class BannerPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void adBannerAdd(std::string_view unit, int size, double x, double y) override {
    HeadlessPlatform::adBannerAdd(unit, size, x, y);
    banners.emplace_back(std::string(unit), size, x, y);
  }
  std::vector<std::tuple<std::string, int, double, double>> banners;
};

TEST(AdvertTest, MenuAndStoreAddTheBannerAtTheTopMiddleAfterStartUp) {
  test::TempDir dir;
  BannerPlatform platform("desktop", dir.path());
  Game game;
  World world(gameRegistry(), platform, 7);
  startGame(world, game);
  EXPECT_EQ(platform.ads, (std::vector<std::string>{"init", "banner_add"}));
  std::ostringstream out, err;
  Harness h(world, platform, out, err);
  ASSERT_EQ(h.run("tapon store\nstep\n"), 0) << err.str();
  auto banner = std::make_tuple(std::string(settings::kAdBannerUnit), 1, 568.0, 0.0);
  EXPECT_EQ(platform.banners, (std::vector<decltype(banner)>{banner, banner}));
  EXPECT_EQ(platform.ads, (std::vector<std::string>{"init", "banner_add", "banner_add"}));
}

TEST(AdvertTest, CountedEndsShowAtThirdToFifteenthAndOtherGroundsDefeatsAlways) {
  HeadlessPlatform platform("android", "");
  GameState s;
  // Eighteen counted ends (completions anywhere, defeats on ground 1), each
  // followed by a defeat on one of grounds 2..8.
  int counted = 0;
  for (int end = 1; end <= 18; ++end) {
    SCOPED_TRACE(end);
    const bool defeatOnFirst = end % 2 == 0;
    levelEndAdvert(s, platform, defeatOnFirst, defeatOnFirst ? 1 : 1 + end % 8);
    ++counted;
    const bool shown = counted % 3 == 0 && counted <= 15;
    EXPECT_EQ(platform.ads,
              shown ? std::vector<std::string>{"interstitial_show"} : std::vector<std::string>{});
    EXPECT_EQ(s.ad_time, counted);
    platform.clear();

    const int ground = 2 + end % 7;
    levelEndAdvert(s, platform, true, ground);
    EXPECT_EQ(platform.ads, std::vector<std::string>{"interstitial_show"}) << "ground " << ground;
    EXPECT_EQ(s.ad_time, counted) << "a defeat on ground " << ground << " is not counted";
    platform.clear();
  }
}

TEST(LinksTest, RateOpensThisSystemsStorePageAndMoreGamesTheDeveloperPage) {
  const std::string android = settings::kAndroidStoreAddress;
  const std::string details = android + "/store/apps/details?id=" + settings::kAndroidPackage;
  const std::string ios =
      std::string(settings::kIosStoreAddress) + "/app/id" + settings::kIosStoreId;
  const std::string developer = android + "/store/apps/developer?id=" + settings::kDeveloperName;
  for (const auto& [system, rate] :
       {std::pair{"ios", ios}, {"android", details}, {"desktop", details}}) {
    SCOPED_TRACE(system);
    test::TempDir dir;
    HeadlessPlatform platform(system, dir.path());
    Game game;
    World world(gameRegistry(), platform, 7);
    startGame(world, game);
    std::ostringstream out, err;
    Harness h(world, platform, out, err);
    ASSERT_EQ(h.run("tapon rate\ntapon moregame\ndump\n"), 0) << err.str();
    const auto dump = nlohmann::json::parse(out.str());
    EXPECT_EQ(dump["urls"], nlohmann::json::array({rate, developer}));
    EXPECT_EQ(dump["room"], "room_menu");
  }
}

}  // namespace
}  // namespace eg
