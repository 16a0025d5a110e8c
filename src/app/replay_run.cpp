// Headless playback of a replay.
#include <iostream>

#include "app/app.h"
#include "app/daily.h"
#include "app/harness.h"
#include "app/headless_game.h"
#include "app/level_watch.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "app/state_hash.h"

namespace eg {

int runReplay(const AppOptions& options) {
  Replay replay;
  std::string error;
  if (!loadReplay(options.replay, replay, error)) {
    std::cerr << "eightgrounds: " << error << '\n';
    return 2;
  }
  // A daily run starts from its day's canonical start and nothing else.
  const std::string dailyProblem = dailyStartProblem(replay);
  if (!dailyProblem.empty()) {
    std::cerr << "eightgrounds: " << options.replay << ": " << dailyProblem << '\n';
    return 2;
  }
  // The replay's own save file, in a directory of its own: a replay never
  // touches the player's save.
  TempDir temp;
  if (temp.path().empty() || !writeSaveFile(temp.path(), replay.header.save)) {
    std::cerr << "eightgrounds: cannot set up a save directory for the replay\n";
    return 2;
  }
  HeadlessGame g(replay.header.platform, temp.path(), replay.header.seed);
  if (replay.header.daily) enterDaily(g.world, *dailyChallenge(*replay.header.daily));
  LevelWatch watch;
  for (const FrameInput& in : replay.frames) {
    if (g.world.quitRequested()) break;
    g.platform.clear();
    g.world.frame(in);
    if (options.perLevel)
      if (auto r = watch.after(g.world)) std::cout << levelJson(*r) << '\n';
  }
  if (!options.perLevel) {
    Harness harness(g.world, g.platform, std::cout, std::cerr);
    std::cout << harness.dump({}) << '\n';
  }
  if (options.hash) std::cout << "{\"hash\":\"" << stateHashText(g.world) << "\"}\n";
  std::cout.flush();
  return 0;
}

}  // namespace eg
