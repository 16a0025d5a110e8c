/*
 * Chooses the steps into and out of full screen and fits the picture to the part of the output
 * that shows; the caller carries out each Step returned.
 */
#include "runtime/window/full_screen.h"

#include <algorithm>

namespace eg {

Letterbox fitShown(PixelSize output, PixelSize real) {
  if (!real.known()) return Letterbox::fit(output.w, output.h);
  // The smaller of each pair counts: output 1920 x 1080 in a real 1136 x 640 window is fitted to
  // 1136 x 640, so nothing falls outside.
  return Letterbox::fit(std::min(output.w, real.w), std::min(output.h, real.h));
}

FullScreen::Step FullScreen::toggle(PixelSize windowed) {
  switch (state_) {
    case State::Windowed:
      windowed_ = windowed;
      state_ = State::Asked;
      waited_ = 0;
      return Step::AskWindowSystem;
    case State::Asked:
    case State::BySystem:
      state_ = State::Windowed;
      return Step::LeaveWindowSystem;
    case State::ByHand:
      state_ = State::Windowed;
      return Step::RestoreWindow;
  }
  return Step::None;
}

FullScreen::Step FullScreen::frame(PixelSize real, PixelSize display) {
  if (state_ != State::Asked) return Step::None;
  if (real.known() && display.known() && real == display) {
    state_ = State::BySystem;
    return Step::None;
  }
  // Without a size report there is nothing to compare: trust the system.
  if (!real.known() || !display.known()) {
    state_ = State::BySystem;
    return Step::None;
  }
  // With kPatience at 15, mismatched frames 1 to 14 wait and the 15th returns MakeByHand.
  if (++waited_ < kPatience) return Step::None;
  state_ = State::ByHand;
  return Step::MakeByHand;
}

}  // namespace eg
