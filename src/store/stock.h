#pragma once
// What the player owns, drawn beside the store buttons from the game state
// every frame, so a purchase shows in the next frame.
#include <string>

#include "core/game.h"

namespace eg {

// A row of pips for a value held within [lo, hi]: none outside it.
int pipCount(double value, int lo, int hi, int offset, int sign);
// An owned count as the store shows it: "0" then the whole number.
std::string stockCountText(double count);

class StockDisplay : public GameObject {
 public:
  void onCreate() override;

 protected:
  void drawPips(Canvas& canvas, int n) const;
  // The price fades when the gold cannot pay `cost`.
  void drawPriceAndCount(Canvas& canvas, const char* price, double count, double cost) const;

 private:
  int pip_ = -1, priceFont_ = -1, countFont_ = -1;
};

// Magazine size: one pip a round, for magazines of 6 to 15.
class AmmoShow : public StockDisplay {
 public:
  void onDraw(Canvas& canvas) override;
};

// Reload speed: 20 - reload_speed pips, for reloads of 5 to 15 frames.
class ReloadShow : public StockDisplay {
 public:
  void onDraw(Canvas& canvas) override;
};

// Lightning strikes owned, with their price.
class SetShow : public StockDisplay {
 public:
  void onDraw(Canvas& canvas) override;
};

// Artillery strikes owned, with their price.
class PhaohoaShow : public StockDisplay {
 public:
  void onDraw(Canvas& canvas) override;
};

}  // namespace eg
