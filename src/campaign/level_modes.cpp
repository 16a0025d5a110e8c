#include "campaign/level_modes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "campaign/modes.h"
#include "runtime/whole.h"

namespace eg {

namespace {

constexpr Colour kPanel{28, 32, 40}, kGold{255, 205, 70};
constexpr Colour kFriend{90, 220, 120}, kWound{255, 70, 60};
constexpr int kMarkLife = 45;  // frames a home or lost mark stays

// A count as the display shows it: never below 0 (the state keeps its value).
std::string shownCount(double v) { return wholeNumber(std::max(0.0, v)); }

bool marches(int mode) { return mode == kModeMission || mode == kModeRescue; }

}  // namespace

CampaignLevelMode* CampaignLevelMode::of(const World& world) {
  const LevelController* lc = LevelController::of(world);
  return lc ? dynamic_cast<CampaignLevelMode*>(lc->levelMode()) : nullptr;
}

void CampaignLevelMode::setUp(LevelController& lc) {
  World& w = lc.world();
  GameState& s = gameOf(w).state;
  mode_ = campaignMode(s);
  const double level = battleLevel(s);
  level_ = level;
  switch (mode_) {
    case kModeMission:
      s.enemy_require = missionKillGoal(level);
      break;
    case kModeDefend:
      defend_time = kDefendSeconds;
      out = kDefendLives;
      break;
    case kModeRescue:
      // The march still ends in a defeat at the goal line: only a rescue
      // completed before it stops the player there.
      s.enemy_require = missionKillGoal(level);
      s.rescue_require = rescueGoal(level);
      break;
    case kModeDuel:
      s.boss_hp = duelBossHp(s.duel_rank);
      break;
    default:
      break;
  }
  home = lost = 0;
  killsAtStart_ = s.kill;
  hpAtStart_ = s.hp;
  bossAtStart_ = s.boss_hp;
  // On a phone the march's faster pace needs a control of its own; the
  // other battlefields must not keep it from a march played before (the
  // duel's player still answers the up key).
  if (marches(mode_))
    w.addKeyArea(kUpControl, kKeyUp);
  else
    w.removeKeyArea(kUpControl, kKeyUp);
}

void CampaignLevelMode::comradeHome(double x, double y, std::int64_t frame) {
  home += 1;
  marks_.push_back({x, y, frame, true});
}

void CampaignLevelMode::comradeLost(double x, double y, std::int64_t frame) {
  lost += 1;
  marks_.push_back({x, y, frame, false});
}

void CampaignLevelMode::step(LevelController& lc) {
  World& w = lc.world();
  followPlayer(w);
  GameState& s = gameOf(w).state;
  hints_.update(w, gameOf(w), mode_, home);
  // A defeat at the goal line is already under way (timer 5, without `ta`).
  if (lc.ta > 0.5 || nearlyEqual(s.die, 1)) return;
  bool lost_ = false, won = false;
  switch (campaignMode(s)) {
    case kModeMission:
      won = s.enemy_require <= kEpsilon;
      // Every wave sent and gone with kills still to make: the mission can
      // no longer be won (a moment's grace for falls still paying out).
      spentFrames_ = wavesSpent(w) ? spentFrames_ + 1 : 0;
      lost_ = !won && spentFrames_ > 30;
      break;
    case kModeDefend:
      lost_ = out <= kEpsilon;
      won = nearlyEqual(defend_time, 0) && out >= -kEpsilon;
      break;
    case kModeRescue:
      won = nearlyEqual(s.rescue_require, 0);
      lost_ = !won && hopeless_;
      break;
    case kModeDuel:
      lost_ = s.timer <= kEpsilon;  // the boss outlasted the level's clock
      won = s.boss_hp <= kEpsilon;
      break;
    default:
      return;
  }
  // A lost level is the campaign's defeat: the goal line does not start
  // another.
  if (lost_) s.die = 1;
  if (lost_ || won) lc.endLevel(won && !lost_);
}

void CampaignLevelMode::tick(LevelController& lc) {
  if (campaignMode(gameOf(lc.world()).state) == kModeDefend && defend_time > kEpsilon)
    defend_time -= 1;
}

void CampaignLevelMode::won(LevelController& lc) {
  GameState& s = gameOf(lc.world()).state;
  switch (campaignMode(s)) {
    case kModeMission:
      saveMission(lc.world().platform(), std::floor(s.level + kEpsilon) + 1);
      break;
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

std::string CampaignLevelMode::exitRoom(const GameState& s) const {
  const int mode = campaignMode(s);
  if (mode == kModeMission) return "room_map";
  const char* briefing = briefingRoom(mode);
  return briefing ? briefing : "room_levelselect";
}

void CampaignLevelMode::next(LevelController& lc) {
  World& w = lc.world();
  GameState& s = gameOf(w).state;
  if (campaignMode(s) != kModeMission) {
    // The win has already moved the mode's own counter on: the same room
    // now holds that mode's next level.
    w.restartRoom();
    return;
  }
  s.level += 1;
  // The next mission of the campaign is the next room along the map (the
  // last room serves every mission after it).
  const long long level = roundedInt64(s.level);
  if (level >= 1)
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
  // The level being played, also on its result once the win has moved the
  // mode's counter on.
  lines.topLeft = "LEVEL " + wholeNumber(level_);
  lines.topRight = "HP " + shownCount(s.hp);
  const double* score = s.groundScore(roundedInt(s.cup));
  lines.belowRight = "SCORE " + wholeNumber(score ? *score : 0);
  switch (campaignMode(s)) {
    case kModeMission:
      lines.readyText = "READY? Clear the way: " + shownCount(s.enemy_require) + " to go!";
      lines.topMiddle = "KILLS LEFT " + shownCount(s.enemy_require);
      break;
    case kModeDefend:
      lines.readyText = "READY? Hold the base for 30 seconds!";
      lines.topMiddle = "HOLD " + shownCount(defend_time);
      lines.belowMiddle = "LIVES " + shownCount(out);
      break;
    case kModeRescue:
      lines.readyText =
          "READY? Stop on a comrade's row to pick him up: " + shownCount(s.rescue_require) +
          " to go!";
      lines.topMiddle = "COMRADES LEFT " + shownCount(s.rescue_require);
      // The comrades lost, under the count still to bring home.
      lines.belowMiddle = "LOST " + shownCount(lost);
      lines.belowMiddleColour = kWound;
      break;
    default:
      lines.readyText = "READY? Defeat the boss!";
      lines.topMiddle = "BOSS " + shownCount(s.boss_hp);
      lines.belowMiddle = "TIME " + shownCount(s.timer);
      break;
  }
  return lines;
}

void CampaignLevelMode::drawMarks(const World& w, Canvas& c) {
  const Registry& reg = w.registry();
  const int small = reg.fonts().find("font_small");
  const std::int64_t now = w.frameCount();
  c.setLayer(Layer::Overlay);
  c.setFont(small);
  c.setAlign(HAlign::Centre, VAlign::Middle);
  if (mode_ == kModeRescue) {
    // Every comrade carries a green ring and its tag, so that it is not
    // taken for an enemy.
    for (const char* kind : {"enemy4_l", "enemy4_r"})
      w.each(w.kindId(kind), [&](Instance& i) {
        const Box b = i.bbox();
        const double l = b.left - w.viewX, t = b.top - w.viewY, r = b.right - w.viewX,
                     bt = b.bottom - w.viewY;
        c.rect(l - 4, t - 4, r + 4, bt + 4, kFriend, 1, false);
        c.setColour(kFriend);
        c.text((l + r) / 2, t - 16, "COMRADE");
      });
  }
  std::erase_if(marks_, [&](const Mark& m) { return now - m.frame > kMarkLife || m.frame > now; });
  for (const Mark& m : marks_) {
    const double age = static_cast<double>(now - m.frame);
    const double fade = 1 - age / kMarkLife;
    const double sx = std::clamp(m.x - w.viewX, 40.0, kScreenWidth - 40);
    const double sy = std::clamp(m.y - w.viewY, 120.0, kScreenHeight - 90);
    if (m.home) {
      c.setColour(kFriend);
      c.textAlpha(sx, sy - 30 - age, "+1 HOME", fade);
    } else {
      // A red cross where the comrade fell or was left behind.
      c.setColour(kWound);
      c.textAlpha(sx, sy, "X", fade);
      c.textAlpha(sx, sy - 30, "COMRADE LOST", fade);
    }
  }
  c.setLayer(Layer::Screen);
}

void CampaignLevelMode::drawSummary(const LevelController& lc, Canvas& c) const {
  const World& w = lc.world();
  const GameState& s = gameOf(w).state;
  const LevelSummary& sum = lc.summary();
  const Registry& reg = w.registry();
  c.setLayer(Layer::Overlay);
  drawSummaryPanel(c);
  const int small = reg.fonts().find("font_small");
  double y = 100;
  const auto line = [&](const std::string& left, const std::string& right) {
    drawSummaryLine(c, small, y, left, right);
    y += 24;
  };
  line("KILLS", wholeNumber(s.kill - killsAtStart_));
  switch (mode_) {
    case kModeRescue:
      line("COMRADES HOME / LOST", wholeNumber(home) + " / " + wholeNumber(lost));
      break;
    case kModeDefend:
      line("LIVES LEFT", shownCount(out));
      break;
    case kModeDuel:
      line("BOSS HEALTH TAKEN",
           wholeNumber(std::max(0.0, bossAtStart_ - std::max(0.0, s.boss_hp))));
      break;
    default:
      line("KILLS STILL NEEDED", shownCount(s.enemy_require));
      break;
  }
  line("HEALTH LOST", wholeNumber(std::max(0.0, hpAtStart_ - s.hp)));
  line("GOLD EARNED", "+" + wholeNumber(s.gold - sum.goldAtStart));
  const double* score = s.groundScore(roundedInt(s.cup));
  line("SCORE", "+" + wholeNumber((score ? *score : 0) - sum.scoreAtStart));
  // Stars by what was left to spare: health on a march or a duel, lives in
  // a defence.
  int stars = 0;
  if (!sum.defeat) {
    const double share = mode_ == kModeDefend
                             ? out / kDefendLives
                             : std::clamp(s.hp / std::max(1.0, hpAtStart_), 0.0, 1.0);
    stars = share >= 0.7 ? 3 : share >= 0.35 ? 2 : 1;
  }
  c.setFont(reg.fonts().find("font0"));
  c.setAlign(HAlign::Centre, VAlign::Middle);
  for (int i = 0; i < 3; ++i) {
    c.setColour(i < stars ? kGold : Colour{80, 84, 94});
    c.text(532 + 36.0 * i, 248, "\u2605");
  }
  c.setLayer(Layer::Screen);
  c.setAlign(HAlign::Left, VAlign::Top);
}

void CampaignLevelMode::drawScreen(LevelController& lc, Canvas& c) {
  const World& w = lc.world();
  drawMarks(w, c);
  if (marches(mode_) && !lc.summary().shown) {
    // The up control: held, the march goes at its faster pace.
    c.setLayer(Layer::Overlay);
    const Box& b = kUpControl;
    c.rect(b.left, b.top, b.right, b.bottom, kPanel, 0.55);
    c.rect(b.left, b.top, b.right, b.bottom, kGold, 1, false);
    c.setFont(w.registry().fonts().find("font_small"));
    c.setColour(kWhite);
    c.setAlign(HAlign::Centre, VAlign::Middle);
    c.text((b.left + b.right) / 2, (b.top + b.bottom) / 2 - 14, "\u25B2");
    c.text((b.left + b.right) / 2, (b.top + b.bottom) / 2 + 18, "HOLD: RUN");
    c.setLayer(Layer::Screen);
  }
  if (lc.summary().shown)
    drawSummary(lc, c);
  else if (!lc.paused())
    hints_.draw(c, w, gameOf(w), mode_);
  c.setAlign(HAlign::Left, VAlign::Top);
}

}  // namespace eg
