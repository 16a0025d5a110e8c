/*
 * Reads the process, thread and wall clocks once a turn and adds the differences up as whole
 * nanoseconds, which become seconds only when the destructor prints them. The turn that opens a
 * span sets running_, and the next one closes the span and books it. Without a report path the
 * constructor, turn() and the destructor all return early.
 */
#include "app/cpu_watch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/level_watch.h"
#include "core/game.h"
#include "level/controller.h"
#include "runtime/world.h"

namespace eg {

namespace {

std::int64_t nanos(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

bool levelRunning(const World& world) {
  if (!isFieldRoom(world)) return false;
  const LevelController* lc = LevelController::of(world);
  return lc && std::lround(gameOf(world).state.ready_go) == 1 && lc->ta < 0.5;
}

CpuWatch::CpuWatch() {
  if (const char* p = std::getenv("EG_CPU_REPORT"); p && *p) path_ = p;
  if (!on()) return;
  // lastOwnCpu_ needs no start here: running_ is false at the first turn(), which sets it before
  // any difference is used.
  startCpu_ = lastCpu_ = nanos(CLOCK_PROCESS_CPUTIME_ID);
  startWall_ = lastWall_ = nanos(CLOCK_MONOTONIC);
}

void CpuWatch::turn(bool running) {
  if (!on()) return;
  const std::int64_t cpu = nanos(CLOCK_PROCESS_CPUTIME_ID), wall = nanos(CLOCK_MONOTONIC);
  const std::int64_t own = nanos(CLOCK_THREAD_CPUTIME_ID);
  // The span since the last turn was spent in the state seen then.
  if (running_) {
    runCpu_ += cpu - lastCpu_;
    runWall_ += wall - lastWall_;
    runOwnCpu_ += own - lastOwnCpu_;
  }
  lastCpu_ = cpu;
  lastWall_ = wall;
  lastOwnCpu_ = own;
  running_ = running;
}

CpuWatch::~CpuWatch() {
  if (!on()) return;
  // Closes the span still open, which also moves lastCpu_ and lastWall_ to now for the totals
  // below.
  turn(false);
  std::FILE* f = std::fopen(path_.c_str(), "w");
  if (!f) return;
  std::fprintf(f,
               "running_cpu_s=%.4f running_wall_s=%.4f total_cpu_s=%.4f total_wall_s=%.4f "
               "running_main_cpu_s=%.4f\n",
               static_cast<double>(runCpu_) / 1e9, static_cast<double>(runWall_) / 1e9,
               static_cast<double>(lastCpu_ - startCpu_) / 1e9,
               static_cast<double>(lastWall_ - startWall_) / 1e9,
               static_cast<double>(runOwnCpu_) / 1e9);
  std::fclose(f);
}

}  // namespace eg
