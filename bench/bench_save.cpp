// Reading a large save file (every level start and purchase opens it), and
// what a level end's save costs its frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/save_dir.h"
#include "core/save.h"
#include "runtime/headless/headless_platform.h"
#include "runtime/ini.h"
#include "runtime/save_writer.h"

namespace {

void BM_ParseLargeSave(benchmark::State& state) {
  std::string text = "[save1]\n";
  for (int i = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++i)
    text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  for (auto _ : state) {
    const eg::IniFile ini = eg::IniFile::parse(text);
    benchmark::DoNotOptimize(ini.number("save1", "gold"));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargeSave)->Arg(1 << 14)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

// What a level end's save costs the frame that ends the level: written at once
// (the headless harness, the browser) or handed to the window's background
// writer; on a quiet disk, and on one kept busy by another writer flushing
// 4 MB at a time (as a phone's disk is while other programs work). Only the
// game's call is timed; the writer is let finish between level ends, as it is
// in play (levels end a minute apart).
void BM_LevelEndSave(benchmark::State& state) {
  const bool background = state.range(0) != 0, busyDisk = state.range(1) != 0;
  eg::TempDir dir("eg-bench-save");
  eg::HeadlessPlatform platform("desktop", dir.path());
  std::optional<eg::BackgroundSaveStore> store;
  if (background) platform.setSaveStore(&store.emplace());
  eg::GameState s;
  eg::readStartup(s, platform);
  std::atomic<bool> stop{false};
  std::thread hog;
  if (busyDisk)
    hog = std::thread([&] {
      const std::string block(4 << 20, 'x');
      const std::string name = (dir.path() / "busy").string();
      while (!stop) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return;
        const bool wrote = ::write(fd, block.data(), block.size()) > 0;
        ::fsync(fd);
        ::close(fd);
        if (!wrote) return;
      }
    });
  std::vector<double> times;
  for (auto _ : state) {
    s.gold += 1;
    const auto start = std::chrono::steady_clock::now();
    eg::writeLevelEnd(s, platform);
    const auto end = std::chrono::steady_clock::now();
    const double secs = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(secs);
    times.push_back(secs);
    if (store) store->flush();
  }
  stop = true;
  if (hog.joinable()) hog.join();
  platform.setSaveStore(nullptr);
  std::sort(times.begin(), times.end());
  if (!times.empty()) state.counters["worst_ms"] = times.back() * 1000;
  state.SetLabel(std::string(background ? "background writer" : "written at once") +
                 (busyDisk ? ", busy disk" : ""));
}
BENCHMARK(BM_LevelEndSave)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMicrosecond);

// What a level start's read of the save costs its frame.
void BM_LevelStartRead(benchmark::State& state) {
  eg::TempDir dir("eg-bench-save");
  eg::HeadlessPlatform platform("desktop", dir.path());
  eg::GameState s;
  eg::readStartup(s, platform);
  eg::writeLevelEnd(s, platform);
  for (auto _ : state) {
    eg::readLevelCreation(s, platform);
    benchmark::DoNotOptimize(s.gold);
  }
}
BENCHMARK(BM_LevelStartRead)->Unit(benchmark::kMicrosecond);
