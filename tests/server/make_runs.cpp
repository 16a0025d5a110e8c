// Writes daily runs for the board server's tests, each different and cheap
// to verify: a few taps over the field, then the back key, which ends the
// run. With --long, a run that sits idle for longer than the day allows.
//
//   eg_server_runs DATE COUNT DIR [--long]
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/daily.h"
#include "app/replay.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: eg_server_runs DATE COUNT DIR [--long]\n";
    return 2;
  }
  const auto day = eg::dailyChallenge(argv[1]);
  if (!day) {
    std::cerr << "eg_server_runs: not a date: " << argv[1] << '\n';
    return 2;
  }
  const int count = std::atoi(argv[2]);
  const std::filesystem::path dir = argv[3];
  const bool tooLong = argc > 4 && std::string(argv[4]) == "--long";
  constexpr int kBack = 8;
  for (int i = 0; i < count; ++i) {
    eg::ReplayHeader header;
    header.version = eg::gameVersion();
    header.seed = day->seed;
    header.daily = day->date;
    header.save = day->startSave;
    eg::ReplayRecorder rec(header);
    const auto idle = [&](std::int64_t n) {
      for (std::int64_t f = 0; f < n; ++f) rec.add(eg::FrameInput{});
    };
    idle(tooLong ? eg::dailyFrameCap(*day) + 10 : 20 + i % 7);
    // Where the taps land tells the runs apart.
    for (int t = 0; t < 3; ++t) {
      eg::FrameInput down;
      down.pointerDown = down.pressed = true;
      down.x = 40 + (i * 37 + t * 311) % 1050;
      down.y = 120 + (i * 13 + t * 97) % 480;
      rec.add(down);
      eg::FrameInput up = down;
      up.pointerDown = up.pressed = false;
      up.released = true;
      rec.add(up);
      idle(5 + i / 1000);
    }
    eg::FrameInput back;
    back.keysPressed = {kBack};
    rec.add(back);
    eg::FrameInput backUp;
    backUp.keysReleased = {kBack};
    rec.add(backUp);
    idle(5);
    std::string error;
    if (!eg::writeFileAtomically(dir / ("run-" + std::to_string(i) + ".egr"), rec.text(), error)) {
      std::cerr << "eg_server_runs: " << error << '\n';
      return 1;
    }
  }
  return 0;
}
