// The built-in player: plays from the main menu, wins the first levels of a
// fresh install, refuses a locked ground, and plays the same game for a seed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/bot.h"
#include "core/game.h"
#include "runtime/headless/headless_platform.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

struct AutoplayRun {
  int status;
  std::vector<nlohmann::ordered_json> lines;
  std::string out, err;
};

AutoplayRun autoplay(int ground, int levels, std::uint64_t seed, const std::string& saveDir = {}) {
  test::TempDir dir;
  AppOptions o;
  o.headless = o.autoplay = true;
  o.ground = ground;
  o.levels = levels;
  o.seed = seed;
  o.saveDir = saveDir.empty() ? dir.path().string() : saveDir;
  std::ostringstream out, err;
  AutoplayRun r{runAutoplay(o, out, err), {}, out.str(), err.str()};
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    r.lines.push_back(nlohmann::ordered_json::parse(line));
  return r;
}

TEST(BotTest, WinsTheFirstLevelsOfAFreshInstallAndReportsEachLevel) {
  const AutoplayRun r = autoplay(1, 3, 11);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 3u);
  double gold = 0, score = 0;
  for (int i = 0; i < 3; ++i) {
    const auto& j = r.lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(j["ground"], 1);
    EXPECT_EQ(j["level"], i + 1);
    EXPECT_EQ(j["won"], true);
    // a level needs level x 10 + 10..30 kills; the kills go on until the buttons
    EXPECT_GE(j["kills"].get<double>(), 10.0 * (i + 1) + 10);
    EXPECT_GT(j["gold"].get<double>(), gold);
    EXPECT_GT(j["score"].get<double>(), score);
    EXPECT_LT(j["frames"].get<double>(), 70 + 90 * 30 + 60);
    gold = j["gold"].get<double>();
    score = j["score"].get<double>();
  }
  EXPECT_EQ(r.lines[0].begin().key(), "ground");  // fields in their order
}

TEST(BotTest, TheSameSeedPlaysTheSameGame) {
  EXPECT_EQ(autoplay(1, 2, 5).out, autoplay(1, 2, 5).out);
}

TEST(BotTest, RefusesALockedGroundAndPlaysItOnceTheScoreOpensIt) {
  test::TempDir dir;
  const AutoplayRun locked = autoplay(2, 1, 3, dir.path().string());
  EXPECT_EQ(locked.status, 2);
  EXPECT_TRUE(locked.lines.empty());
  EXPECT_NE(locked.err.find("ground 2 is locked"), std::string::npos) << locked.err;

  const AutoplayRun earn =
      autoplay(1, 6, 3, dir.path().string());  // 150000 on ground 1 opens ground 2
  ASSERT_EQ(earn.status, 0) << earn.err;
  ASSERT_GE(earn.lines.back()["score"].get<double>(), 150000);
  const AutoplayRun open = autoplay(2, 1, 3, dir.path().string());
  EXPECT_EQ(open.status, 0) << open.err;
  ASSERT_EQ(open.lines.size(), 1u);
  EXPECT_EQ(open.lines[0]["ground"], 2);
}

TEST(BotTest, AfterALostLevelItRestartsTheSameLevel) {
  test::TempDir dir;
  HeadlessPlatform platform("desktop", dir.path());
  Game game;
  World world(gameRegistry(), platform, 8);
  startGame(world, game);
  BotOptions o;
  o.levels = 2;
  o.reactionFrames = 1 << 30;  // never shoots: the clock runs out
  Bot bot(world, o);
  for (int i = 0; i < 10000 && !bot.done(); ++i) bot.play();
  ASSERT_TRUE(bot.done());
  ASSERT_EQ(bot.results().size(), 2u);
  for (const LevelResult& r : bot.results()) {
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.frames, 70 + 90 * 30 + 60);
  }
}

}  // namespace
}  // namespace eg
