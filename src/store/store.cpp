/*
 * Runs the store's purchase buttons from a table of offers, each naming the game state field it
 * changes, its price and the test for its limit. A release checks limit and gold, then either
 * refuses or changes the field, takes the gold and saves. Drawing repeats both tests, so a faded
 * price matches a press that would be refused.
 */
#include "store/store.h"

#include "core/save.h"
#include "level/tuning.h"
#include "runtime/canvas.h"
#include "runtime/geometry.h"

namespace eg {
namespace {

constexpr double kFadedPrice = 0.4;

// Buttons keep a reference to their offer, so the offers live at namespace scope. With a limit of
// 15, a magazine of 14 can still grow, and one of 15 is refused.
const Offer kAmmoUp{
    50,           &GameState::ammo_max,
    +1,           [](const GameState& s) { return s.ammo_max < magazineLimit() - kEpsilon; },
    "ammo_max",   "50 GOLD",
    "MAGAZINE +1"};
// Fewer frames mean a faster reload, so the change is negative and the limit is a lower bound.
const Offer kReloadUp{80,
                      &GameState::reload_speed,
                      -1,
                      [](const GameState& s) { return s.reload_speed > reloadLimit() + kEpsilon; },
                      "reload_speed",
                      "80 GOLD",
                      "FASTER RELOAD"};
// No limit: gold alone decides. The empty label makes onDraw skip the price.
const Offer kBuySet{10, &GameState::set, +1, [](const GameState&) { return true; }, "set",
                    "", "LIGHTNING"};
const Offer kBuyPhao{5,  &GameState::phao, +1, [](const GameState&) { return true; }, "phao",
                     "", "ARTILLERY"};

}  // namespace

AmmoUp::AmmoUp() : PurchaseButton(kAmmoUp) {}
ReloadUp::ReloadUp() : PurchaseButton(kReloadUp) {}
BuySet::BuySet() : PurchaseButton(kBuySet) {}
BuyPhao::BuyPhao() : PurchaseButton(kBuyPhao) {}

void PurchaseButton::onCreate() {
  font_ = world().registry().fonts().find("font_gold");
  labelFont_ = world().registry().fonts().find("font_small");
}

// The labels are fixed text and do not follow a price changed here.
double PurchaseButton::price() const { return storePrice(offer_.key, offer_.price); }

void PurchaseButton::onReleaseOn() {
  GameState& s = gs();
  const bool available = offer_.available(s);
  const bool affordable = s.gold >= price() - kEpsilon;
  if (!available || !affordable) {
    sound("sound_outammo");
    // The notice is about gold only: at the limit more gold would not help.
    if (available) {
      // A notice already showing gets its full life again instead of a second one on top.
      if (Instance* shown = world().first(world().kindId("notenoughmoney")))
        shown->arm(0, NotEnoughMoney::kLife);
      else
        spawn("notenoughmoney", kNoticeX, kNoticeY);
    }
    return;
  }
  sound("sound_click");
  s.*offer_.item += offer_.change;
  s.gold -= price();
  // Saved last, so that the new count and the reduced gold are what it receives.
  writePurchase(s, platform(), offer_.key, s.*offer_.item);
}

void PurchaseButton::onDraw(Canvas& canvas) {
  drawButton(canvas);
  const GameState& s = gs();
  const bool atLimit = !offer_.available(s);
  const bool affordable = s.gold >= price() - kEpsilon;
  // What it buys, under the button, on the overlay.
  const Layer layer = canvas.layer();
  // Layer and colour are put back afterwards, because the price below is drawn with the caller's.
  const Colour colour = canvas.colour();
  canvas.setLayer(Layer::Overlay);
  canvas.setFont(labelFont_);
  canvas.setAlign(HAlign::Centre, VAlign::Middle);
  canvas.setColour({0, 0, 0});
  canvas.textAlpha(x + 2, y + 67, std::string(offer_.name), 0.6);
  canvas.setColour(kWhite);
  canvas.text(x, y + 65, std::string(offer_.name));
  if (atLimit && !offer_.priceLabel.empty()) {
    canvas.setColour({120, 230, 120});
    canvas.setAlign(HAlign::Left, VAlign::Top);
    canvas.text(x + 90, y + 22, "MAX");
  }
  canvas.setLayer(layer);
  canvas.setColour(colour);
  canvas.setAlign(HAlign::Left, VAlign::Top);
  if (offer_.priceLabel.empty()) return;
  // The price keeps whatever text colour is set; one that cannot be paid, or
  // that buys nothing more, is drawn faded.
  canvas.setFont(font_);
  canvas.textAlpha(x + 90, y - 10, std::string(offer_.priceLabel),
                   affordable && !atLimit ? 1 : kFadedPrice);
}

}  // namespace eg
