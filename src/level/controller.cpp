/*
 * Runs one level from creation to its result, mostly as a chain of timers. The start timer opens
 * play, the clock timer re-arms itself to count down, an end test arms defeat or completion, which
 * shows a banner, and a last timer shows the buttons and saves. The flag `ta` marks that an end is
 * chosen, so the end tests here act once. When mode_ reports an active mode, it takes over the
 * step, the exit room and the next level; otherwise the hunt's own rules apply.
 */
#include "level/controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/save.h"
#include "runtime/whole.h"
#include "screens/adverts.h"

namespace eg {

void LevelController::onCreate() {
  hud_.emplace(world().registry());
  GameState& s = gs();
  World& w = world();

  if (!mode_) {  // a battlefield keeps its room's own background
    const std::string field = "spr_field" + std::to_string(irandom(1, 4));
    w.background.sprite = w.registry().sprites().find(field);
  }
  w.background.x = w.viewX;
  w.background.y = w.viewY;

  // Must come before the summary's start values, which are taken from the kills and gold loaded
  // here.
  readLevelCreation(s, platform());
  pause_.attach(*this);
  summary_.killsAtStart = s.kill;
  summary_.goldAtStart = s.gold;
  // groundScore can give null; the summary then keeps its initial score.
  if (const double* score = s.groundScore(ground_.ground)) summary_.scoreAtStart = *score;
  summary_.clock = static_cast<int>(ground_.clock);
  s.die = 0;
  s.ammo = s.ammo_max;
  platform().adInterstitialLoad();
  platform().adBannerRemove();
  if (!mode_) s.mode = 0;
  s.ready_go = 0;
  s.timer = ground_.clock;
  // At level 3, with a draw of 20 and no extra, this is 30 + 20 = 50.
  s.require = s.level * 10 + static_cast<double>(irandom(10, 30)) + ground_.requireExtra;
  s.reloading = 0;
  s.combo = 0;
  arm(kTimerCombo, 60);
  s.ammo = s.ammo_max;
  s.ammo5 = 9000;
  s.ammo8 = 2000;
  ta = 0;
  // These two replace stored values for the length of the level, so they must follow
  // readLevelCreation, which has just loaded gunpower.
  s.gun = 1;
  s.gunpower = 10;
  arm(kTimerStart, 70);
  // Runs last, so a mode's set-up can override anything set above.
  if (mode() != 0) mode_->setUp(*this);
}

// Gives 0 both without a mode object and with an inactive one. A non-zero result therefore proves
// that mode_ is not null, which the other methods rely on before using it.
int LevelController::mode() const { return mode_ ? mode_->active(gs()) : 0; }

// The first call decides: once `ta` is set, a later win or defeat is ignored.
void LevelController::endLevel(bool won) {
  if (ta > 0.5) return;
  arm(won ? kTimerCompletion : kTimerDefeat, 10);
  ta = 1;
}

std::string LevelController::exitRoom() const {
  return mode() != 0 ? mode_->exitRoom(gs()) : std::string("room_levelselect");
}

void LevelController::nextLevel() {
  if (mode() != 0) {
    mode_->next(*this);
    return;
  }
  // The raised level survives the restart because readLevelCreation does not read "level" back
  // from the file.
  gs().level += 1;
  world().restartRoom();
}

// Returns the first controller in the live list, or null when the room has none.
LevelController* LevelController::of(const World& world) {
  for (Instance* i : world.live())
    if (auto* lc = dynamic_cast<LevelController*>(i)) return lc;
  return nullptr;
}

void LevelController::startLevel() {
  // A battlefield's enemies come from its own spawners.
  for (std::string_view kind : mode_ ? std::vector<std::string_view>{} : ground_.spawners) {
    const auto sx = static_cast<double>(irandom(100, 1000));
    const auto sy = static_cast<double>(irandom(50, 450));
    spawn(kind, sx, sy);  // a spawner that is not registered is simply absent
  }
  gs().ready_go = 1;
  World& w = world();
  hints_.start(w, gs());
  w.addKeyArea({20, 520, 20 + 329, 520 + 93}, kKeyReload);
  w.addKeyArea({50, 465, 50 + 50, 465 + 50}, kKeyLightning);
  w.addKeyArea({120, 465, 120 + 50, 465 + 50}, kKeyArtillery);
  // The clock is first armed here, so the level's time stands still during the 70-frame wait
  // before the start.
  arm(kTimerClock, 30);
}

void LevelController::onStep() {
  if (mode() != 0) {
    mode_->step(*this);
    return;
  }
  GameState& s = gs();
  hints_.update(world(), s, game());
  // Tested before the goal: if time runs out in the same step as the last required kill, `ta` is
  // already set below and the level is a defeat.
  if (s.timer <= kEpsilon && ta < 0.5) {
    arm(kTimerDefeat, 10);
    ta = 1;
    summary_.takeEnd(s);
  }
  if (s.require <= kEpsilon && ta < 0.5) {
    arm(kTimerCompletion, 10);
    ta = 1;
    summary_.takeEnd(s);
  }
}

void LevelController::showResult(const char* banner, int resultTimer) {
  World& w = world();
  // Spawn positions are room coordinates; adding the view's corner puts them at fixed places on
  // the screen even when the view has scrolled.
  spawn("full", w.viewX, w.viewY);
  spawn(banner, w.viewX + 568, w.viewY + 320);
  arm(resultTimer, 50);
}

void LevelController::showButtons(const char* playButton, bool defeat) {
  World& w = world();
  // Both branches use the same two places; only the order of creation differs.
  if (defeat) {
    spawn("backtomap", w.viewX + 968, w.viewY + 450);
    spawn(playButton, w.viewX + 568, w.viewY + 450);
  } else {
    spawn(playButton, w.viewX + 568, w.viewY + 450);
    spawn("backtomap", w.viewX + 968, w.viewY + 450);
  }
  summary_.shown = true;
  summary_.defeat = defeat;
  summary_.takeTakings(gs(), ground_.ground);
  // Between levels the player can go shopping.
  spawn("storebut", w.viewX + 992, w.viewY + 576);
  if (!defeat && mode() != 0) mode_->won(*this);  // the mode's progress moves on
  levelEndAdvert(gs(), platform(), defeat, ground_.ground);
  // Saved after the mode's won(), so that the progress it makes is stored too.
  writeLevelEnd(gs(), platform());
}

void LevelController::onTimer(int n) {
  GameState& s = gs();
  switch (n) {
    case kTimerStart:
      startLevel();
      break;
    case kTimerClock:
      // The count stops once an end is chosen, though the timer itself keeps re-arming.
      if (s.timer > kEpsilon && ta < 0.5) s.timer -= 1;
      if (mode() != 0 && ta < 0.5) mode_->tick(*this);
      arm(kTimerClock, 30);
      break;
    case kTimerCombo:
      s.combo = 0;
      arm(kTimerCombo, 60);
      break;
    case kTimerReload:
      s.ammo = s.ammo_max;
      s.reloading = 0;
      break;
    case kTimerDefeat:
      showResult("gameover", kTimerDefeatResult);
      break;
    case kTimerCompletion:
      showResult("levelcom", kTimerCompletionResult);
      break;
    case kTimerDefeatResult:
      showButtons("restartbut", true);
      break;
    case kTimerCompletionResult:
      showButtons("nextlevelbut", false);
      break;
    default:
      break;
  }
}

void LevelController::onPress() {
  pause_.press(world().pointerScreenX(), world().pointerScreenY());
}

void LevelController::onRelease() {
  pause_.release(*this, game(), world().pointerScreenX(), world().pointerScreenY());
}

void LevelController::onKeyPress(int code) {
  if (pause_.open()) {  // the card takes the keys; back shuts it
    if (code == kKeyBack) pause_.back(*this);
    return;
  }
  GameState& s = gs();
  World& w = world();
  switch (code) {
    case kKeyLightning:
      // A strike is spent only when it could be started.
      if (s.set >= 1 - kEpsilon && spawn("set_control", x, y)) s.set -= 1;
      break;
    case kKeyArtillery:
      if (s.phao >= 1 - kEpsilon) {
        bool started = false;
        for (int i = 0; i < 2; ++i) {
          double px, py;
          randomViewPoint(px, py);
          // spawn stands on the left of || so that the second one still runs after the first
          // succeeded; the other way round it would be skipped. One success of the two is enough
          // to spend the strike.
          started = spawn("phao_control", px, py) != nullptr || started;
        }
        if (started) s.phao -= 1;
      }
      break;
    case kKeyReload:
      sound("sound_reload");
      s.reloading = 1;
      // A reload always ends, even with a reload speed below one frame.
      arm(kTimerReload, std::max(1, roundedInt(s.reload_speed)));
      break;
    case kKeyBack:
      w.gotoRoom(exitRoom());  // nothing is saved
      break;
    default:
      break;
  }
}

void LevelController::onDrawScreen(Canvas& canvas) {
  const Registry& reg = world().registry();
  drawBoltMarks(canvas, reg, world(), game());
  drawBlastMarks(canvas, reg, world(), game());
  // Both stay empty in a plain hunt; a mode fills them in for the kill popups drawn further down.
  std::optional<Box> hint, control;
  if (mode() != 0) {
    const HudLines lines = mode_->hudLines(*this);
    drawHud(canvas, *hud_, gs(), ground_, &lines);
    mode_->drawScreen(*this, canvas);
    hint = mode_->hintBand(*this);
    control = mode_->controlBox(*this);
  } else {
    drawHud(canvas, *hud_, gs(), ground_);
    // The hunt's own frame: its goal, first-time hints and result summary.
    drawReadyGoal(canvas, reg, gs(), static_cast<int>(ground_.clock));
    if (!summary_.shown && !pause_.open()) hints_.draw(canvas, reg, game(), gs());
    summary_.draw(canvas, reg);
  }
  drawKillPopups(canvas, reg, world(), game(), mode() != 0, hint, control);
  // Drawn last, so the pause card lies over everything else here.
  pause_.draw(canvas, reg, game());
}

void FieldControl::onCreate() {
  const int cup = roundedInt(gs().cup);
  // Cups 5 to 8 pick their own ground and anything else falls back to ground 1: cup 6 gives ground
  // 6, cup 3 gives ground 1. That ground's controller is spawned in this object's place, and this
  // object then removes itself.
  const GroundInfo* g = cup >= 5 && cup <= 8 ? groundInfo(cup) : groundInfo(1);
  spawn(g->controller, x, y);
  destroy();
}

}  // namespace eg
