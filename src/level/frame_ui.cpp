#include "level/frame_ui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/controller.h"
#include "screens/select.h"

namespace eg {

namespace {

constexpr Colour kPanel{28, 32, 40}, kGold{255, 205, 70}, kMuted{170, 175, 185};

void panel(Canvas& c, Box b, double alpha = 0.85) {
  c.rect(b.left, b.top, b.right, b.bottom, kPanel, alpha);
  c.rect(b.left, b.top, b.right, b.bottom, kGold, 1, false);
}

void label(Canvas& c, int font, double x, double y, std::string_view s, Colour colour,
           double alpha = 1) {
  c.setFont(font);
  c.setColour(colour);
  c.setAlign(HAlign::Centre, VAlign::Middle);
  c.textAlpha(x, y, s, alpha);
}

constexpr double kCardLeft = 388, kCardRight = 748;

}  // namespace

// ---------------------------------------------------------------- pause

Box PauseMenu::itemBox(Item item) {
  if (item == kButton) return kPauseButton;
  const double top = 200 + 64.0 * (item - kResume);
  return {kCardLeft + 30, top, kCardRight - 30, top + 52};
}

PauseMenu::Item PauseMenu::itemAt(double sx, double sy) const {
  if (!open_) return kPauseButton.contains(sx, sy) ? kButton : kNone;
  for (int i = kResume; i < kItems; ++i)
    if (itemBox(static_cast<Item>(i)).contains(sx, sy)) return static_cast<Item>(i);
  return kNone;
}

void PauseMenu::attach(Instance& owner) const { owner.world().addGrabArea(kPauseButton, owner); }

void PauseMenu::shut(Instance& owner) {
  open_ = false;
  owner.world().thaw();
}

void PauseMenu::release(Instance& owner, Game& game, double sx, double sy) {
  const Item item = itemAt(sx, sy);
  const Item pressed = pressed_;
  pressed_ = kNone;
  if (item == kNone || item != pressed) return;
  World& w = owner.world();
  switch (item) {
    case kButton:
      open_ = true;
      w.freeze(owner);
      break;
    case kResume:
      shut(owner);
      break;
    case kRestart:
      shut(owner);
      w.restartRoom();
      break;
    case kMap:
      shut(owner);
      // As the back key: nothing is saved.
      if (const auto* lc = dynamic_cast<const LevelController*>(&owner))
        w.gotoRoom(lc->exitRoom());
      else
        w.gotoRoom("room_levelselect");
      break;
    case kSound:
      game.prefs.sound = !game.prefs.sound;
      savePrefs(game.prefs, w.platform());
      break;
    case kFlash:
      game.prefs.reduceFlashing = !game.prefs.reduceFlashing;
      savePrefs(game.prefs, w.platform());
      break;
    default:
      break;
  }
}

bool PauseMenu::back(Instance& owner) {
  if (!open_) return false;
  shut(owner);
  return true;
}

void PauseMenu::draw(Canvas& c, const Registry& reg, const Game& game) const {
  const int big = reg.fonts().find("font0"), small = reg.fonts().find("font_small");
  c.setLayer(Layer::Overlay);
  // The button: two bars on a dark disc-like square.
  const Box b = kPauseButton;
  const bool down = !open_ && pressed_ == kButton;
  const double g = down ? 3 : 0;  // grows a little while pressed
  c.rect(b.left - g, b.top - g, b.right + g, b.bottom + g, kPanel, 0.7);
  c.rect(b.left - g, b.top - g, b.right + g, b.bottom + g, kWhite, 0.9, false);
  c.rect(b.left + 15, b.top + 12, b.left + 23, b.bottom - 12, kWhite);
  c.rect(b.right - 23, b.top + 12, b.right - 15, b.bottom - 12, kWhite);
  if (open_) {
    c.rect(0, 0, kScreenWidth, kScreenHeight, {0, 0, 0}, 0.55);
    panel(c, {kCardLeft, 120, kCardRight, 530}, 0.95);
    label(c, big, kScreenWidth / 2, 160, "PAUSED", kGold);
    const char* names[] = {"RESUME", "RESTART LEVEL", "BACK TO MAP",
                           game.prefs.sound ? "SOUND: ON" : "SOUND: OFF",
                           game.prefs.reduceFlashing ? "FLASHES: FEWER" : "FLASHES: ON"};
    for (int i = kResume; i < kItems; ++i) {
      const Box ib = itemBox(static_cast<Item>(i));
      const double grow = pressed_ == i ? 4 : 0;
      c.rect(ib.left - grow, ib.top - grow, ib.right + grow, ib.bottom + grow,
             i == kResume ? Colour{70, 160, 70} : Colour{60, 70, 90});
      label(c, small, (ib.left + ib.right) / 2, (ib.top + ib.bottom) / 2, names[i - kResume],
            kWhite);
    }
  }
  c.setLayer(Layer::Screen);
  c.setAlign(HAlign::Left, VAlign::Top);
}

// ---------------------------------------------------------------- hints

void Hints::start(const World& world, const GameState& s) {
  viewX_ = world.viewX;
  viewY_ = world.viewY;
  ammo_ = s.ammo;
}

void Hints::update(World& world, const GameState& s, Game& game) {
  Prefs& p = game.prefs;
  if (p.allLearnt()) return;
  const Prefs before = p;
  if (std::fabs(world.viewX - viewX_) > 40 || std::fabs(world.viewY - viewY_) > 40)
    p.learntLook = true;
  if (s.ammo < ammo_) p.learntShoot = true;
  if (s.reloading > 0.5) p.learntReload = true;
  ammo_ = s.ammo;
  if (!(p == before)) savePrefs(p, world.platform());
}

const char* Hints::current(const Game& game, const GameState& s) const {
  const Prefs& p = game.prefs;
  if (std::lround(s.ready_go) != 1) return nullptr;
  if (!p.learntLook) return "DRAG TO LOOK AROUND";
  if (!p.learntShoot) return "TAP AN ANIMAL TO SHOOT";
  if (!p.learntReload) return "TAP THE BULLETS OR PRESS SHIFT TO RELOAD";
  return nullptr;
}

void Hints::draw(Canvas& c, const Registry& reg, const Game& game, const GameState& s) const {
  const char* hint = current(game, s);
  if (!hint) return;
  c.setLayer(Layer::Overlay);
  const double w = 14.0 * static_cast<double>(std::string_view(hint).size()) + 60;
  panel(c, {568 - w / 2, 92, 568 + w / 2, 140}, 0.75);
  label(c, reg.fonts().find("font_small"), 568, 116, hint, kWhite);
  c.setLayer(Layer::Screen);
  c.setAlign(HAlign::Left, VAlign::Top);
}

// ---------------------------------------------------------------- summary

int LevelSummary::stars(bool defeat, double timeLeft, int clock) {
  if (defeat || clock <= 0) return 0;
  const double share = timeLeft / clock;
  return share >= 0.5 ? 3 : share >= 0.25 ? 2 : 1;
}

void LevelSummary::draw(Canvas& c, const Registry& reg, const GameState& s, int ground) const {
  if (!shown) return;
  const int small = reg.fonts().find("font_small"), gold = reg.fonts().find("font_gold"),
            big = reg.fonts().find("font0");
  c.setLayer(Layer::Overlay);
  // Between the display's top lines and the banner: it covers none of the
  // result's own objects.
  panel(c, {318, 78, 818, 238}, 0.8);
  const double* score = s.groundScore(ground);
  const double total = score ? *score : 0;
  const auto line = [&](double y, const std::string& left, const std::string& right) {
    c.setFont(small);
    c.setColour(kMuted);
    c.setAlign(HAlign::Left, VAlign::Middle);
    c.text(348, y, left);
    c.setColour(kWhite);
    c.setAlign(HAlign::Right, VAlign::Middle);
    c.text(788, y, right);
  };
  line(100, "KILLS", wholeNumber(s.kill - killsAtStart));
  line(126, "GOLD EARNED", "+" + wholeNumber(s.gold - goldAtStart));
  line(152, "LEVEL SCORE", "+" + wholeNumber(total - scoreAtStart));
  line(178, "GROUND SCORE", wholeNumber(total));
  if (defeat) {
    const double more = std::max(0.0, std::ceil(s.require - 1e-9));
    label(c, gold, 568, 214, "TIME UP: " + wholeNumber(more) + " more needed", {255, 120, 100});
  } else {
    const int n = stars(false, s.timer, clock);
    for (int i = 0; i < 3; ++i)
      label(c, big, 532 + 36.0 * i, 212, "\u2605", i < n ? kGold : Colour{80, 84, 94});
  }
  c.setLayer(Layer::Screen);
  c.setAlign(HAlign::Left, VAlign::Top);
}

// ---------------------------------------------------------------- kills

void drawKillPopups(Canvas& c, const Registry& reg, const World& world, Game& game) {
  constexpr int kLife = 30;  // one second
  std::erase_if(game.popups, [&](const Game::KillPopup& p) {
    return world.frameCount() - p.frame >= kLife || p.frame > world.frameCount();
  });
  if (game.popups.empty()) return;
  const int font = reg.fonts().find("font_small");
  c.setLayer(Layer::Overlay);
  for (const Game::KillPopup& p : game.popups) {
    const double age = static_cast<double>(world.frameCount() - p.frame);
    const double t = age / kLife;
    const double sx = p.x - world.viewX, sy = p.y - world.viewY - 30 - 40 * t;
    label(c, font, sx + 2, sy + 2, p.text, {0, 0, 0}, 0.6 * (1 - t));
    label(c, font, sx, sy, p.text, kGold, 1 - t);
  }
  c.setLayer(Layer::Screen);
  c.setAlign(HAlign::Left, VAlign::Top);
}

void drawBoltMarks(Canvas& c, const Registry& reg, const World& world, Game& game) {
  constexpr int kLife = 7;
  const std::int64_t now = world.frameCount();
  std::erase_if(game.bolts,
                [&](const Game::BoltMark& b) { return now - b.frame >= kLife || b.frame > now; });
  if (game.bolts.empty()) return;
  const int bolt = reg.sprites().find("spr_bolt");
  bool flash = false;
  for (const Game::BoltMark& b : game.bolts) {
    const double age = static_cast<double>(now - b.frame);
    if (age < 1) {
      flash = true;
      continue;  // the bolt itself is drawn in this frame
    }
    c.sprite(bolt, static_cast<int>(age) % 2, b.x - world.viewX, b.y - world.viewY, b.scale,
             b.scale, 0, kWhite, 1 - age / kLife);
    if (age < 2) flash = true;
  }
  if (flash && !game.prefs.reduceFlashing) {
    c.setLayer(Layer::Overlay);
    c.rect(0, 0, kScreenWidth, kScreenHeight, {235, 240, 255}, 0.28);
    c.setLayer(Layer::Screen);
  }
}

void drawReadyGoal(Canvas& c, const Registry& reg, const GameState& s, int clock) {
  if (std::lround(s.ready_go) != 0) return;
  c.setLayer(Layer::Overlay);
  // The band's edges in the game's green, and the goal beneath the ready text.
  c.rect(0, 250, kScreenWidth, 258, {0, 128, 0});
  c.rect(0, 440, kScreenWidth, 448, {0, 128, 0});
  c.setFont(reg.fonts().find("font_gold"));
  c.setColour({0, 90, 0});
  c.setAlign(HAlign::Left, VAlign::Top);
  c.text(100, 392, "Shoot " + wholeNumber(s.require) + " in " + std::to_string(clock) + " seconds");
  c.setLayer(Layer::Screen);
}

}  // namespace eg
