#include "runtime/window/pointer_queue.h"

namespace eg {

void PointerQueue::push(Kind kind, double x, double y) {
  // Consecutive moves collapse into the latest one.
  if (kind == Kind::Move && !events_.empty() && events_.back().kind == Kind::Move) {
    events_.back().x = x;
    events_.back().y = y;
    return;
  }
  events_.push_back({kind, x, y});
}

void PointerQueue::take(FrameInput& in) {
  in.pressed = in.released = false;
  bool edge = false;  // an edge was taken this frame
  while (!events_.empty()) {
    const Event e = events_.front();
    // State-restating events (a second down, a stray up) only move the pointer.
    const bool redundant = (e.kind == Kind::Down && down_) || (e.kind == Kind::Up && !down_);
    if (edge) {
      // After an edge only the release that directly follows a press joins
      // this frame; everything else waits for the next one.
      if (!(e.kind == Kind::Up && in.pressed && !in.released && !redundant)) break;
    }
    events_.pop_front();
    x_ = e.x;
    y_ = e.y;
    if (redundant || e.kind == Kind::Move) continue;
    if (e.kind == Kind::Down) {
      in.pressed = true;
      down_ = true;
    } else {
      in.released = true;
      down_ = false;
    }
    edge = true;
  }
  in.pointerDown = down_;
  in.x = x_;
  in.y = y_;
}

void PointerQueue::reset() {
  events_.clear();
  if (down_) events_.push_back({Kind::Up, x_, y_});
}

}  // namespace eg
