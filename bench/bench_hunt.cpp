// A whole hunt as the player meets it: ground 8 at level 10, the built-in
// player holding the fast-fire weapon on the creatures in sight, with every
// kind of the game (controller, spawners, creatures, props, shots, blasts,
// kills, coins, HUD) running through the full frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "app/bot.h"
#include "app/save_dir.h"
#include "core/game.h"
#include "runtime/headless/headless_platform.h"

namespace eg {
namespace {

void keepWeaponFive(GameState& s) {
  s.gun = 5;
  s.ammo5 = 9000;
  s.level = 10;  // stays level 10 across the level ends the player goes through
}

void BM_HuntGround8Level10(benchmark::State& state) {
  TempDir dir("eg-bench");
  HeadlessPlatform platform("desktop", dir.path());
  Game game;
  World world(gameRegistry(), platform, 2024);
  startGame(world, game);
  GameState& s = game.state;
  s.diem_cup[0] = 7000000;  // ground 8 open
  s.level = 10;
  BotOptions options;
  options.ground = 8;
  options.levels = 1 << 30;
  options.holdFire = true;
  Bot bot(world, options);
  // Through the menus and the ready phase, into the running level.
  for (int i = 0; i < 2000 && !(world.room().name == "room_level1" && s.ready_go == 1); ++i) {
    bot.play();
    platform.clear();
  }
  for (int i = 0; i < 300; ++i) {
    keepWeaponFive(s);
    bot.play();
    platform.clear();
  }
  std::int64_t shots = 0;
  // Allocations inside the runtime's frame (not the player's), over the
  // steady frames: the level running before and after, in the same field.
  std::uint64_t steadyAllocs = 0, steadyFrames = 0;
  const KindId control = world.kindId("fieldcontrol");
  const auto running = [&] {
    const Instance* c = world.first(control);
    return std::pair{c ? c->id() : 0, s.ready_go == 1 && s.timer > 0 && s.require > 0};
  };
  for (auto _ : state) {
    keepWeaponFive(s);
    const FrameInput input = bot.next();
    const auto was = running();
    const std::uint64_t before = bench::allocations();
    bench::traceAllocations(was.second);
    world.frame(input);
    bench::traceAllocations(false);
    if (was.second && running() == was) {
      steadyAllocs += bench::allocations() - before;
      ++steadyFrames;
    }
    shots += static_cast<std::int64_t>(platform.sounds.size());
    platform.clear();
  }
  state.counters["allocs/steady frame"] =
      static_cast<double>(steadyAllocs) /
      static_cast<double>(std::max<std::uint64_t>(steadyFrames, 1));
  state.counters["steady frames"] = static_cast<double>(steadyFrames);
  state.counters["instances"] = static_cast<double>(world.live().size());
  state.counters["creatures"] = static_cast<double>(world.count(world.kindId("enemygroup")));
  state.counters["kills"] = s.kill;
  state.counters["sounds/frame"] =
      benchmark::Counter(static_cast<double>(shots), benchmark::Counter::kAvgIterations);
  if (world.room().name != "room_level1") state.SkipWithError("the player left the field");
}
BENCHMARK(BM_HuntGround8Level10)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace eg
