#include "core/menu.h"

#include "core/save.h"
#include "core/settings.h"
#include "screens/links.h"

namespace eg {

inline constexpr int kBackKey = 8;

void Quit::onCreate() {
  Game& g = game();
  if (g.started) return;  // later visits to the menu only show the buttons
  g.started = true;
  platform().adInit(settings::kAdInitUnit);
  // The screen layer is fixed at 1136 x 640 units and drawn straight to the
  // display by every backend; nothing to set up here.
  GameState& s = gs();
  readStartup(s, platform());
  s.ammo5 = 1500;
  s.ammo8 = 20;
  rnd().reseed(g.startSeed);
  s.level = 1;
  s.ad_time = 0;
}

void Quit::onKeyPress(int code) {
  if (code == kBackKey) world().quit();  // nothing is saved
}

void StartButton::onReleaseOn() {
  sound("sound_click");
  world().gotoRoom("room_levelselect");
}

void StoreButton::onStep() {
  x = world().viewX + 96;
  y = world().viewY + 64;
}

void StoreButton::onPressOn() { world().gotoRoom("room_store"); }

void RateButton::onReleaseOn() { platform().openUrl(rateUrl(platform().systemName())); }

void MoreGamesButton::onReleaseOn() { platform().openUrl(moreGamesUrl()); }

void BackButton::onPressOn() {
  sound("sound_click");
  world().gotoRoom("room_levelselect");
}

void BackButton::onKeyPress(int code) {
  if (code == kBackKey) onPressOn();
}

}  // namespace eg
