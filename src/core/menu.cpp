/*
 * Runs the main menu and its buttons. Quit does the start-up work the first time it is created,
 * then handles two controls fixed to the screen, the sound switch and the daily offer: a press
 * arms one and a release on the same box fires it. The other buttons change rooms or open store
 * pages.
 */
#include "core/menu.h"

#include "core/prefs.h"
#include "core/save.h"
#include "core/settings.h"
#include "runtime/canvas.h"
#include "core/links.h"

namespace eg {

inline constexpr int kBackKey = 8;

void Quit::onCreate() {
  Game& g = game();
  world().addGrabArea(kSoundSwitch, *this);
  if (g.daily.offered) world().addGrabArea(kDailyButton, *this);
  if (g.started) return;  // later visits to the menu only show the buttons
  g.started = true;
  g.prefs = loadPrefs(platform());
  platform().adInit(settings::kAdInitUnit);
  // The screen layer is fixed at 1136 x 640 units and drawn straight to the
  // display by every backend; nothing to set up here.
  GameState& s = gs();
  readStartup(s, platform());
  // Set after readStartup, so these values and the level and ad time below hold whatever it put in
  // those fields.
  s.ammo5 = 1500;
  s.ammo8 = 20;
  rnd().reseed(g.startSeed);
  s.level = 1;
  s.ad_time = 0;
}

void Quit::onKeyPress(int code) {
  if (code == kBackKey) world().quit();  // nothing is saved
}

void Quit::onPress() {
  // Remembers where the press began, so sliding onto a control from elsewhere and letting go there
  // does nothing.
  switchPressed_ = kSoundSwitch.contains(world().pointerScreenX(), world().pointerScreenY());
  dailyPressed_ = game().daily.offered &&
                  kDailyButton.contains(world().pointerScreenX(), world().pointerScreenY());
}

void Quit::onRelease() {
  const bool on = kSoundSwitch.contains(world().pointerScreenX(), world().pointerScreenY());
  if (switchPressed_ && on) {
    game().prefs.sound = !game().prefs.sound;
    savePrefs(game().prefs, platform());
    // Played after the flip and through the sound setting, so switching on is heard and switching
    // off is silent.
    sound("sound_click");
  }
  // Cleared wherever the release lands, so a press that slid off cannot fire on a later release.
  switchPressed_ = false;
  if (dailyPressed_ && kDailyButton.contains(world().pointerScreenX(), world().pointerScreenY())) {
    game().daily.tapped = true;
    sound("sound_click");
  }
  dailyPressed_ = false;
}

void Quit::drawDailyButton(Canvas& c) const {
  const Box b = kDailyButton;
  // While held, the plate grows by 4 units on each side; the box that takes the tap stays the
  // same.
  const double g = dailyPressed_ && world().pointerDown() ? 4 : 0;
  c.rect(b.left - g, b.top - g, b.right + g, b.bottom + g, {28, 32, 40}, 0.8);
  c.rect(b.left - g, b.top - g, b.right + g, b.bottom + g, {255, 205, 70}, 1, false);
  c.setAlign(HAlign::Centre, VAlign::Middle);
  c.setFont(world().registry().fonts().find("font0"));
  c.setColour({255, 205, 70});
  c.text((b.left + b.right) / 2, b.top + 32, game().daily.title);
  c.setFont(world().registry().fonts().find("font_small"));
  c.setColour(kWhite);
  c.text((b.left + b.right) / 2, b.bottom - 26, game().daily.detail);
  c.setAlign(HAlign::Left, VAlign::Top);
}

void Quit::onDrawScreen(Canvas& c) {
  const Box b = kSoundSwitch;
  const double g = switchPressed_ && world().pointerDown() ? 4 : 0;
  const bool on = game().prefs.sound;
  c.setLayer(Layer::Overlay);
  // A dark plate, its top edge lit: the whole plate is the switch.
  c.rect(b.left - g, b.top - g, b.right + g, b.bottom + g, {28, 32, 40}, 0.82);
  c.rect(b.left - g, b.top - g, b.right + g, b.top - g + 4,
         on ? Colour{110, 200, 110} : Colour{150, 150, 160});
  // A speaker: a box and a cone, with waves when on or a cross when off.
  const double cx = (b.left + b.right) / 2, cy = b.top + 38;
  c.rect(cx - 26, cy - 8, cx - 14, cy + 8, kWhite);
  // Ten slices one unit wide form the cone, their half height growing from 8 to 18.8.
  for (int i = 0; i < 10; ++i)
    c.rect(cx - 14 + i, cy - 8 - i * 1.2, cx - 13 + i, cy + 8 + i * 1.2, kWhite);
  if (on) {
    c.rect(cx + 2, cy - 6, cx + 6, cy + 6, kWhite);
    c.rect(cx + 10, cy - 12, cx + 14, cy + 12, kWhite);
  } else {
    // Each step adds one piece to both diagonals, which meet at i = 0.
    for (int i = -8; i <= 8; ++i) {
      c.rect(cx + 10 + i, cy + i - 2, cx + 12 + i, cy + i + 2, {255, 110, 90});
      c.rect(cx + 10 + i, cy - i - 2, cx + 12 + i, cy - i + 2, {255, 110, 90});
    }
  }
  c.setFont(world().registry().fonts().find("font_small"));
  c.setColour(kWhite);
  c.setAlign(HAlign::Centre, VAlign::Middle);
  c.text(cx, b.bottom - 20, on ? "SOUND ON" : "SOUND OFF");
  c.setAlign(HAlign::Left, VAlign::Top);
  if (game().daily.offered) drawDailyButton(c);
  c.setLayer(Layer::Screen);
}

void StartButton::onReleaseOn() {
  sound("sound_click");
  world().gotoRoom("room_levelselect");
}

void StoreButton::onStep() {
  x = world().viewX + 96;
  y = world().viewY + 64;
}

void StoreButton::onPressOn() {
  // The override must still call the base, which sets the held flag that the enlarged drawing
  // depends on.
  PressableButton::onPressOn();
  world().gotoRoom("room_store");
}

void RateButton::onReleaseOn() { platform().openUrl(rateUrl(platform().systemName())); }

void MoreGamesButton::onReleaseOn() { platform().openUrl(moreGamesUrl()); }

void BackButton::onPressOn() {
  PressableButton::onPressOn();
  sound("sound_click");
  world().gotoRoom("room_levelselect");
}

void BackButton::onKeyPress(int code) {
  // The back key takes the same path as a press, click included; the button is drawn larger only
  // if the pointer is down too.
  if (code == kBackKey) onPressOn();
}

}  // namespace eg
