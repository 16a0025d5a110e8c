#pragma once
// The march's first-time hints: the move/stop pair, the up control, cover
// behind a metal box and, in a rescue, the comrades. One shows at a time,
// each until the player has done it once; what was learnt is kept in the
// settings beside the hunt's own hints. They draw on the overlay and touch
// no rule.
#include "core/game.h"
#include "runtime/canvas.h"

namespace eg {

class MarchHints {
 public:
  // Watches what the player did this frame; saves the settings when a hint
  // was learnt. `home` is how many comrades the rescue has brought home.
  void update(World& world, Game& game, int mode, double home);
  // The hint to show now, or nullptr.
  const char* current(const World& world, const Game& game, int mode) const;
  void draw(Canvas& canvas, const World& world, const Game& game, int mode) const;

 private:
  bool stood_ = false;  // the pair has stood the march since the level began
};

}  // namespace eg
