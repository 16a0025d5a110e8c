#include "level/hud.h"

#include <algorithm>
#include <cmath>

#include "level/frame_ui.h"
#include "runtime/whole_number.h"

namespace eg {

HudAssets::HudAssets(const Registry& reg)
    : font0(reg.fonts().find("font0")),
      fontGold(reg.fonts().find("font_gold")),
      fontSmall(reg.fonts().find("font_small")),
      reloadBut(reg.sprites().find("spr_reload_but")),
      set(reg.sprites().find("spr_set")),
      phaohoa(reg.sprites().find("spr_phaohoa")),
      reloading(reg.sprites().find("spr_reloading")),
      bullet(reg.sprites().find("spr_bullet")) {}

double bulletRowLeft(int n) {
  if (n < 1 || n > 15) return -1;
  // Up to six bullets start at 910 and grow to the right; from seven on, the last bullet stays at
  // 1060 and the row grows to the left. Both rules give 910 for 6; 7 gives 880 and 15 gives 640.
  return n <= 6 ? 910 : 1060 - 30.0 * (n - 1);
}

namespace {

bool is(double v, double whole) { return nearlyEqual(v, whole); }

double groundScore(const GameState& s, int ground) {
  const double* score = s.groundScore(ground);
  return score ? *score : 0;
}

void hudText(Canvas& c, double x, double y, std::string_view s) { c.text(x, y, s, 80, 900); }

// The middle column ends short of the pause button; a count too long for
// it at the widest glyphs is drawn narrower so that it stays on its plate.
constexpr double kMiddleLeft = 450, kMiddleRight = kPauseButton.left - 8;

// A dark plate behind HUD lines starting at x: wide enough for the longest
// (a bold capital or digit of font_gold is at most about 18 units), so the
// ground's own HUD colour reads against it at 4.5:1 or more whatever lies
// behind, the grey of grounds 2 to 8 over a white sky too.
constexpr Colour kPlate{4, 5, 8};
constexpr double kPlateAlpha = 0.94, kGlyph = 18, kPad = 8;
void plate(Canvas& c, double x, double y, double lines, std::size_t longest) {
  if (longest == 0) return;
  c.rect(x - kPad, y - 4, x + kGlyph * static_cast<double>(longest) + kPad, y + 30 * lines + 2,
         kPlate, kPlateAlpha);
}

// How many strikes of a kind are owned, as a small count by its icon (none
// at 0): the icon itself stays as faint as ever.
void strikeBadge(Canvas& c, int font, double iconRight, double iconTop, double count) {
  const double n = std::round(count);
  if (n < 1) return;
  const Layer layer = c.layer();
  c.setLayer(Layer::Overlay);
  TextLine t;
  t.whole(n);
  const double w = 14 + 12.0 * static_cast<double>(t.view().size());
  const double cx = iconRight - 4, cy = iconTop - 2;
  c.rect(cx - w / 2, cy - 13, cx + w / 2, cy + 13, {20, 24, 32}, 0.9);
  c.rect(cx - w / 2, cy - 13, cx + w / 2, cy - 11, {255, 205, 70}, 0.9);
  c.setFont(font);
  c.setColour({255, 225, 120});
  c.setAlign(HAlign::Centre, VAlign::Middle);
  c.text(cx, cy, t.view());
  c.setAlign(HAlign::Left, VAlign::Top);
  c.setLayer(layer);
}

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
  if (running) {
    TextLine level, timeLeft, require, score;
    std::string_view tl, tm, tr, br;
    if (lines) {
      tl = lines->topLeft, tm = lines->topMiddle, tr = lines->topRight, br = lines->belowRight;
    } else {
      tl = level.append("LEVEL ").whole(s.level).view();
      tm = timeLeft.append("TIME LEFT ").whole(s.timer).view();
      tr = require.append("REQUIRE ").whole(s.require).view();
      br = score.append("SCORE ").whole(groundScore(s, g.ground)).view();
    }
    const std::string_view bm = lines ? std::string_view(lines->belowMiddle) : "";
    const std::size_t middle = std::max(tm.size(), bm.size());
    const double room = (kMiddleRight - kPad - kMiddleLeft) / kGlyph;
    const double narrow =
        static_cast<double>(middle) > room ? room / static_cast<double>(middle) : 1;
    plate(c, 10, 10, 1, tl.size());
    if (narrow < 1)
      c.rect(kMiddleLeft - kPad, 6, kMiddleRight, bm.empty() ? 42 : 72, kPlate, kPlateAlpha);
    else
      plate(c, kMiddleLeft, 10, bm.empty() ? 1 : 2, middle);
    plate(c, 850, 10, 2, std::max(tr.size(), br.size()));
    c.setFont(a.fontGold);
    c.setColour(g.hudColour);
    hudText(c, 10, 10, tl);
    const auto middleText = [&](double y, std::string_view text) {
      if (narrow < 1)
        c.textScaled(kMiddleLeft, y, text, narrow);
      else
        hudText(c, kMiddleLeft, y, text);
    };
    middleText(10, tm);
    hudText(c, 850, 10, tr);
    hudText(c, 850, 40, br);
    if (!bm.empty()) {
      if (lines->belowMiddleColour) c.setColour(*lines->belowMiddleColour);
      middleText(40, bm);
    }
  }
  if (is(s.ammo, 0)) {
    c.rect(722, 546, 968, 588, kPlate, kPlateAlpha);
    c.setFont(a.font0);
    c.setColour(kWhite);
    hudText(c, 730, 550, "OUT OF AMMO");
  }
  if (running) {
    c.sprite(a.reloadBut, 0, 20, 520);
    c.sprite(a.set, 0, 50, 465, 0.4, 0.4, 0, kWhite, 0.4);
    c.sprite(a.phaohoa, 0, 120, 465, 0.4, 0.4, 0, kWhite, 0.4);
    strikeBadge(c, a.fontSmall, 100, 465, s.set);
    strikeBadge(c, a.fontSmall, 170, 465, s.phao);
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
