#pragma once
// The store panel: shot power, health and magazine at high prices, kept under
// its own save-file keys ("ammo" for the magazine). Every press on one of its
// buttons rewrites all seven of its keys, bought or not.
#include "core/game.h"

namespace eg {

// Loads its seven keys on creation and shows the three values it sells.
class StorePanel : public GameObject {
 public:
  void onCreate() override;
  void onDrawScreen(Canvas& canvas) override;

 private:
  int font_ = -1;
};

class PanelButton : public GameObject {
 public:
  PanelButton(double price, double GameState::*item, double change)
      : price_(price), item_(item), change_(change) {}
  void onPressOn() override;

 private:
  double price_;
  double GameState::*item_;
  double change_;
};

class PowerUpButton : public PanelButton {
 public:
  PowerUpButton() : PanelButton(10000, &GameState::gunpower, 10) {}
};
class HealthUpButton : public PanelButton {
 public:
  HealthUpButton() : PanelButton(20000, &GameState::hp, 10) {}
};
class AmmoButton : public PanelButton {
 public:
  AmmoButton() : PanelButton(2000, &GameState::ammo_max, 1) {}
};

}  // namespace eg
