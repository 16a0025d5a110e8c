/*
 * Draws what the store's upgrades have reached. Magazine and reload appear as a row of pips, the
 * two strikes as a price and an owned count. The values are read from the game state at each
 * drawing, so a purchase shows without any notification.
 */
#include "store/stock.h"

#include <cmath>

#include "runtime/canvas.h"
#include "runtime/whole.h"

namespace eg {

int pipCount(double value, int lo, int hi, int offset, int sign) {
  const long long v = roundedInt64(value);
  // Fractions and values outside lo..hi give no pips. Reload speed runs backwards: 15 gives 20 -
  // 15 = 5 pips, and 5 gives 15.
  if (std::abs(value - static_cast<double>(v)) > 1e-6 || v < lo || v > hi) return 0;
  return offset + sign * static_cast<int>(v);
}

// The zero is put before any count, so 7 reads "07" and 12 reads "012".
std::string stockCountText(double count) { return "0" + wholeText(count); }

void StockDisplay::onCreate() {
  const Registry& reg = world().registry();
  pip_ = reg.sprites().find("spr_dem");
  priceFont_ = reg.fonts().find("font_gold");
  countFont_ = reg.fonts().find("font0");
}

void StockDisplay::drawPips(Canvas& canvas, int n) const {
  // Each pip shows the sub-image the display itself is showing.
  const int sub = flooredInt(imageIndex);
  for (int i = 0; i < n; ++i) canvas.sprite(pip_, sub, x + 100 + 30 * i, y);
}

void StockDisplay::drawPriceAndCount(Canvas& canvas, const char* price, double count,
                                     double cost) const {
  canvas.setAlign(HAlign::Left, VAlign::Top);
  canvas.setFont(priceFont_);
  // A price the gold cannot pay is drawn faded.
  canvas.textAlpha(x, y + 124, price, gs().gold >= cost - 1e-9 ? 1 : 0.4);
  canvas.setFont(countFont_);
  canvas.text(x + 160, y + 25, stockCountText(count));
}

void AmmoShow::onDraw(Canvas& canvas) {
  drawSelf(canvas);
  drawPips(canvas, pipCount(gs().ammo_max, 6, 15, 0, +1));
}

void ReloadShow::onDraw(Canvas& canvas) {
  drawSelf(canvas);
  drawPips(canvas, pipCount(gs().reload_speed, 5, 15, 20, -1));
}

void SetShow::onDraw(Canvas& canvas) {
  drawSelf(canvas);
  // The price text and the cost used for fading are separate arguments, so change them together.
  drawPriceAndCount(canvas, "10 GOLD", gs().set, 10);
}

void PhaohoaShow::onDraw(Canvas& canvas) {
  drawSelf(canvas);
  drawPriceAndCount(canvas, "5 GOLD", gs().phao, 5);
}

}  // namespace eg
