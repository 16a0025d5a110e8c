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
  // The base call still runs, so "banner_add" reaches the ads list that the tests compare. The
  // unit arrives as a view and is copied into a string, because the view may not outlive the call.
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
  // 568 is half of the 1136 wide view and 0 is its top edge. The literals 1, 568.0 and 0.0 give
  // the tuple the same element types as the recorded banners, which the vector comparison below
  // needs.
  auto banner = std::make_tuple(std::string(settings::kAdBannerUnit), 1, 568.0, 0.0);
  EXPECT_EQ(platform.banners, (std::vector<decltype(banner)>{banner, banner}));
  EXPECT_EQ(platform.ads, (std::vector<std::string>{"init", "banner_add", "banner_add"}));
}

TEST(AdvertTest, CountedEndsShowAtThirdToFifteenthAndOtherGroundsDefeatsAlways) {
  HeadlessPlatform platform("android", "");
  // One state serves the whole loop, so ad_time carries over from end to end.
  GameState s;
  // Eighteen counted ends (completions anywhere, defeats on ground 1), each
  // followed by a defeat on one of grounds 2..8.
  int counted = 0;
  for (int end = 1; end <= 18; ++end) {
    SCOPED_TRACE(end);
    const bool defeatOnFirst = end % 2 == 0;
    // Even ends are defeats on ground 1 and odd ones completions on grounds 2, 4, 6 or 8; end 7
    // gives 1 + 7 = 8.
    levelEndAdvert(s, platform, defeatOnFirst, defeatOnFirst ? 1 : 1 + end % 8);
    ++counted;
    // True at 3, 6, 9, 12 and 15. End 18 is also a multiple of three but lies past the limit, so
    // it must stay quiet.
    const bool shown = counted % 3 == 0 && counted <= 15;
    EXPECT_EQ(platform.ads,
              shown ? std::vector<std::string>{"interstitial_show"} : std::vector<std::string>{});
    EXPECT_EQ(s.ad_time, counted);
    platform.clear();

    // Runs through grounds 2 to 8: end 1 gives 3, end 6 gives 8 and end 7 wraps to 2.
    const int ground = 2 + end % 7;
    levelEndAdvert(s, platform, true, ground);
    EXPECT_EQ(platform.ads, std::vector<std::string>{"interstitial_show"}) << "ground " << ground;
    EXPECT_EQ(s.ad_time, counted) << "a defeat on ground " << ground << " is not counted";
    platform.clear();
  }
}

// Plays whole levels to their end through the harness: a level of `ground`
// lost to the clock or completed, up to its result buttons.
class LevelEnds {
 public:
  LevelEnds() { startGame(world_, game_); }
  // How many interstitials the level showed.
  int play(int ground, bool defeat) {
    std::ostringstream script;
    // The ground and the room are set apart: grounds 2 to 4 play in their own rooms, the others
    // borrow room_level1. Ground 5 thus runs in room_level1 with cup set to 5.
    script << "set cup " << ground << "\ngoto room_level"
           << (ground >= 2 && ground <= 4 ? ground : 1) << "\nstep 2\n"
           << (defeat ? "set timer 0" : "set require 0") << "\nstep 70\ndump\n";
    std::ostringstream out, err;
    Harness h(world_, platform_, out, err);
    // This has to be EXPECT, as the ASSERT macros return without a value and so cannot be used in
    // a function returning int.
    EXPECT_EQ(h.run(script.str()), 0) << err.str();
    const auto dump = nlohmann::json::parse(out.str());
    // The default of 0 turns a missing button into this message instead of a JSON error.
    EXPECT_EQ(dump["counts"].value("storebut", 0), 1) << "the level did not reach its result";
    int shown = 0;
    for (const auto& a : dump["ads"]) shown += a == "interstitial_show";
    return shown;
  }
  double adTime() const { return game_.state.ad_time; }

 private:
  // Members are built in this order: the platform needs the directory's path, and the world needs
  // the platform.
  test::TempDir dir_;
  HeadlessPlatform platform_{"android", dir_.path()};
  Game game_;
  World world_{gameRegistry(), platform_, 7};
};

TEST(AdvertTest, PlayedLevelEndsFollowTheRule) {
  LevelEnds run;
  // Defeats on grounds 2..8 before anything is counted: each shows, none counts.
  for (int ground = 2; ground <= 8; ++ground) {
    SCOPED_TRACE(ground);
    EXPECT_EQ(run.play(ground, true), 1);
    EXPECT_EQ(run.adTime(), 0);
  }
  for (int counted = 1; counted <= 18; ++counted) {
    SCOPED_TRACE(counted);
    const bool defeatOnFirst = counted % 3 == 1;
    // Count 8 gives 1 + 0 = 1, a completion on ground 1, which the direct test above does not
    // reach.
    const int ground = defeatOnFirst ? 1 : 1 + counted % 8;
    EXPECT_EQ(run.play(ground, defeatOnFirst), counted % 3 == 0 && counted <= 15 ? 1 : 0);
    EXPECT_EQ(run.adTime(), counted);
  }
  // With 18 ends counted and the limit passed, a defeat on another ground still shows its advert
  // and leaves the count alone.
  EXPECT_EQ(run.play(5, true), 1);
  EXPECT_EQ(run.adTime(), 18);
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
    // The order matters: the rate page was tapped first.
    EXPECT_EQ(dump["urls"], nlohmann::json::array({rate, developer}));
    EXPECT_EQ(dump["room"], "room_menu");
  }
}

}  // namespace
}  // namespace eg
