/*
 * Handles the pause card's input and draws what surrounds a hunting level: hints, summary panel,
 * kill popups, strike marks and the ready goal. A press stores the item under the finger, and the
 * matching release acts on it by freezing the world, thawing it, changing room or saving a
 * setting. Popups, bolts and blasts are lists held in Game; their draw functions also drop expired
 * entries, taking each age from the world's frame count. Popup placement is written back into the
 * list, so drawing changes that state. Functions that switch to the overlay layer put the screen
 * layer back before they return.
 */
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

// Leaves font, colour and centred alignment set on the canvas, so callers restore left/top
// alignment once they are done.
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
  // Rows are 82 units apart: RESUME starts at 196, and the last item, kFlash, at 196 + 82 * 4 =
  // 524. That one ends at 596, just inside the card's bottom edge of 612, so another row would
  // need a taller card.
  if (item == kButton) return kPauseButton;
  // RESUME keeps the place it had when the items were smaller; the rest
  // follow below it.
  const double top = 196 + (kThumb + 10) * (item - kResume);
  return {kCardLeft + 30, top, kCardRight - 30, top + kThumb};
}

// What can be hit depends on open_: while the card is shut only the button answers, and while it
// is open the button does not. The 10-unit gaps between rows give kNone.
PauseMenu::Item PauseMenu::itemAt(double sx, double sy) const {
  if (!open_) return kPauseButton.contains(sx, sy) ? kButton : kNone;
  for (int i = kResume; i < kItems; ++i)
    if (itemBox(static_cast<Item>(i)).contains(sx, sy)) return static_cast<Item>(i);
  return kNone;
}

void PauseMenu::attach(Instance& owner) const { owner.world().addGrabArea(kPauseButton, owner); }

// Counterpart of the freeze in release(). The flag and the frozen world must change together, or
// the level would run behind an open card or stand still without one.
void PauseMenu::shut(Instance& owner) {
  open_ = false;
  owner.world().thaw();
}

void PauseMenu::release(Instance& owner, Game& game, double sx, double sy) {
  const Item item = itemAt(sx, sy);
  const Item pressed = pressed_;
  // Cleared before any early return, so an old press cannot pair with a later release. If the back
  // key shuts the card in between, itemAt() can no longer return the card item that was pressed,
  // and nothing happens.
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
      // The world is thawed before the room changes here and under kMap, so the freeze is lifted
      // before leaving the level.
      shut(owner);
      w.restartRoom();
      break;
    case kMap:
      // The menu can belong to an object other than a level controller; the cast picks the
      // controller's own exit when there is one and level selection otherwise.
      shut(owner);
      // As the back key: nothing is saved.
      if (const auto* lc = dynamic_cast<const LevelController*>(&owner))
        w.gotoRoom(lc->exitRoom());
      else
        w.gotoRoom("room_levelselect");
      break;
    // The two settings are saved at once and leave the card open, so the new label shows on the
    // next draw.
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

// False means the card was already shut and nothing was done, which lets the caller give the key
// another meaning.
bool PauseMenu::back(Instance& owner) {
  if (!open_) return false;
  shut(owner);
  return true;
}

void PauseMenu::draw(Canvas& c, const Registry& reg, const Game& game) const {
  const int big = reg.fonts().find("font0"), small = reg.fonts().find("font_small");
  c.setLayer(Layer::Overlay);
  // The button: two bars on a dark square, the whole of its hit area.
  const Box b = kPauseButton;
  // While the card is open the button is drawn at rest, as it cannot be pressed then.
  const bool down = !open_ && pressed_ == kButton;
  const double g = down ? 3 : 0;  // grows a little while pressed
  c.rect(b.left - g, b.top - g, b.right + g, b.bottom + g, kPanel, 0.75);
  c.rect(b.left - g, b.top - g, b.right + g, b.bottom + g, kWhite, 0.9, false);
  c.rect(b.left + 22, b.top + 18, b.left + 32, b.bottom - 18, kWhite);
  c.rect(b.right - 32, b.top + 18, b.right - 22, b.bottom - 18, kWhite);
  if (open_) {
    c.rect(0, 0, kScreenWidth, kScreenHeight, {0, 0, 0}, 0.55);
    panel(c, {kCardLeft, 112, kCardRight, 612}, 0.95);
    label(c, big, kScreenWidth / 2, 154, "PAUSED", kGold);
    // Indexed by item - kResume, so the order must follow the Item enum from kResume to kFlash. A
    // new item needs its name at the same place here.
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
  // These are the baselines update() measures against. Without them a view that begins more than
  // 40 units from zero would count as the player having looked around.
  viewX_ = world.viewX;
  viewY_ = world.viewY;
  ammo_ = s.ammo;
}

void Hints::update(World& world, const GameState& s, Game& game) {
  Prefs& p = game.prefs;
  if (p.allLearnt()) return;
  // The copy lets the end of the function save only when a flag changed, instead of on every
  // frame.
  const Prefs before = p;
  // Measured from the view at the start, not from the last frame, so a slow drag adds up. The axes
  // are tested separately: 30 units on both does not count, 41 on one does.
  if (std::fabs(world.viewX - viewX_) > 40 || std::fabs(world.viewY - viewY_) > 40)
    p.learntLook = true;
  // Ammo is compared with the previous frame: a drop is a shot, while a rise after reloading only
  // moves the baseline.
  if (s.ammo < ammo_) p.learntShoot = true;
  if (s.reloading > 0.5) p.learntReload = true;
  ammo_ = s.ammo;
  if (!(p == before)) savePrefs(p, world.platform());
}

const char* Hints::current(const Game& game, const GameState& s) const {
  const Prefs& p = game.prefs;
  // Hints show only while ready_go rounds to 1. The flags may be learnt in any order, since
  // update() does not look at which hint is showing, so a step already done is skipped.
  if (std::lround(s.ready_go) != 1) return nullptr;
  if (!p.learntLook) return "DRAG TO LOOK AROUND";
  if (!p.learntShoot) return "TAP AN ANIMAL TO SHOOT";
  if (!p.learntReload)
    return game.keyboard ? "TAP THE BULLETS OR PRESS SHIFT TO RELOAD" : "TAP THE BULLETS TO RELOAD";
  return nullptr;
}

void Hints::draw(Canvas& c, const Registry& reg, const Game& game, const GameState& s) const {
  if (const char* hint = current(game, s)) drawHintBanner(c, reg, hint);
}

Box hintBannerBox(std::string_view hint) {
  // Allows 14 units a character plus 60 of margin. "TAP AN ANIMAL TO SHOOT" has 22 characters, so
  // the band is 368 wide and runs from 384 to 752. The size counts bytes, so the estimate fits
  // plain ASCII text.
  const double w = 14.0 * static_cast<double>(hint.size()) + 60;
  return {568 - w / 2, 84, 568 + w / 2, 84 + kThumb};
}

void drawHintBanner(Canvas& c, const Registry& reg, std::string_view hint) {
  c.setLayer(Layer::Overlay);
  panel(c, hintBannerBox(hint), 0.8);
  label(c, reg.fonts().find("font_small"), 568, 84 + kThumb / 2, hint, kWhite);
  c.setLayer(Layer::Screen);
  c.setAlign(HAlign::Left, VAlign::Top);
}

// ---------------------------------------------------------------- summary

void LevelSummary::takeEnd(const GameState& s) {
  require = s.require;
  timeLeft = s.timer;
}

void LevelSummary::takeTakings(const GameState& s, int ground) {
  kills = s.kill;
  gold = s.gold;
  // A ground without a score entry gives a null pointer, which counts as 0.
  const double* g = s.groundScore(ground);
  score = g ? *g : 0;
}

int LevelSummary::stars(bool defeat, double timeLeft, int clock) {
  // A clock of zero or less is caught here, before the division below. With a 60 second clock, 30
  // left earns three stars, 15 earns two and 14 earns one; a completion earns at least one.
  if (defeat || clock <= 0) return 0;
  const double share = timeLeft / clock;
  return share >= 0.5 ? 3 : share >= 0.25 ? 2 : 1;
}

// Rounds up, so 2.3 still needed reads as 3. The tiny subtraction keeps rounding noise such as
// 3.0000000001 from reading as 4, and the maximum turns an overshoot into 0.
double LevelSummary::stillNeeded() const { return std::max(0.0, std::ceil(require - 1e-9)); }

void LevelSummary::draw(Canvas& c, const Registry& reg) const {
  if (!shown) return;
  const int small = reg.fonts().find("font_small"), goldFont = reg.fonts().find("font_gold"),
            big = reg.fonts().find("font0");
  c.setLayer(Layer::Overlay);
  drawSummaryPanel(c);
  const auto line = [&](double y, std::string_view left, const std::string& right) {
    drawSummaryLine(c, small, y, left, right);
  };
  line(100, "KILLS", wholeNumber(killsEarned()));
  line(126, "GOLD EARNED", "+" + wholeNumber(goldEarned()));
  line(152, "LEVEL SCORE", "+" + wholeNumber(scoreEarned()));
  line(178, "GROUND SCORE", wholeNumber(score));
  if (defeat) {
    label(c, goldFont, 568, 214, "TIME UP: " + wholeNumber(stillNeeded()) + " more needed",
          {255, 120, 100});
  } else {
    // The three stars stand at 532, 568 and 604, centred on the panel; those not earned are drawn
    // dark.
    const int n = stars(false, timeLeft, clock);
    for (int i = 0; i < 3; ++i)
      label(c, big, 532 + 36.0 * i, 212, "\u2605", i < n ? kGold : Colour{80, 84, 94});
  }
  c.setLayer(Layer::Screen);
  c.setAlign(HAlign::Left, VAlign::Top);
}

void drawSummaryPanel(Canvas& c) { panel(c, kSummaryPanel, 0.8); }

// Ends with right alignment set, which LevelSummary::draw resets after its last line.
void drawSummaryLine(Canvas& c, int font, double y, std::string_view left, std::string_view right) {
  c.setFont(font);
  c.setColour(kMuted);
  c.setAlign(HAlign::Left, VAlign::Middle);
  c.text(kSummaryPanel.left + 30, y, left);
  c.setColour(kWhite);
  c.setAlign(HAlign::Right, VAlign::Middle);
  c.text(kSummaryPanel.right - 30, y, right);
}

// ---------------------------------------------------------------- kills

namespace {

// font0 at 1.3 is about 28 units from cap to baseline: 17 px on a phone
// whose 390 rows show the view's 640.
constexpr double kPopupScale = 1.3, kPopupRise = 60;
// The widest glyph and the cap height of font0 per unit of scale, and the
// streak banner's strip.
constexpr double kPopupGlyph = 22, kPopupCap = 22;
// Must match the strip drawKillPopups fills for the streak banner, since popups are kept clear of
// this box and not of the drawn rectangle.
constexpr Box kStreakBand{0, 170, kScreenWidth, 236};

double comboGrowth(int combo) { return 1.3 * (1 + 0.06 * std::min(combo - 2, 8)); }

// The comparisons are strict, so boxes that only share an edge do not meet.
bool meets(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Only the position depends on age; the size is fixed from the start, with the combo taken at full
// growth. That is what lets a placement made once hold for the popup's whole life. At age 27 of 54
// the popup has risen 30 units.
Box killPopupBox(const Game::KillPopup& p, std::int64_t now, double viewX, double viewY) {
  const double t = static_cast<double>(now - p.frame) / kPopupLife;
  const double sx = p.x - viewX + p.shift, sy = p.y - viewY - 8 - kPopupRise * t + p.drop;
  // A little over its size, for the pop at its start.
  const double scale = kPopupScale * 1.1;
  double half = kPopupGlyph * scale * static_cast<double>(p.text.size()) / 2;
  double top = sy - kPopupCap * scale;
  if (p.combo >= 2) {
    const double grow = comboGrowth(p.combo);
    // Counts the glyphs of the combo text: "x7" has two, "x12" has three.
    const double digits = p.combo >= 10 ? 3 : 2;
    half = std::max(half, kPopupGlyph * grow * digits / 2);
    top = sy - 34 * scale - kPopupCap * grow;
  }
  return {sx - half, top - 2, sx + half, sy + 4};
}

void drawKillPopups(Canvas& c, const Registry& reg, const World& world, Game& game, bool apart,
                    std::optional<Box> hint, std::optional<Box> control) {
  // Without `apart` the hint and control are ignored altogether, so a hint does not hold back the
  // streak banner either.
  if (!apart) hint.reset(), control.reset();
  const std::int64_t now = world.frameCount();
  // Entries stamped later than the current frame go too, as their negative age would break the
  // fade and rise sums.
  std::erase_if(game.popups, [&](const Game::KillPopup& p) {
    return now - p.frame >= kPopupLife || p.frame > now;
  });
  const bool banner =
      !hint && game.streak > 0 && now - game.streakFrame < 60 && game.streakFrame <= now;
  if (game.popups.empty() && !banner) return;
  // The bands and the labelled control no popup is drawn over.
  std::optional<Box> bands[3] = {
      hint, apart && banner ? std::optional<Box>(kStreakBand) : std::nullopt, control};
  // Tests all three boxes, while the placing loop reads the first two as bands and handles the
  // control on its own. The order in the array therefore matters.
  const auto underBand = [&](const Box& b) {
    return std::any_of(std::begin(bands), std::end(bands),
                       [&](const std::optional<Box>& band) { return band && meets(b, *band); });
  };
  // A new popup is placed once, below any it would meet and below a band it
  // would rise into, aside from the control. Popups all rise alike and move with the view alike, so
  // they stay apart afterwards.
  for (std::size_t i = 0; i < game.popups.size(); ++i) {
    Game::KillPopup& p = game.popups[i];
    if (p.placed || !apart) continue;
    // Set before the tries, so a popup that finds no free place in 24 steps stays at the last one
    // and is not moved again on later frames.
    p.placed = true;
    for (int tries = 0; tries < 24; ++tries) {
      const Box b = killPopupBox(p, now, world.viewX, world.viewY);
      Box path = b;  // its rise still to come
      // Extends the box up by the rise left: 60 units for a new popup, 30 at half its life. Bands
      // and control stand still on the screen, so the whole path must clear them.
      path.top -= kPopupRise * (1 - static_cast<double>(now - p.frame) / kPopupLife);
      // The control stands at the screen's side: a popup moves aside from it.
      if (control && meets(path, *control)) {
        // Moves left until the right edge is one unit short of the control: with edges at 1000 and
        // 980 the shift is -21. The new place is then tested from the start.
        p.shift -= b.right - control->left + 1;
        continue;
      }
      // Holds the largest drop needed to clear everything met; -1 means nothing was. If the hint
      // band ends at 156 and the path's top is 130, this becomes 26 and the popup drops 27. Other
      // popups are compared by their present boxes, since they rise at the same pace.
      double below = -1;
      for (int k = 0; k < 2; ++k)  // the two bands
        if (bands[k] && meets(path, *bands[k]))
          below = std::max(below, bands[k]->bottom - path.top);
      for (std::size_t j = 0; j < game.popups.size(); ++j) {
        if (j == i || !game.popups[j].placed) continue;
        const Box o = killPopupBox(game.popups[j], now, world.viewX, world.viewY);
        if (meets(b, o)) below = std::max(below, o.bottom - b.top);
      }
      if (below < 0) break;
      p.drop += below + 1;
    }
  }
  const int font = reg.fonts().find("font0");
  c.setLayer(Layer::Overlay);
  c.setFont(font);
  c.setAlign(HAlign::Centre, VAlign::Bottom);
  constexpr double kScale = kPopupScale;
  for (const Game::KillPopup& p : game.popups) {
    // A band that came up after the popup was placed keeps the place.
    if (underBand(killPopupBox(p, now, world.viewX, world.viewY))) continue;
    // The same position sums as in killPopupBox follow; the two must stay alike or popups would be
    // placed by a box they do not fill.
    const double t = static_cast<double>(now - p.frame) / kPopupLife;
    // Full strength for the first 60% of the life, then a straight fade to nothing: at t = 0.8 it
    // is 0.5.
    const double fade = t < 0.6 ? 1 : 1 - (t - 0.6) / 0.4;
    // A quick pop (never below its size), then a steady rise.
    const double pop = t < 0.06   ? 1 + 0.25 * t / 0.06
                       : t < 0.12 ? 1.25 - 0.25 * (t - 0.06) / 0.06
                                  : 1;
    const double sx = p.x - world.viewX + p.shift,
                 sy = p.y - world.viewY - 8 - kPopupRise * t + p.drop;
    const double scale = kScale * pop;
    c.setColour({0, 0, 0});
    c.textScaled(sx + 2, sy + 2, p.text, scale, 0.6 * fade);
    c.setColour(kGold);
    c.textScaled(sx, sy, p.text, scale, fade);
    if (p.combo >= 2) {
      // The combo grows as it rises, and the more the bigger.
      const double grow =
          (0.8 + 0.5 * std::min(1.0, t * 2)) * (1 + 0.06 * std::min(p.combo - 2, 8));
      c.setColour({0, 0, 0});
      c.textScaled(sx + 2, sy - 34 * scale + 2, "x" + std::to_string(p.combo), grow, 0.6 * fade);
      c.setColour(p.combo >= 5 ? Colour{255, 120, 80} : Colour{255, 240, 160});
      c.textScaled(sx, sy - 34 * scale, "x" + std::to_string(p.combo), grow, fade);
    }
  }
  if (banner) {
    // The banner lasts 60 frames: it swells from 0.6 to full size in the first 6 and fades over
    // the last 18.
    const double t = static_cast<double>(now - game.streakFrame) / 60;
    const double fade = t < 0.7 ? 1 : 1 - (t - 0.7) / 0.3;
    const double pop = t < 0.1 ? 0.6 + 4 * t : 1;
    const char* text = game.streak >= 10 ? "10 IN A ROW! UNSTOPPABLE" : "5 IN A ROW! STREAK";
    c.rect(0, 170, kScreenWidth, 236, {0, 0, 0}, 0.45 * fade);
    c.setAlign(HAlign::Centre, VAlign::Middle);
    c.setColour({0, 0, 0});
    c.textScaled(570, 205, text, 1.5 * pop, 0.7 * fade);
    c.setColour(game.streak >= 10 ? Colour{255, 110, 70} : kGold);
    c.textScaled(568, 203, text, 1.5 * pop, fade);
  }
  c.setLayer(Layer::Screen);
  c.setAlign(HAlign::Left, VAlign::Top);
}

namespace {

// A fixed scatter for drawing (never the game's random generator): a value
// in [0, 1) from two whole numbers.
double scatter(std::int64_t a, int b) {
  // Unsigned arithmetic wraps on overflow, so any inputs are valid. The final shift keeps 53 bits,
  // which a double holds exactly, and dividing by 2 to the 53rd keeps the result below 1. Equal
  // inputs give equal values, so a mark keeps its shape from frame to frame.
  std::uint64_t h = static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ULL ^
                    static_cast<std::uint64_t>(b) * 0xC2B2AE3D27D4EB4FULL;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 32;
  return static_cast<double>(h >> 11) / 9007199254740992.0;
}

// A soft round glow from stacked rectangles, brightest at its centre.
void glow(Canvas& c, double x, double y, double rx, double ry, Colour colour, double alpha) {
  constexpr int kRings = 6;
  for (int i = 0; i < kRings; ++i) {
    // Widths shrink evenly but heights by the square root, which rounds the outline: at k = 0.5 a
    // ring has half the width and about 0.71 of the height. The centre lies under all six rings.
    const double k = 1 - static_cast<double>(i) / kRings;
    c.rect(x - rx * k, y - ry * std::sqrt(k), x + rx * k, y + ry * std::sqrt(k), colour,
           alpha / kRings);
  }
}

}  // namespace

void drawBoltMarks(Canvas& c, const Registry& reg, const World& world, Game& game) {
  constexpr int kBoltLife = 6, kScorchLife = 30;  // a scorch stays a second
  const std::int64_t now = world.frameCount();
  std::erase_if(game.bolts, [&](const Game::BoltMark& b) {
    return now - b.frame >= kScorchLife || b.frame > now;
  });
  if (game.bolts.empty()) return;
  const int bolt = reg.sprites().find("spr_bolt"), dust = reg.sprites().find("spr_dust");
  const bool fewer = game.prefs.reduceFlashing;
  bool flash = false;
  for (const Game::BoltMark& b : game.bolts) {
    const double age = static_cast<double>(now - b.frame);
    const double sx = b.x - world.viewX, sy = b.y - world.viewY;
    // The scorch: a dark smudge on the ground where the bolt struck.
    const double scorch = age < 2 ? age / 2 : 1 - (age - 2) / (kScorchLife - 2);
    // Takes world coordinates, unlike the sprite calls below, which take the view-relative sx and
    // sy. The smudge darkens over two frames and then fades, to half strength at age 16.
    c.spriteOnGround(dust, 0, b.x, b.y + 8, 1.3, 0.55, {34, 26, 20}, 0.75 * scorch);
    if (age >= kBoltLife) continue;
    if (age < 2) flash = true;
    // The bolt from the top of the view down to its point: the picture's
    // 620 rows above its origin stretched to the distance.
    const double reach = std::max(40.0, sy + 20) / 620;
    // Bolt and glow fade over six frames. A strike near or above the view's top still gets a bolt,
    // as its length is held to at least 40 units.
    const double life = 1 - age / kBoltLife;
    // With fewer flashes the bolt keeps one picture and a steady strength instead of alternating
    // between 1 and 0.7.
    const int sub = fewer ? 0 : static_cast<int>(age) % 3;
    const double flicker = fewer || static_cast<int>(age) % 2 == 0 ? 1 : 0.7;
    c.sprite(bolt, sub, sx, sy, 2.4, reach, 0, {150, 160, 255}, 0.35 * life);
    c.sprite(bolt, sub, sx, sy, 1.2, reach, 0, kWhite, flicker * life);
    glow(c, sx, sy, 120, 34, {255, 250, 210}, (fewer ? 0.35 : 0.8) * life);
  }
  // Drawn once after the loop, so several bolts in the same frame do not add up to a brighter
  // flash.
  if (flash && !fewer) {
    c.setLayer(Layer::Overlay);
    c.rect(0, 0, kScreenWidth, kScreenHeight, {235, 240, 255}, 0.22);
    c.setLayer(Layer::Screen);
  }
}

void drawBlastMarks(Canvas& c, const Registry& reg, const World& world, Game& game) {
  constexpr int kLife = 30;
  const std::int64_t now = world.frameCount();
  // Uses > where the bolts use >=, because the age below starts one frame late: the last frame
  // kept, 30, is drawn at age 29.
  std::erase_if(game.blasts,
                [&](const Game::BlastMark& b) { return now - b.frame > kLife || b.frame > now; });
  if (game.blasts.empty()) return;
  const int smoke = reg.sprites().find("spr_dust"), fire = reg.sprites().find("spr_die_no");
  const bool fewer = game.prefs.reduceFlashing;
  double shake = 0;
  for (std::size_t i = 0; i < game.blasts.size(); ++i) {
    const Game::BlastMark& b = game.blasts[i];
    // In its first frame the shell is still coming down.
    const double age = static_cast<double>(now - b.frame - 1);
    if (age < 0) continue;
    const double t = age / kLife;
    const double sx = b.x - world.viewX, sy = b.y - world.viewY;
    // Built from the blast's frame and place, which stay the same for its life, so puffs and clods
    // follow one path although nothing about them is stored.
    const auto seed = static_cast<std::int64_t>(
        b.frame * 7919 + static_cast<std::int64_t>(b.x) * 31 + static_cast<std::int64_t>(b.y));
    c.spriteOnGround(smoke, 0, b.x, b.y + 10, 1.6, 0.6, {30, 24, 20}, 0.7 * (1 - t));
    // Smoke: three puffs rising and spreading.
    for (int k = 0; k < 3; ++k) {
      // Each puff starts within 35 units of the centre and spreads to nearly twice that as t nears
      // 1.
      const double dx = (scatter(seed, k) - 0.5) * 70;
      c.sprite(smoke, static_cast<int>(age / 6 + k) % 5, sx + dx * (1 + t), sy - 20 - 90 * t,
               1.2 + 1.4 * t, 1.2 + 1.4 * t, 0, {92, 90, 88}, 0.55 * (1 - t));
    }
    // The blast, twice and a half its old size, in its first third.
    if (age < 12) {
      const double a = 1 - age / 12;
      c.sprite(fire, std::min(5, static_cast<int>(age / 2)), sx, sy, 1.2 + 0.6 * age / 12,
               1.2 + 0.6 * age / 12, 0, kWhite, 0.95 * a);
      if (age < 3) glow(c, sx, sy, 150, 60, {255, 220, 150}, fewer ? 0.3 : 0.7);
    }
    // Debris: clods thrown out and falling back.
    for (int k = 0; k < 8 && age >= 2 && age < 22; ++k) {
      // The offsets 10, 20 and 30 keep speeds and sizes apart from each other and from the puffs'
      // 0 to 2, with k at most 7. A clod leaving at -14 peaks near age 9 and is back at its
      // starting height at 17.5.
      const double vx = (scatter(seed, 10 + k) - 0.5) * 24;
      const double vy = -9 - scatter(seed, 20 + k) * 10;
      const double px = sx + vx * age, py = sy + vy * age + 0.8 * age * age;
      const double size = 2 + scatter(seed, 30 + k) * 3;
      c.rect(px - size, py - size, px + size, py + size, {96, 74, 50}, 0.9 * (1 - age / 22));
    }
    // Takes the strongest blast, not the sum, so the shake stays at 10 or less however many land
    // together; a single blast is down to 5 at age 4.
    if (age < 8) shake = std::max(shake, 10 * (1 - age / 8));
  }
  if (shake > 0 && !fewer) {
    // The direction comes from the frame number: sideways it flips every frame, while up and down
    // it runs at half strength on a cycle of three.
    const auto phase = static_cast<long long>(now);
    c.shakeX = phase % 2 == 0 ? shake : -shake;
    c.shakeY = (phase % 3 == 0 ? -shake : shake) * 0.5;
  }
}

void drawReadyGoal(Canvas& c, const Registry& reg, const GameState& s, int clock) {
  // Shown only while ready_go rounds to 0; the hints wait for 1, so the two are not on screen
  // together.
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
