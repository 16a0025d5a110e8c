// The war-game modes of the level controller: each mode's set-up at the
// level's creation, its end tests, the view that follows the marching player
// and the HUD lines of the mode's goal.
#include <algorithm>
#include <cmath>

#include "campaign/battlefield.h"
#include "level/controller.h"
#include "runtime/whole.h"
#include "screens/select.h"

namespace eg {

int LevelController::mode() const { return campaign_ ? campaignMode(gs()) : 0; }

void LevelController::setUpMode() {
  GameState& s = gs();
  switch (mode()) {
    case kModeMission:
      s.enemy_require = s.level * 5 + 20;
      break;
    case kModeDefend:
      defend_time = 30;
      out = 10;
      break;
    case kModeRescue:
      // The march still ends in a defeat at the goal line: only a rescue
      // completed before it stops the player there.
      s.enemy_require = s.level * 5 + 20;
      s.rescue_require = s.level * 2 + 10;
      break;
    case kModeDuel:
      s.boss_hp = (10000 - s.duel_rank) * 500 + 1000;
      break;
    default:
      break;
  }
}

void LevelController::modeEndTests() {
  GameState& s = gs();
  // A defeat at the goal line is already under way (timer 5, without `ta`).
  if (ta > 0.5 || nearlyEqual(s.die, 1)) return;
  bool lost = false, won = false;
  switch (mode()) {
    case kModeMission:
      won = s.enemy_require <= kEpsilon;
      break;
    case kModeDefend:
      lost = out <= kEpsilon;
      won = nearlyEqual(defend_time, 0) && out >= -kEpsilon;
      break;
    case kModeRescue:
      won = nearlyEqual(s.rescue_require, 0);
      break;
    case kModeDuel:
      lost = s.timer <= kEpsilon;  // the boss outlasted the level's clock
      won = s.boss_hp <= kEpsilon;
      break;
    default:
      return;
  }
  if (lost) {
    arm(kTimerDefeat, 10);
    ta = 1;
  } else if (won) {
    arm(kTimerCompletion, 10);
    ta = 1;
  }
}

void LevelController::followPlayer() {
  World& w = world();
  if (const Instance* p = w.first(w.kindId("player"))) {
    // The player stands in the lower part of the view.
    const double maxY = std::max(0.0, w.room().height - World::kViewHeight);
    w.viewY = std::clamp(p->y - 500, 0.0, maxY);
  }
  // The battlefield pictures repeat every 640 rows: keep the picture on that
  // grid around the view, with whatever scrolling the up key gave it.
  constexpr double kTile = 640;
  const double off = std::fmod(w.viewY - w.background.y, kTile);
  w.background.y = w.viewY - (off < 0 ? off + kTile : off);
  w.background.x = w.viewX;
}

void LevelController::campaignHud(Canvas& canvas) {
  const GameState& s = gs();
  HudLines lines;
  lines.topLeft = "LEVEL " + wholeNumber(s.level);
  lines.topRight = "HP " + wholeNumber(s.hp);
  const double* score = gs().groundScore(roundedInt(s.cup));
  lines.belowRight = "SCORE " + wholeNumber(score ? *score : 0);
  switch (mode()) {
    case kModeMission:
      lines.readyText = "READY? Clear the way: " + wholeNumber(s.enemy_require) + " to go!";
      lines.topMiddle = "KILLS LEFT " + wholeNumber(s.enemy_require);
      break;
    case kModeDefend:
      lines.readyText = "READY? Hold the base for 30 seconds!";
      lines.topMiddle = "HOLD " + wholeNumber(defend_time) + "  LIVES " + wholeNumber(out);
      break;
    case kModeRescue:
      lines.readyText = "READY? Bring " + wholeNumber(s.rescue_require) + " comrades home!";
      lines.topMiddle = "COMRADES LEFT " + wholeNumber(s.rescue_require);
      break;
    default:
      lines.readyText = "READY? Defeat the boss!";
      lines.topMiddle = "BOSS " + wholeNumber(s.boss_hp) + "  TIME " + wholeNumber(s.timer);
      break;
  }
  drawHud(canvas, *hud_, s, ground(), &lines);
}

}  // namespace eg
