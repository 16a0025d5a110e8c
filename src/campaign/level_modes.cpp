#include "campaign/level_modes.h"

#include <algorithm>
#include <cmath>

#include "runtime/whole.h"

namespace eg {

CampaignLevelMode* CampaignLevelMode::of(const World& world) {
  const LevelController* lc = LevelController::of(world);
  return lc ? dynamic_cast<CampaignLevelMode*>(lc->levelMode()) : nullptr;
}

void CampaignLevelMode::setUp(LevelController& lc) {
  GameState& s = gameOf(lc.world()).state;
  switch (campaignMode(s)) {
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

void CampaignLevelMode::step(LevelController& lc) {
  World& w = lc.world();
  followPlayer(w);
  GameState& s = gameOf(w).state;
  // A defeat at the goal line is already under way (timer 5, without `ta`).
  if (lc.ta > 0.5 || nearlyEqual(s.die, 1)) return;
  bool lost = false, won = false;
  switch (campaignMode(s)) {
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
  if (lost || won) lc.endLevel(won && !lost);
}

void CampaignLevelMode::tick(LevelController& lc) {
  if (campaignMode(gameOf(lc.world()).state) == kModeDefend && defend_time > kEpsilon)
    defend_time -= 1;
}

void CampaignLevelMode::won(LevelController& lc) {
  GameState& s = gameOf(lc.world()).state;
  switch (campaignMode(s)) {
    case kModeDefend:
      s.def_level += 1;
      break;
    case kModeRescue:
      s.res_level += 1;
      break;
    case kModeDuel:
      s.duel_rank -= 1;
      break;
    default:
      break;
  }
}

std::string CampaignLevelMode::exitRoom(const GameState& /*s*/) const { return "room_levelselect"; }

void CampaignLevelMode::next(LevelController& lc) {
  World& w = lc.world();
  GameState& s = gameOf(w).state;
  s.level += 1;
  // The next mission of the campaign is the next room along the map (the
  // last room serves every mission after it).
  const long long level = roundedInt64(s.level);
  if (campaignMode(s) == kModeMission && level >= 1)
    w.gotoRoom("room_level" + std::to_string(std::min<long long>(level, kCampaignLevels)));
  else
    w.restartRoom();
}

void CampaignLevelMode::followPlayer(World& w) {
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

HudLines CampaignLevelMode::hudLines(const LevelController& lc) const {
  GameState& s = gameOf(lc.world()).state;
  HudLines lines;
  lines.topLeft = "LEVEL " + wholeNumber(s.level);
  lines.topRight = "HP " + wholeNumber(s.hp);
  const double* score = s.groundScore(roundedInt(s.cup));
  lines.belowRight = "SCORE " + wholeNumber(score ? *score : 0);
  switch (campaignMode(s)) {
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
  return lines;
}

void CampaignLevelMode::drawScreen(LevelController& /*lc*/, Canvas& /*canvas*/) {}

}  // namespace eg
