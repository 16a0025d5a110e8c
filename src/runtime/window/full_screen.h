#pragma once
// Full screen that always fits. The window system's own size report is the
// truth: without a window manager a request for full screen changes nothing
// on the screen while SDL already draws at the display's size, and leaving
// it may leave SDL's idea of the size behind. So the letterbox is fitted to
// what the window really is, and a full screen the window system did not
// give is made by hand (a borderless window over the whole display).
#include "runtime/window/letterbox.h"

namespace eg {

struct PixelSize {
  int w = 0, h = 0;
  bool known() const { return w > 0 && h > 0; }
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The letterbox for a renderer drawing into output pixels of which only the
// window's real size (when the window system reports it) reaches the
// screen, from the top-left corner.
Letterbox fitShown(PixelSize output, PixelSize real);

class FullScreen {
 public:
  enum class Step {
    None,
    AskWindowSystem,  // SDL's desktop full screen
    LeaveWindowSystem,
    MakeByHand,    // out of SDL's full screen, borderless over the display
    RestoreWindow  // bordered again, at the size and place it had
  };
  // Frames a window system gets to honour a request before it is done by hand.
  static constexpr int kPatience = 15;

  // F11: what to do now. windowed is the window's real size before.
  Step toggle(PixelSize windowed);
  // Once a frame, with the window's real size and the display's: whether to
  // make the full screen by hand now.
  Step frame(PixelSize real, PixelSize display);
  bool full() const { return state_ != State::Windowed; }
  // A request the window system has not been seen to honour yet.
  bool pending() const { return state_ == State::Asked; }
  // The size to give the window back when full screen ends.
  PixelSize windowedSize() const { return windowed_; }

 private:
  enum class State { Windowed, Asked, BySystem, ByHand } state_ = State::Windowed;
  int waited_ = 0;
  PixelSize windowed_;
};

}  // namespace eg
