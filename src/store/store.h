#pragma once
// The upgrade store: the four purchase buttons and the short notice shown
// when gold runs short.
#include <string_view>

#include "core/button.h"
#include "core/game.h"

namespace eg {

// What one purchase button sells.
struct Offer {
  double price;
  double GameState::*item;              // the field the purchase changes
  double change;                        // added to the field on a purchase
  bool (*available)(const GameState&);  // false once the item's limit is reached
  std::string_view key;                 // the save-file key of the item
  std::string_view priceLabel;          // drawn beside the button; empty for none
  std::string_view name;                // what it buys, under the button
};

// Buys its offer on a release over it: a click and the saved purchase, or the
// refusal sound (and, when gold is short, the notice) with nothing changed.
class PurchaseButton : public PressableButton {
 public:
  explicit PurchaseButton(const Offer& offer) : offer_(offer) {}
  void onCreate() override;
  void onReleaseOn() override;
  void onDraw(Canvas& canvas) override;

 private:
  double price() const;  // the offer's, unless a balance run tunes it
  const Offer& offer_;
  int font_ = -1, labelFont_ = -1;
};

class AmmoUp : public PurchaseButton {
 public:
  AmmoUp();
};
class ReloadUp : public PurchaseButton {
 public:
  ReloadUp();
};
class BuySet : public PurchaseButton {
 public:
  BuySet();
};
class BuyPhao : public PurchaseButton {
 public:
  BuyPhao();
};

// "Not enough money": stands for 30 frames, then goes.
class NotEnoughMoney : public GameObject {
 public:
  static constexpr int kLife = 30;
  void onCreate() override { arm(0, kLife); }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
};

// Where the notice appears on the store screen.
inline constexpr double kNoticeX = 568, kNoticeY = 595;

}  // namespace eg
