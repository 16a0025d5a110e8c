#include "level/hud.h"

#include <cmath>

#include "runtime/whole_number.h"

namespace eg {

HudAssets::HudAssets(const Registry& reg)
    : font0(reg.fonts().find("font0")),
      fontGold(reg.fonts().find("font_gold")),
      reloadBut(reg.sprites().find("spr_reload_but")),
      set(reg.sprites().find("spr_set")),
      phaohoa(reg.sprites().find("spr_phaohoa")),
      reloading(reg.sprites().find("spr_reloading")),
      bullet(reg.sprites().find("spr_bullet")) {}

double bulletRowLeft(int n) {
  if (n < 1 || n > 15) return -1;
  return n <= 6 ? 910 : 1060 - 30.0 * (n - 1);
}

namespace {

bool is(double v, double whole) { return nearlyEqual(v, whole); }

double groundScore(const GameState& s, int ground) {
  const double* score = s.groundScore(ground);
  return score ? *score : 0;
}

void hudText(Canvas& c, double x, double y, std::string_view s) { c.text(x, y, s, 80, 900); }

}  // namespace

void drawHud(Canvas& c, const HudAssets& a, const GameState& s, const GroundInfo& g,
             const HudLines* lines) {
  c.setAlign(HAlign::Left, VAlign::Top);
  const bool running = is(s.ready_go, 1);
  if (is(s.ready_go, 0)) {
    c.rect(0, 250, 1136, 448, kWhite);
    c.setFont(a.font0);
    c.setColour(kDarkGreen);
    hudText(c, 100, 300, lines ? std::string_view(lines->readyText) : g.readyText);
  }
  if (running && lines) {
    c.setFont(a.fontGold);
    c.setColour(g.hudColour);
    hudText(c, 10, 10, lines->topLeft);
    hudText(c, 450, 10, lines->topMiddle);
    hudText(c, 850, 10, lines->topRight);
    hudText(c, 850, 40, lines->belowRight);
  } else if (running) {
    c.setFont(a.fontGold);
    c.setColour(g.hudColour);
    hudText(c, 10, 10, TextLine("LEVEL ").whole(s.level));
    hudText(c, 450, 10, TextLine("TIME LEFT ").whole(s.timer));
    hudText(c, 850, 10, TextLine("REQUIRE ").whole(s.require));
    hudText(c, 850, 40, TextLine("SCORE ").whole(groundScore(s, g.ground)));
  }
  if (is(s.ammo, 0)) {
    c.setFont(a.font0);
    c.setColour(kWhite);
    hudText(c, 730, 550, "OUT OF AMMO");
  }
  if (running) {
    c.sprite(a.reloadBut, 0, 20, 520);
    c.sprite(a.set, 0, 50, 465, 0.4, 0.4, 0, kWhite, 0.4);
    c.sprite(a.phaohoa, 0, 120, 465, 0.4, 0.4, 0, kWhite, 0.4);
  }
  if (is(s.reloading, 1)) {
    c.sprite(a.reloadBut, 0, 20, 520, 1, 1, 0, kGrey, 1);
    c.sprite(a.reloading, 0, 400, 580);
  } else {
    c.sprite(a.reloadBut, 0, 20, 520);
  }
  const double n = std::round(s.ammo);
  if (is(s.ammo, n) && n >= 1 && n <= 15) {
    const int count = static_cast<int>(n);
    const double left = bulletRowLeft(count);
    for (int i = 0; i < count; ++i) c.sprite(a.bullet, 0, left + 30.0 * i, 500);
  }
}

}  // namespace eg
