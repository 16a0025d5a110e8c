#pragma once
// The base of every object kind: the built-in fields a 2D runtime gives an
// instance, and the event handlers, all with empty defaults.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/canvas.h"
#include "runtime/geometry.h"
#include "runtime/whole.h"

namespace eg {

class World;
using KindId = int;
inline constexpr int kTimerCount = 12;

// Lets the harness read and write a kind's own numeric fields by name.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void field(std::string_view name, double& value) = 0;
};

class Instance {
  // The fields the frame's passes read lie in the first two cache lines (the
  // pool puts every instance at the start of a line): identity, flags, depth
  // and the position first (all the drawing pass's check of its order
  // reads), then what moves and draws it; the previous position and the path
  // in the third, where a kind's own first fields follow. What only arming,
  // firing and reading a timer or following a path reads (the timers'
  // phases, the path's progress) the world keeps beside the instances, so
  // that the base is 160 bytes and a small kind takes three lines, not four.
  // The pairs the motion pass reads as one (x and y, the scales, the speeds,
  // the previous position) each lie within one line.
  friend class World;
  World* world_ = nullptr;
  std::uint64_t id_ = 0;
  KindId kind_ = -1;

 public:
  int sprite = -1;  // sprite index, -1 for none

 private:
  bool alive_ = true;
  // Where its hit box was against the room after the last motion pass:
  // inside, touching an edge or outside (the world's codes).
  std::uint8_t roomState_ = 0;
  // Its kind's flags, at hand for the frame's passes, and the world's marks
  // of its place in the draw order.
  std::uint8_t flags_ = 0;

 public:
  Instance() = default;
  virtual ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Instances come from a pool of size classes, so that the frame's passes
  // over them walk memory that lies close together.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // ---- built-in fields
  bool visible = true;
  Colour tint = kWhite;
  double depth = 0;
  double x = 0, y = 0;
  double imageIndex = 0;
  double xscale = 1, yscale = 1, angle = 0, alpha = 1;
  double hspeed = 0, vspeed = 0;
  double imageSpeed = 1;
  double xprevious = 0, yprevious = 0;

  // ---- motion (direction in degrees, 0 = right, 90 = up the screen)
  double speed() const;
  double direction() const;
  void setSpeed(double s);
  void setDirection(double degrees);
  void setMotion(double degrees, double s);
  void moveToward(double px, double py, double s);  // fixed direction from here
  // Follow a path from the current position; at its end it runs again from
  // wherever the instance then is.
  void startPath(int path, double pathSpeed);
  void endPath() { path_ = -1; }
  bool onPath() const { return path_ >= 0; }
  double pathSpeed() const { return pathState().speed; }
  struct PathState {
    int path;
    double speed, position, originX, originY;
  };
  PathState pathState() const;

  // ---- countdown timers: arm(n, f) fires timer n f frames from now, once
  // (from onCreate on: the instance must be in a world). timer(n) is the
  // frames left, -1 when disarmed.
  void arm(int timer, int frames);
  void disarm(int timer) { armed_ &= static_cast<std::uint16_t>(~timerBit(timer)); }
  int timer(int n) const;

  // ---- pictures
  void setSprite(std::string_view name);                    // switch picture (keeps the sub-image)
  void showSprite(int spriteIndex, double animationSpeed);  // switch, restart at 0
  void setScale(double s) { xscale = yscale = s; }

  // ---- identity and life
  KindId kind() const { return kind_; }
  const std::string& kindName() const;
  bool isA(KindId kindOrGroup) const;
  std::uint64_t id() const { return id_; }
  bool alive() const { return alive_; }
  World& world() const { return *world_; }
  // Remove now: the removal handler runs before this returns.
  void destroy();
  // Hit box in room units at the current position, origin and scale.
  Box bbox() const;
  bool hasHitBox() const { return sprite >= 0; }

  // ---- events
  virtual void onCreate() {}
  virtual void onStep() {}
  virtual void onTimer(int /*n*/) {}
  virtual void onPressOn() {}
  virtual void onReleaseOn() {}
  virtual void onPress() {}
  virtual void onRelease() {}
  virtual void onHeld() {}
  virtual void onKeyPress(int /*code*/) {}
  virtual void onKeyRelease(int /*code*/) {}
  virtual void onRoomEdge() {}
  virtual void onLeaveRoom() {}
  virtual void onDraw(Canvas& canvas);  // default: drawSelf
  virtual void onDrawScreen(Canvas& /*canvas*/) {}
  virtual void onDestroy() {}
  virtual void fields(FieldVisitor& /*v*/) {}

  void drawSelf(Canvas& canvas) const {
    if (sprite >= 0)
      canvas.sprite(sprite, flooredInt(imageIndex), x, y, xscale, yscale, angle, tint, alpha);
  }

 private:
  friend class World;
  // For each armed timer (a set bit), the world's timer phase it fires in,
  // in its low 32 bits (in the world's record of this instance): a count
  // never reaches 2^31, so they tell it apart from every other phase it may
  // be seen in. Only arming, firing and reading a timer look at these: the
  // world keeps the schedule.
  static std::uint16_t timerBit(int timer);
  bool due(int timer, std::int64_t phase) const;
  int path_ = -1;
  // The world's record of its timers' phases and its path's progress, -1
  // until it arms a timer or starts a path.
  std::int32_t extra_ = -1;
  std::uint16_t armed_ = 0;
  static_assert(kTimerCount <= 16, "armed_ holds a bit for each timer");
};

}  // namespace eg
