// Replays: writing and reading one of a few minutes of play, and how large an
// hour of play grows (counter bytes_per_hour). The player is the built-in
// average player, who drags and taps far more than a person does.
#include <benchmark/benchmark.h>

#include <string>

#include "app/bot.h"
#include "app/headless_game.h"
#include "app/replay.h"
#include "app/save_dir.h"

namespace eg {
namespace {

constexpr int kFramesPerMinute = 30 * 60;

// Records `frames` frames of the built-in player, levels after levels.
ReplayRecorder record(int frames) {
  TempDir dir("eg-bench");
  HeadlessGame g("desktop", dir.path(), 77);
  BotOptions o = botOptionsFor(*skillProfile("average"));
  o.levels = 1 << 30;
  o.seed = 77;
  Bot bot(g.world, o);
  ReplayRecorder rec({std::string(gameVersion()), "desktop", 77, std::nullopt});
  for (int i = 0; i < frames && !bot.done(); ++i) {
    const FrameInput in = bot.next();
    rec.add(in);
    g.world.frame(in);
  }
  return rec;
}

void BM_ReplayWriteFiveMinutes(benchmark::State& state) {
  const ReplayRecorder rec = record(5 * kFramesPerMinute);
  for (auto _ : state) benchmark::DoNotOptimize(rec.text());
  state.counters["bytes"] = static_cast<double>(rec.text().size());
}
BENCHMARK(BM_ReplayWriteFiveMinutes)->Unit(benchmark::kMillisecond);

void BM_ReplayReadFiveMinutes(benchmark::State& state) {
  const std::string text = record(5 * kFramesPerMinute).text();
  Replay r;
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(parseReplay(text, r, error));
  state.counters["frames"] = static_cast<double>(r.frames.size());
}
BENCHMARK(BM_ReplayReadFiveMinutes)->Unit(benchmark::kMillisecond);

// The flight recorder's cost per frame, and the size of an hour.
void BM_FlightRecorderHour(benchmark::State& state) {
  double bytes = 0;
  for (auto _ : state) bytes = static_cast<double>(record(60 * kFramesPerMinute).text().size());
  state.counters["bytes_per_hour"] = bytes;
}
BENCHMARK(BM_FlightRecorderHour)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace eg
