// The battlefields draw troops, not the hunt's animals: the built-in player
// plays the first level of each war-game mode and no frame draws a hunt
// creature's picture, while the mode's own troops are drawn. The hunt keeps
// its animals.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/bot.h"
#include "core/game.h"
#include "runtime/headless/headless_platform.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

// Every sprite drawn in the world layer over a run of the built-in player.
std::set<std::string> drawnSprites(int mode, int frames) {
  test::TempDir dir;
  HeadlessPlatform platform("desktop", dir.path());
  Game game;
  World world(gameRegistry(), platform, 5);
  startGame(world, game);
  BotOptions options;
  options.mode = mode;
  options.levels = 1;
  Bot bot(world, options);
  std::set<int> seen;
  for (int i = 0; i < frames && !bot.done(); ++i) {
    bot.play();
    for (const DrawCommand& c : world.canvas().commands())
      if (c.sprite >= 0) seen.insert(c.sprite);
  }
  std::set<std::string> names;
  for (int s : seen) names.insert(gameRegistry().sprites()[s].name);
  return names;
}

const std::vector<std::string> kHuntCreatures = {
    "spr_enemy1_l",   "spr_enemy1_r", "spr_enemy2_l",   "spr_enemy2_r",   "spr_enemy3_l",
    "spr_enemy3_r",   "spr_enemy4_l", "spr_enemy4_r",   "spr_boss_l",     "spr_boss_r",
    "spr_angel",      "spr_heart",    "spr_enemy1_die", "spr_enemy2_die", "spr_enemy3_die",
    "spr_enemy4_die", "spr_boss_die"};

TEST(WarPictures, NoBattlefieldDrawsAHuntCreatureAndEachModeDrawsItsTroops) {
  struct Case {
    int mode;
    std::vector<std::string> troops;  // each drawn at least once
  };
  const Case cases[] = {
      {1, {"spr_enemy1_front", "spr_enemy1_front_die"}},
      {2, {"spr_enemy1_front", "spr_enemy1_front_die"}},
      {3, {"spr_comrade_l", "spr_comrade_r"}},
      {4, {"spr_tank_l", "spr_tank_r", "spr_trooper_l"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    const std::set<std::string> drawn = drawnSprites(c.mode, 2400);
    for (const std::string& hunt : kHuntCreatures) EXPECT_EQ(drawn.count(hunt), 0u) << hunt;
    for (const std::string& troop : c.troops) EXPECT_EQ(drawn.count(troop), 1u) << troop;
  }
}

TEST(WarPictures, TheHuntKeepsItsAnimals) {
  const std::set<std::string> drawn = drawnSprites(0, 1500);
  int animals = 0;
  for (const std::string& hunt : kHuntCreatures) animals += static_cast<int>(drawn.count(hunt));
  EXPECT_GE(animals, 3);
  for (const char* war : {"spr_tank_l", "spr_tank_r", "spr_trooper_l", "spr_trooper_r",
                          "spr_comrade_l", "spr_comrade_r", "spr_enemy1_front_die"})
    EXPECT_EQ(drawn.count(war), 0u) << war;
}

}  // namespace
}  // namespace eg
