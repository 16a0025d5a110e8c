#pragma once
// The level controller of a hunting field: clock, referee, key handlers and
// the HUD. One class; each ground's kind (`control`, `c2` ... `c8`) runs it
// over that ground's row of the grounds table.
#include <optional>

#include "core/game.h"
#include "level/frame_ui.h"
#include "level/grounds.h"
#include "level/hud.h"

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
  // A campaign controller plays its level as the mode the game state holds
  // (mission, defend, rescue, duel) and keeps that mode.
  explicit LevelController(int ground, bool campaign = false)
      : ground_(*groundInfo(ground)), campaign_(campaign) {}
  void onCreate() override;
  void onStep() override;
  void onTimer(int n) override;
  void onKeyPress(int code) override;
  void onPress() override;
  void onRelease() override;
  void onDrawScreen(Canvas& canvas) override;
  void fields(FieldVisitor& v) override {
    v.field("ta", ta);
    if (!campaign_) return;
    v.field("defend_time", defend_time);
    v.field("out", out);
  }
  // A wave creature got past the defenders' line (defend mode).
  void enemyThrough() { out -= 1; }

  const GroundInfo& ground() const { return ground_; }
  double ta = 0;  // 1 once the level's end has been triggered
  // Defend mode: seconds still to hold, and enemies that may still get through.
  double defend_time = 0, out = 0;

 private:
  void startLevel();
  void showResult(const char* banner, int resultTimer);
  void showButtons(const char* playButton, bool defeat);
  int mode() const;  // the war-game mode played, 0 for a hunt
  void setUpMode();
  void modeEndTests();
  void followPlayer();
  void campaignHud(Canvas& canvas);

  const GroundInfo& ground_;
  bool campaign_ = false;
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
