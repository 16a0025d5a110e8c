// The heaviest campaign frame: mission 22 on its strip, with its 200
// obstacles, the waves coming down and all eight gun posts past their first
// burst. The level is run from its 1800th frame to its 3800th again and again
// (the restarts are not timed), so every timed frame is one of a live march.
#include <benchmark/benchmark.h>

#include "app/save_dir.h"
#include "core/game.h"
#include "runtime/headless/headless_platform.h"

namespace eg {
namespace {

constexpr int kWarmUp = 1800, kWindow = 2000;

void startMission22(World& world, HeadlessPlatform& platform, GameState& s) {
  s.mode = 1;
  s.level = 22;
  world.startRoom("room_level22");
  for (int i = 0; i < kWarmUp; ++i) {
    world.frame(FrameInput{});
    platform.clear();
  }
}

void BM_CampaignMission22(benchmark::State& state) {
  TempDir dir("eg-bench");
  HeadlessPlatform platform("desktop", dir.path());
  Game game;
  World world(gameRegistry(), platform, 2024);
  startGame(world, game);
  GameState& s = game.state;
  startMission22(world, platform, s);
  int inWindow = 0;
  double instances = 0, samples = 0;
  for (auto _ : state) {
    world.frame(FrameInput{});
    platform.clear();
    if (++inWindow % 100 == 0) {
      instances += static_cast<double>(world.live().size());
      samples += 1;
    }
    if (inWindow == kWindow) {
      state.PauseTiming();
      startMission22(world, platform, s);
      inWindow = 0;
      state.ResumeTiming();
    }
  }
  state.counters["instances"] = samples > 0 ? instances / samples : 0;
  state.counters["bullets"] = world.count(world.kindId("dan_enemy"));
}
BENCHMARK(BM_CampaignMission22)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace eg
