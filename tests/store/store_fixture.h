#pragma once
// A game started on a save directory of its own, driven by harness scripts.
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/harness.h"
#include "core/save.h"
#include "support/temp_dir.h"

namespace eg::test {

class GameRun {
 public:
  explicit GameRun(const std::map<std::string, double>& save = {}, std::string system = "desktop")
      : platform(std::move(system), dir.path()) {
    if (!save.empty()) {
      IniFile ini;
      for (const auto& [k, v] : save) ini.setNumber(kSaveSection, k, v);
      ini.save(savePath(platform));
    }
    game.startSeed = 7;
    startGame(world, game);
  }

  // Runs a script; fails the test on a bad script or a failed expect.
  void run(const std::string& script) {
    std::ostringstream err;
    Harness h(world, platform, out, err);
    EXPECT_EQ(h.run(script), 0) << err.str();
  }

  // Section "save1" as it is on disk now.
  std::map<std::string, double> save() const {
    std::map<std::string, double> m;
    const IniFile ini = IniFile::load(savePath(platform));
    for (const auto& [k, v] : ini.entries(kSaveSection)) m[k] = ini.number(kSaveSection, k, -1);
    return m;
  }

  // The last line `dump` printed, parsed.
  nlohmann::json lastDump() const {
    const std::string all = out.str();
    const auto end = all.find_last_not_of('\n');
    const auto start = all.rfind('\n', end);
    return nlohmann::json::parse(all.substr(start == std::string::npos ? 0 : start + 1));
  }

  GameState& state() { return game.state; }
  int count(std::string_view kind) const { return world.count(kind); }

  TempDir dir;
  HeadlessPlatform platform;
  Game game;
  World world{gameRegistry(), platform, 7};
  std::ostringstream out;
};

}  // namespace eg::test
