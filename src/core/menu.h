#pragma once
// Start-up and the main menu.
#include "core/button.h"
#include "core/game.h"

namespace eg {

// Start-up object: prepares the game state from the save file on the first
// entry of the main menu; the back key on the main menu quits.
// It also carries the sound switch of the menu's bottom-right corner (a grab
// area: a tap there reaches nothing else).
class Quit : public GameObject {
 public:
  // Wide enough for its longer label, and clear of the screen's edge.
  static constexpr Box kSoundSwitch{986, 526, 1122, 626};
  // The daily hunt's button, top right: clear of the menu's own buttons and
  // tall enough for a thumb.
  static constexpr Box kDailyButton{816, 16, 1120, 112};
  void onCreate() override;
  void onKeyPress(int code) override;
  void onPress() override;
  void onRelease() override;
  void onDrawScreen(Canvas& canvas) override;

 private:
  void drawDailyButton(Canvas& canvas) const;
  bool switchPressed_ = false, dailyPressed_ = false;
};

// Opens the ground selection screen on a release over it.
class StartButton : public PressableButton {
 public:
  void onReleaseOn() override;
};

// Opens the store the moment it is pressed; keeps its place on the screen.
class StoreButton : public PressableButton {
 public:
  void onCreate() override { onStep(); }
  void onStep() override;
  void onPressOn() override;
};

class RateButton : public PressableButton {
 public:
  void onReleaseOn() override;
};

class MoreGamesButton : public PressableButton {
 public:
  void onReleaseOn() override;
};

// On the store screen: back to ground selection, on a press or the back key.
class BackButton : public PressableButton {
 public:
  void onPressOn() override;
  void onKeyPress(int code) override;
};

}  // namespace eg
