#pragma once
// The window's own account of its cost, for the figures scripts: with
// $EG_CPU_REPORT naming a file, the process's CPU time (every thread) and
// the wall time are summed apart over the frames of a running level (a
// hunting field after its ready band and before its end) and over the
// whole run, and written to that file as one line when the game closes.
#include <cstdint>
#include <string>

namespace eg {

class World;

// True while a level is being played: a field whose ready band is over and
// whose end has not been triggered.
bool levelRunning(const World& world);

class CpuWatch {
 public:
  CpuWatch();  // reads $EG_CPU_REPORT; without it, does nothing
  ~CpuWatch();
  CpuWatch(const CpuWatch&) = delete;
  CpuWatch& operator=(const CpuWatch&) = delete;

  bool on() const { return !path_.empty(); }
  // Once a loop turn: the time since the last call is counted to the state
  // the game was in during it.
  void turn(bool running);

 private:
  std::string path_;
  std::int64_t lastCpu_ = 0, lastWall_ = 0, startCpu_ = 0, startWall_ = 0;
  std::int64_t runCpu_ = 0, runWall_ = 0;
  // The drawing thread's own share (the rest is the picture workers and audio).
  std::int64_t lastOwnCpu_ = 0, runOwnCpu_ = 0;
  bool running_ = false;
};

}  // namespace eg
