/*
 * Loads the panel's values into the game state, draws three of them on the screen layer, and lets
 * a press on a button trade gold for a raise.
 */
#include "store/panel.h"

#include <cmath>
#include <string>

#include "core/save.h"
#include "runtime/canvas.h"
#include "runtime/whole.h"

namespace eg {

void StorePanel::onCreate() {
  font_ = world().registry().fonts().find("font0");
  readStorePanel(gs(), platform());
}

void StorePanel::onDrawScreen(Canvas& canvas) {
  const GameState& s = gs();
  canvas.setColour({255, 255, 0});
  canvas.setFont(font_);
  canvas.setAlign(HAlign::Left, VAlign::Top);
  const auto whole = [](double v) { return wholeText(v); };
  canvas.text(650, 150, "POWER");
  canvas.text(650, 200, "HEALTH");
  canvas.text(650, 250, "AMMO");
  canvas.text(850, 150, whole(s.gunpower));
  canvas.text(850, 200, whole(s.hp));
  canvas.text(850, 250, whole(s.ammo_max));
}

void PanelButton::onPressOn() {
  GameState& s = gs();
  if (s.gold >= price_ - 1e-9) {
    // item_ points to a GameState member, so this one handler serves each button: the ammo button
    // adds 1 to ammo_max for 2000 gold.
    s.*item_ += change_;
    s.gold -= price_;
  }
  writeStorePanel(s, platform());
}

}  // namespace eg
