// The built-in player: plays from the main menu, wins the first levels of a
// fresh install, refuses a locked ground, and plays the same game for a seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/bot.h"
#include "app/replay.h"
#include "core/game.h"
#include "core/save.h"
#include "level/frame_ui.h"
#include "runtime/headless/headless_platform.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

struct AutoplayRun {
  int status;
  std::vector<nlohmann::ordered_json> lines;
  std::string out, err;
};

AutoplayRun autoplay(int ground, int levels, std::uint64_t seed, const std::string& saveDir = {},
                     std::optional<std::uint64_t> botSeed = {}) {
  test::TempDir dir;
  AppOptions o;
  o.botSeed = botSeed;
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

// The pause button's edges belong to it, and the game sees a pointer on the
// 1/8 grid: an aim a hair outside rounds onto the edge and opens the pause
// card, which froze whole levels. Each point is where such a release landed.
TEST(BotTest, AControlIsTestedWhereTheRoundedPointerLands) {
  const Box b = kPauseButton;
  const struct {
    double x, y;      // the aim, before rounding
    double onX, onY;  // where the game sees it
  } edges[] = {
      {b.right - 0.5, b.bottom + 0.04, b.right - 0.5, b.bottom},
      {b.left + 5.25, b.bottom + 0.06, b.left + 5.25, b.bottom},
      {b.left + 26.25, b.top - 0.05, b.left + 26.25, b.top},
      {b.left - 0.04, b.top + 45.75, b.left, b.top + 45.75},
      {b.right + 0.05, b.top + 24, b.right, b.top + 24},  // the right edge itself
  };
  for (const auto& e : edges) {
    EXPECT_FALSE(kPauseButton.contains(e.x, e.y)) << e.x << "," << e.y;
    EXPECT_EQ(quantisePointer(e.x), e.onX);
    EXPECT_EQ(quantisePointer(e.y), e.onY);
    EXPECT_TRUE(kPauseButton.contains(e.onX, e.onY));
    EXPECT_TRUE(overControls(e.x, e.y)) << e.x << "," << e.y;
  }
  // One grid step further out the point is clear of the button.
  for (const auto& [x, y] : {std::pair{b.right + 0.07, b.top + 24},
                             {b.left + 26, b.bottom + 0.07},
                             {b.left - 0.07, b.top + 24}}) {
    EXPECT_FALSE(overControls(x, y)) << x << "," << y;
  }
}

TEST(BotTest, TheSameSeedsPlayTheSameGame) {
  const std::string game = autoplay(1, 2, 5).out;
  EXPECT_EQ(game, autoplay(1, 2, 5).out);
  // Without --bot-seed the player's randomness is seeded by the game seed;
  // with another one the same game is played by a different hand.
  EXPECT_EQ(game, autoplay(1, 2, 5, {}, 5).out);
  EXPECT_NE(game, autoplay(1, 2, 5, {}, 6).out);
}

TEST(BotTest, RefusesALockedGroundAndPlaysItOnceTheScoreOpensIt) {
  test::TempDir dir;
  const AutoplayRun locked = autoplay(2, 1, 3, dir.path().string());
  EXPECT_EQ(locked.status, 2);
  EXPECT_TRUE(locked.lines.empty());
  EXPECT_NE(locked.err.find("ground 2 is locked"), std::string::npos) << locked.err;

  const AutoplayRun earn =
      autoplay(1, 7, 3, dir.path().string());  // 150000 on ground 1 opens ground 2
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

// Plays `levels` levels at a skill from a save; notes what the player did.
struct SkillRun {
  double score = 0;
  bool usedGunChange = false;
  double setLeft = 0, ammoMax = 0, reloadSpeed = 0;
  int shots = 0, hits = 0;
  std::vector<std::string> rooms;  // each room after the frame that entered it
};

SkillRun playSkill(const std::string& skill, std::uint64_t seed, const std::string& save,
                   int levels) {
  test::TempDir dir;
  writeSaveFile(dir.path(), save);
  HeadlessPlatform platform("desktop", dir.path());
  Game game;
  World world(gameRegistry(), platform, seed);
  startGame(world, game);
  BotOptions o = botOptionsFor(*skillProfile(skill));
  o.levels = levels;
  o.seed = seed;
  Bot bot(world, o);
  SkillRun r;
  for (int i = 0; i < 30000 && !bot.done(); ++i) {
    const FrameInput in = bot.next();
    if (in.pressed && isFieldRoom(world))
      if (Instance* change = world.first(world.kindId("thaysung")))
        r.usedGunChange |= change->bbox().contains(world.viewX + in.x, world.viewY + in.y);
    world.frame(in);
    if (r.rooms.empty() || r.rooms.back() != world.room().name)
      r.rooms.push_back(world.room().name);
  }
  EXPECT_TRUE(bot.done()) << skill;
  EXPECT_EQ(bot.failure(), "") << skill;
  for (const LevelResult& l : bot.results()) r.score = l.score;
  for (const LevelFigures& f : bot.figures()) r.shots += f.shots, r.hits += f.hits;
  r.setLeft = game.state.set;
  r.ammoMax = SaveFile(platform).read("ammo_max", 0);
  r.reloadSpeed = SaveFile(platform).read("reload_speed", 0);
  return r;
}

// Where a tap lands against the creature it was meant for: the distance from
// the release point to the nearest creature's centre after that frame's
// movement (when the shot tests for hits), over a level of play.
TEST(BotTest, LeadsAMovingCreatureByItsSpeedPerFrame) {
  test::TempDir dir;
  HeadlessPlatform platform("desktop", dir.path());
  Game game;
  World world(gameRegistry(), platform, 21);
  startGame(world, game);
  BotOptions o;
  o.levels = 1;
  o.holdFrames = 3;  // a long tap: a poor lead shows most
  o.strikes = false;
  Bot bot(world, o);
  std::vector<double> misses;
  for (int i = 0; i < 6000 && !bot.done(); ++i) {
    const FrameInput in = bot.next();
    world.frame(in);
    if (!in.released || !isFieldRoom(world) || game.state.ready_go != 1) continue;
    const double rx = world.viewX + in.x, ry = world.viewY + in.y;
    double best = 1e9;
    world.each(world.kindId("enemygroup"), [&](Instance& c) {
      if (!c.hasHitBox()) return;
      const Box b = c.bbox();
      best = std::min(best, std::hypot((b.left + b.right) / 2 - rx, (b.top + b.bottom) / 2 - ry));
    });
    if (best < 200) misses.push_back(best);
  }
  ASSERT_GE(misses.size(), 20u);
  std::sort(misses.begin(), misses.end());
  EXPECT_LT(misses[misses.size() / 2], 4.0);
}

TEST(BotTest, SkillsPlayAsTheirProfilesSay) {
  const std::string save = "[save1]\ngold=3000\nset=3\nphao=3";
  double casualScore = 0, expertScore = 0;
  int casualShots = 0, casualHits = 0, averageShots = 0, averageHits = 0;
  for (std::uint64_t seed : {1, 2, 3}) {
    const SkillRun casual = playSkill("casual", seed, save, 3);
    const SkillRun average = playSkill("average", seed, save, 1);
    const SkillRun expert = playSkill("expert", seed, save, 3);
    casualScore += casual.score;
    casualShots += casual.shots, casualHits += casual.hits;
    averageShots += average.shots, averageHits += average.hits;
    expertScore += expert.score;
    // casual: no strikes, no store, no gun change
    EXPECT_EQ(casual.setLeft, 3);
    EXPECT_FALSE(casual.usedGunChange);
    EXPECT_EQ(std::count(casual.rooms.begin(), casual.rooms.end(), "room_store"), 0);
    // average shops first with the gold it has: every upgrade, keeping a reserve
    ASSERT_GE(average.rooms.size(), 3u);
    EXPECT_EQ(average.rooms[0], "room_store");
    EXPECT_EQ(average.ammoMax, 15);
    EXPECT_EQ(average.reloadSpeed, 5);
    EXPECT_FALSE(average.usedGunChange);
    // expert: takes the fast-fire weapon with the gun change
    EXPECT_TRUE(expert.usedGunChange);
  }
  EXPECT_GT(expertScore, casualScore * 1.2);
  // the casual aim trails what moves and scatters: it misses far more often
  ASSERT_GT(casualShots, 30);
  ASSERT_GT(averageShots, 10);
  EXPECT_LT(static_cast<double>(casualHits) / casualShots,
            static_cast<double>(averageHits) / averageShots - 0.05);
}

}  // namespace
}  // namespace eg
