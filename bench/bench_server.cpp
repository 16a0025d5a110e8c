// The board server's verification of one run: the built-in player's daily
// run (counters: the run's frames and replay bytes), replayed in the
// server's process and in the forked child the server uses.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/daily.h"
#include "app/save_dir.h"
#include "server/rules.h"

namespace eg {
namespace {

constexpr const char* kDay = "2027-01-03";

const std::string& dailyRun() {
  static const std::string text = [] {
    TempDir dir("eg-bench");
    AppOptions o;
    o.headless = o.autoplay = o.daily = true;
    o.date = kDay;
    o.saveDir = (dir.path() / "save").string();
    o.record = (dir.path() / "run.egr").string();
    std::ostringstream out, err;
    runDailyAutoplay(o, out, err);
    std::ifstream in(o.record);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return text;
}

void counters(benchmark::State& st, std::int64_t frames) {
  st.counters["frames"] = static_cast<double>(frames);
  st.counters["bytes"] = static_cast<double>(dailyRun().size());
}

void BM_ServerVerifyInProcess(benchmark::State& st) {
  const auto cap = dailyFrameCap(*dailyChallenge(kDay));
  std::int64_t frames = 0;
  for (auto _ : st) {
    const DailyVerdict v = verifyDailyReplay(dailyRun(), cap);
    if (!v.result) st.SkipWithError(v.reason.c_str());
    frames = v.result ? v.result->frames : 0;
  }
  counters(st, frames);
}
BENCHMARK(BM_ServerVerifyInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ServerVerifyIsolated(benchmark::State& st) {
  const server::GameRules rules = server::gameRules();
  const auto cap = dailyFrameCap(*dailyChallenge(kDay));
  std::int64_t frames = 0;
  const auto childCpu = [] {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  };
  const double before = childCpu();
  for (auto _ : st) {
    const server::Verification v = server::verifyIsolated(rules, dailyRun(), cap, 10);
    if (!v.run) st.SkipWithError(v.reason.c_str());
    frames = v.run ? v.run->frames : 0;
  }
  counters(st, frames);
  // The child's CPU time, which the benchmark's own clock leaves out.
  st.counters["child_cpu_ms"] = (childCpu() - before) / static_cast<double>(st.iterations());
}
BENCHMARK(BM_ServerVerifyIsolated)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace eg
