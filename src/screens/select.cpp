/*
 * Runs the ground selection screen: the control object totals the ground scores into diem, and
 * each ground button compares that total with its threshold to draw itself locked or open. The
 * control also counts held frames in holding_time, which the buttons read on release to tell a tap
 * from a longer press.
 */
#include "screens/select.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/whole.h"
#include "runtime/whole_number.h"

namespace eg {

namespace {

inline constexpr int kBackKey = 8;

// Entry order matters, as ground n is read from index n - 1. The locked text repeats the
// threshold, so change both together.
constexpr std::array<GroundButtonInfo, 8> kGroundButtons{{
    {1, 0, "", "room_level1"},
    {2, 150000, "150000 to unlock", "room_level2"},
    {3, 400000, "400000 to unlock", "room_level3"},
    {4, 800000, "800000 to unlock", "room_level4"},
    {5, 1500000, "1500000 to unlock", "room_level1"},
    {6, 3000000, "3000000 to unlock", "room_level1"},
    {7, 5000000, "5000000 to unlock", "room_level1"},
    {8, 7000000, "7000000 to unlock", "room_level1"},
}};

GroundButtonSource gButtonSource = nullptr;

}  // namespace

// Each CupButton keeps a reference to its entry, so a source's entries must outlive the buttons,
// and a new source does not reach buttons already made.
void setGroundButtonSource(GroundButtonSource source) { gButtonSource = source; }

const GroundButtonInfo* groundButton(int ground) {
  if (gButtonSource)
    if (const GroundButtonInfo* tuned = gButtonSource(ground)) return tuned;
  return standardGroundButton(ground);
}

const GroundButtonInfo* standardGroundButton(int ground) {
  if (ground < 1 || ground > static_cast<int>(kGroundButtons.size())) return nullptr;
  return &kGroundButtons[static_cast<std::size_t>(ground - 1)];
}

bool groundUnlocked(const GroundButtonInfo& info, double diem) {
  return info.ground == 1 || diem >= info.threshold - kEpsilon;
}

// ---------------------------------------------------------------- control

void LevelSelectControl::onCreate() {
  GameState& s = gs();
  s.diem = 0;
  // Summed afresh from zero, so returning here counts no score twice. A total of 160000 opens
  // ground 2 (150000) but not ground 3 (400000).
  for (int n = 1; n <= 8; ++n) s.diem += *s.groundScore(n);
  s.holding_time = 0;
  s.mode = 0;  // a ground picked here is always a hunt
  platform().adBannerRemove();
  background_ = world().registry().sprites().find("spr_select_bg");
}

void LevelSelectControl::onHeld() { gs().holding_time += 1; }

// The reset is delayed so that a button's release handler still reads this press's length,
// whichever object handles the release first.
void LevelSelectControl::onRelease() { arm(0, 3); }

void LevelSelectControl::onTimer(int n) {
  if (n == 0) gs().holding_time = 0;
}

void LevelSelectControl::onKeyPress(int code) {
  if (code == kBackKey) world().gotoRoom("room_menu");
}

// A background as wide as the room scrolls with it; a screen-sized one
// stays behind the view wherever the screen has been scrolled to.
void LevelSelectControl::onDraw(Canvas& canvas) {
  if (background_ < 0) return;
  const World& w = world();
  const bool roomWide = w.registry().sprites()[background_].width >= w.room().width;
  canvas.sprite(background_, 0, roomWide ? 0 : w.viewX, roomWide ? 0 : w.viewY);
}

void LevelSelectControl::onDrawScreen(Canvas& canvas) {
  drawGoldCounter(canvas, world().registry(), gs().gold);
}

// ---------------------------------------------------------------- buttons

void CupButton::onCreate() {
  lock_ = world().registry().sprites().find("spr_lock");
  font_ = world().registry().fonts().find("font_gold");
}

void CupButton::onPressOn() { setScale(1.4); }

void CupButton::onReleaseOn() {
  // Restored before the test, so a locked button or a long press also returns to normal size.
  setScale(1);
  GameState& s = gs();
  if (groundUnlocked(info_, s.diem) && s.holding_time <= kTapFrames + kEpsilon) {
    // Several grounds share room_level1, so the room name alone cannot tell which was picked.
    s.cup = info_.ground;
    world().gotoRoom(info_.room);
  }
}

void CupButton::onDraw(Canvas& canvas) {
  drawSelf(canvas);
  canvas.setFont(font_);
  canvas.setColour(kYellow);
  canvas.setAlign(HAlign::Left, VAlign::Top);
  if (!groundUnlocked(info_, gs().diem)) {
    canvas.sprite(lock_, 0, x, y);
    canvas.text(x - 150, y + 100, info_.lockedText, 80, 900);
  } else {
    canvas.text(x - 150, y + 100, "HIGH SCORE " + wholeNumber(*gs().groundScore(info_.ground)), 80,
                900);
  }
}

// ---------------------------------------------------------------- the rest

void BackToMenu::onStep() {
  // Follows the view to hold one screen position: with viewX at 426, x becomes 1450.
  x = world().viewX + 1024;
  y = world().viewY + 576;
}

void BackToMenu::onReleaseOn() {
  if (gs().holding_time <= kTapFrames + kEpsilon) world().gotoRoom("room_menu");
}

void CoinDraw::onDrawScreen(Canvas& canvas) {
  drawGoldCounter(canvas, world().registry(), gs().gold);
}

}  // namespace eg
