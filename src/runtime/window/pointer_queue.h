#pragma once
// Collects pointer events between simulation frames and hands them out one
// frame at a time. A frame gets at most one press and one release, and a
// release in the same frame only when it directly follows that frame's press,
// so that a quick tap reaches the game as press + release at one spot, while
// a release followed by a new press (a double tap) is spread over two frames.
#include <deque>

#include "runtime/world.h"

namespace eg {

class PointerQueue {
 public:
  enum class Kind { Down, Up, Move };
  void push(Kind kind, double x, double y);
  // Fills the pointer part of one frame's input and consumes what it used.
  void take(FrameInput& in);
  // Drops pending events; a pointer that was down gets a release queued so
  // the game never keeps a stuck press (used when play pauses).
  void reset();
  bool down() const { return down_; }  // as last handed to the game
  bool empty() const { return events_.empty(); }
  double x() const { return x_; }
  double y() const { return y_; }

 private:
  struct Event {
    Kind kind;
    double x, y;
  };
  std::deque<Event> events_;
  bool down_ = false;
  double x_ = 0, y_ = 0;
};

}  // namespace eg
