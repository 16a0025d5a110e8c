#pragma once
// Start-up and the main menu.
#include "core/game.h"

namespace eg {

// Start-up object: prepares the game state from the save file on the first
// entry of the main menu; the back key on the main menu quits.
class Quit : public GameObject {
 public:
  void onCreate() override;
  void onKeyPress(int code) override;
};

// Opens the ground selection screen on a release over it.
class StartButton : public GameObject {
 public:
  void onReleaseOn() override;
};

// Opens the store the moment it is pressed; keeps its place on the screen.
class StoreButton : public GameObject {
 public:
  void onCreate() override { onStep(); }
  void onStep() override;
  void onPressOn() override;
};

class RateButton : public GameObject {
 public:
  void onReleaseOn() override;
};

class MoreGamesButton : public GameObject {
 public:
  void onReleaseOn() override;
};

// On the store screen: back to ground selection, on a press or the back key.
class BackButton : public GameObject {
 public:
  void onPressOn() override;
  void onKeyPress(int code) override;
};

}  // namespace eg
