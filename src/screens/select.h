#pragma once
// The ground selection screen: its control object, the eight ground buttons,
// the way back to the main menu and the gold counter's object.
#include <string>

#include "core/game.h"
#include "core/widgets.h"

namespace eg {

// A ground button's fixed facts.
struct GroundButtonInfo {
  int ground;              // 1..8
  double threshold;        // total score `diem` needed; 0 = always open
  const char* lockedText;  // shown while locked
  const char* room;        // the field it opens
};

// Ground n (1..8); nullptr outside that range.
const GroundButtonInfo* groundButton(int ground);
// Where a tuned balance run's ground buttons come from, set by the tuning
// while no game runs (nullptr: the game's own table). A source that answers
// nullptr for a ground leaves that ground's button as the game has it.
using GroundButtonSource = const GroundButtonInfo* (*)(int ground);
void setGroundButtonSource(GroundButtonSource source);
// The game's own, whatever a balance run's tuning says.
const GroundButtonInfo* standardGroundButton(int ground);
// Whether ground n is open at total score `diem`.
bool groundUnlocked(const GroundButtonInfo& info, double diem);

class LevelSelectControl : public GameObject {
 public:
  void onCreate() override;
  void onHeld() override;
  void onRelease() override;
  void onTimer(int n) override;
  void onKeyPress(int code) override;
  void onDraw(Canvas& canvas) override;  // the screen's background
  void onDrawScreen(Canvas& canvas) override;

 private:
  int background_ = -1;
};

class CupButton : public GameObject {
 public:
  explicit CupButton(int ground) : info_(*groundButton(ground)) {}
  void onCreate() override;
  void onPressOn() override;
  void onReleaseOn() override;
  void onDraw(Canvas& canvas) override;

 private:
  const GroundButtonInfo& info_;
  int lock_ = -1, font_ = -1;
};

class BackToMenu : public GameObject {
 public:
  void onCreate() override { onStep(); }
  void onStep() override;
  void onReleaseOn() override;
};

class CoinDraw : public GameObject {
 public:
  void onDrawScreen(Canvas& canvas) override;
};

}  // namespace eg
