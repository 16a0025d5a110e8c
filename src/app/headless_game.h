#pragma once
// A game on the recording backend, started as a player's start would: the
// start-up object reads the save file and the game stands on the main menu.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/game.h"
#include "runtime/headless/headless_platform.h"

namespace eg {

struct HeadlessGame {
  HeadlessGame(std::string systemName, std::filesystem::path saveDir, std::uint64_t seed)
      : platform(std::move(systemName), std::move(saveDir)), world(gameRegistry(), platform, seed) {
    game.startSeed = seed;
    startGame(world, game);
  }

  HeadlessPlatform platform;
  Game game;
  World world;
};

}  // namespace eg
