#pragma once
// What holds a windowed game besides the game itself: the "PAUSED" card shown
// when the window goes away (focus lost, minimised, hidden, sent to the
// background), and the built-in player's way with the advert card.
#include "runtime/window/ad_placeholder.h"

namespace eg {

// Comes up the moment the window goes away and stays after it comes back,
// until the player taps or presses a key: play never resumes under a finger
// that was only bringing the window back.
class PauseCard {
 public:
  void windowAway() {
    away_ = showing_ = true;
    pressed_ = false;
  }
  void windowBack() { away_ = false; }
  bool showing() const { return showing_; }
  // While it shows, input belongs to it. A press then its release close it;
  // so does a key. Each returns true when the card closed.
  bool press() {
    if (showing_ && !away_) pressed_ = true;
    return false;
  }
  bool release() {
    if (!showing_ || away_ || !pressed_) return false;
    showing_ = pressed_ = false;
    return true;
  }
  bool key() {
    if (!showing_ || away_) return false;
    showing_ = pressed_ = false;
    return true;
  }

 private:
  bool away_ = false, showing_ = false, pressed_ = false;
};

// The built-in player looks at the advert card for a moment, then taps it
// away as a player would.
class BotCardCloser {
 public:
  static constexpr int kLookTicks = 45;  // a second and a half
  // Called on every tick; true on the tick it closed the card.
  bool tick(AdPlaceholder& ads) {
    if (!ads.cardShowing()) {
      ticks_ = 0;
      return false;
    }
    if (++ticks_ < kLookTicks) return false;
    ticks_ = 0;
    ads.cardPress();
    return ads.cardRelease();
  }

 private:
  int ticks_ = 0;
};

}  // namespace eg
