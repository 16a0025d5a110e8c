#pragma once
// The level controller of a hunting field: clock, referee, key handlers and
// the HUD. One class; each ground's kind (`control`, `c2` ... `c8`) runs it
// over that ground's row of the grounds table.
#include <memory>
#include <optional>
#include <string>

#include "core/game.h"
#include "level/frame_ui.h"
#include "level/grounds.h"
#include "level/hud.h"
#include "level/level_mode.h"

namespace eg {

// Key codes the controller answers.
inline constexpr int kKeyBack = 8, kKeyReload = 16, kKeyLightning = 98, kKeyArtillery = 97;

// Timers of the controller.
enum ControllerTimer : int {
  kTimerCompletion = 1,
  kTimerCombo = 2,
  kTimerDefeat = 5,
  kTimerCompletionResult = 8,
  kTimerDefeatResult = 9,
  kTimerReload = 10,
  kTimerClock = 11,
  kTimerStart = 7,
};

class LevelController : public GameObject {
 public:
  // A controller given a mode plays its level as the war-game mode the game
  // state holds (mission, defend, rescue, duel) and keeps that mode; without
  // one it is a hunt.
  explicit LevelController(int ground, std::unique_ptr<LevelMode> mode = nullptr)
      : ground_(*groundInfo(ground)), mode_(std::move(mode)) {}
  void onCreate() override;
  void onStep() override;
  void onTimer(int n) override;
  void onKeyPress(int code) override;
  void onPress() override;
  void onRelease() override;
  void onDrawScreen(Canvas& canvas) override;
  void fields(FieldVisitor& v) override {
    v.field("ta", ta);
    if (mode_) mode_->fields(v);
  }

  const GroundInfo& ground() const { return ground_; }
  LevelMode* levelMode() const { return mode_.get(); }
  // Ends the level once: the completion or the defeat sequence, 10 frames on.
  void endLevel(bool won);
  // Where leaving the level leads: ground selection for a hunt, the mode's
  // own screen for a war-game level.
  std::string exitRoom() const;
  // The result's next-level button.
  void nextLevel();
  // The controller of the level being played, if any.
  static LevelController* of(const World& world);

  // The summary of the level so far, for the result screen.
  const LevelSummary& summary() const { return summary_; }
  const HudAssets& hudAssets() const { return *hud_; }
  bool paused() const { return pause_.open(); }

  double ta = 0;  // 1 once the level's end has been triggered

 private:
  void startLevel();
  void showResult(const char* banner, int resultTimer);
  void showButtons(const char* playButton, bool defeat);
  int mode() const;  // the war-game mode played, 0 for a hunt

  const GroundInfo& ground_;
  std::unique_ptr<LevelMode> mode_;
  std::optional<HudAssets> hud_;
  // The frame around the level (drawing and menus; no rule reads them).
  PauseMenu pause_;
  Hints hints_;
  LevelSummary summary_;
};

// Stands in the field shared by grounds 1 and 5..8 and, at the room's start,
// creates the controller of the ground being played (`cup`), then goes.
class FieldControl : public GameObject {
 public:
  void onCreate() override;
};

}  // namespace eg
