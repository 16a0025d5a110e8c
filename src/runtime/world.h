#pragma once
// The running game world: the active room and its instances, the frame with
// its fixed phase order, the view, input, the draw list and the services.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/canvas.h"
#include "runtime/instance.h"
#include "runtime/platform.h"
#include "runtime/random.h"
#include "runtime/registry.h"

namespace eg {

// Input for one frame, as plain data. Pointer coordinates are screen units.
struct FrameInput {
  bool pointerDown = false;  // state after this frame's edges
  bool pressed = false;      // the pointer went down this frame
  bool released = false;     // the pointer went up this frame
  double x = 0, y = 0;
  std::vector<int> keysPressed, keysReleased;
};

// The vertical strips of the room a hit box's left and right edges lie in,
// for the collision phase.
struct StripSpan {
  int first, last;
};

struct Background {
  int sprite = -1;
  double x = 0, y = 0, vspeed = 0;
};

class World {
 public:
  World(const Registry& registry, Platform& platform, std::uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- rooms. gotoRoom/restartRoom take effect at the end of the frame.
  void startRoom(std::string_view name);  // at once; for start-up and tests
  void gotoRoom(std::string_view name);
  void restartRoom();
  const RoomDef& room() const { return *room_; }
  bool hasRoom() const { return room_ != nullptr; }
  // Apply a pending room change now (the frame does this at its end).
  void applyRoomChange();

  // ---- the frame
  void frame(const FrameInput& input);
  std::int64_t frameCount() const { return frames_; }

  // ---- instances
  Instance* create(KindId kind, double x, double y);
  Instance* create(std::string_view kind, double x, double y);
  int count(KindId kindOrGroup) const;
  int count(std::string_view kindOrGroup) const { return count(kindId(kindOrGroup)); }
  Instance* first(KindId kindOrGroup) const;
  Instance* find(std::uint64_t id) const;
  // Every live instance of a kind or group, in creation order.
  template <class F>
  void each(KindId kindOrGroup, F&& f) const {
    for (const auto* list : {&all_, &pending_})
      for (std::size_t i = 0; i < list->size(); ++i) {
        Instance* inst = (*list)[i].get();
        if (inst->alive() && isA(inst->kind(), kindOrGroup)) f(*inst);
      }
  }
  void destroyAll(KindId kindOrGroup);
  // Runs the collision handlers between this instance and every live instance
  // its hit box overlaps now, in both directions, outside the collision phase's
  // own pass: for an object made during that phase that must act in it.
  void collideNow(Instance& inst);
  std::vector<Instance*> live() const;  // creation order
  KindId kindId(std::string_view name) const { return registry_.kindId(name); }
  bool isA(KindId kind, KindId kindOrGroup) const {
    return kind >= 0 && kindOrGroup >= 0 &&
           isa_[static_cast<std::size_t>(kind) * kinds_ + static_cast<std::size_t>(kindOrGroup)];
  }

  // ---- the view: its origin in room units; its size is the screen's
  double viewX = 0, viewY = 0;
  static constexpr double kViewWidth = kScreenWidth, kViewHeight = kScreenHeight;
  Background background;

  // ---- pointer (room units through the current view, or screen units)
  bool pointerDown() const { return input_.pointerDown; }
  double pointerScreenX() const { return input_.x; }
  double pointerScreenY() const { return input_.y; }
  double pointerX() const { return viewX + input_.x; }
  double pointerY() const { return viewY + input_.y; }

  // While frozen the world does not advance: only the keeper gets input and
  // its step; no timer counts, nothing else steps, moves or collides, and
  // everything is drawn as it stands. A room change thaws it.
  void freeze(Instance& keeper);
  void thaw() { keeper_ = 0; }
  bool frozen() const { return keeper_ != 0; }

  // Grab areas (screen units): a press that begins inside one goes, with the
  // rest of its gesture, only to the instance that owns the area; nothing
  // else sees it. A room change clears them.
  void addGrabArea(Box area, const Instance& owner);
  void removeGrabAreas(const Instance& owner);

  // On-screen key areas (screen units): a press inside raises the key code.
  // Registering the same area twice keeps one.
  void addKeyArea(Box area, int code);
  // A held press that began in the area still raises its key's release.
  void removeKeyArea(Box area, int code);

  // ---- services
  Random& random() { return random_; }
  const Random& random() const { return random_; }
  Platform& platform() { return platform_; }
  const Registry& registry() const { return registry_; }
  const Canvas& canvas() const { return canvas_; }
  Canvas& canvas() { return canvas_; }
  void quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  void* userData = nullptr;  // the game's own context

  // Path geometry for instances on paths.
  void pathPoint(int path, double distance, double& px, double& py) const;
  double pathLength(int path) const;

 private:
  friend class Instance;
  void join();  // pending instances join the frame
  void compact();
  void runTimers();
  void runInput(const FrameInput& in);
  void runSteps();
  // Moves every instance; with steps, steps each one first (see
  // KindBuilder::stepsAlone).
  void runMotion(bool steps);
  template <bool Steps>
  std::size_t motionPass(std::size_t from, std::size_t kept);
  struct SpriteShape;
  void move(Instance& inst, const SpriteShape* sprites);
  void moveOnPath(Instance& inst);
  void runCollisions();
  void findPairs();
  void runDraw();
  void drawPlainly();
  void drawMerged();
  // Where the run of kept keys from `from` ends: where moved key `next` goes
  // among them (a kept key goes first among equals), or their end.
  std::size_t keptRunEnd(std::size_t from, std::size_t next) const;
  void finishDraw();
  void onDestroyed(Instance& inst);
  // Instances lie apart in memory: a pass over them asks for the ones a few
  // places ahead while it works on this one, for the cache lines of the
  // instance it reads (bit n: the n-th line; the first two by default).
  // The drawing pass goes in depth order, which has nothing to do with
  // where instances lie, so it asks further ahead.
  static constexpr std::size_t kAhead = 8, kDrawAhead = 24;
  static constexpr unsigned kFirstLines = 3, kMotionLines = 7;
  static void prefetch(const void* p, unsigned lines = kFirstLines) {
#if defined(__GNUC__) || defined(__clang__)
    if (!p) return;  // a key let go in this frame: nothing to fetch
    const char* c = static_cast<const char*>(p);
    if (lines & 1) __builtin_prefetch(c);
    if (lines & 2) __builtin_prefetch(c + 64);
    if (lines & 4) __builtin_prefetch(c + 128);
    if (lines & 8) __builtin_prefetch(c + 192);
    if (lines & 16) __builtin_prefetch(c + 256);
#else
    (void)p, (void)lines;
#endif
  }
  template <unsigned Lines = kFirstLines, class F>
  void dispatch(F&& f) {
    const std::size_t n = all_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) prefetch(all_[i + kAhead].get(), Lines);
      if (all_[i]->alive()) f(*all_[i]);
    }
  }

  const Registry& registry_;
  Platform& platform_;
  Random random_;
  Canvas canvas_;
  FrameInput input_;
  const RoomDef* room_ = nullptr;
  std::optional<std::string> nextRoom_;
  // What instances keep beside their own fields (see Instance): one for each
  // that has armed a timer or started a path, reused once it is freed.
  // Declared before the lists of instances, so that it outlives them.
  struct Extra {
    std::array<std::uint32_t, kTimerCount> timers{};
    double pathSpeed = 0, pathPos = 0, pathOriginX = 0, pathOriginY = 0;
  };
  std::vector<Extra> extras_;
  std::vector<std::int32_t> freeExtras_;
  Extra& extra(Instance& inst);  // its own, made when it has none
  void releaseExtra(std::int32_t e) { freeExtras_.push_back(e); }
  std::vector<std::unique_ptr<Instance>> all_, pending_;
  std::vector<std::uint64_t> ids_;  // the id of each of all_, to find one by its id
  // Taken out of all_ by the motion pass, freed at the frame's end (after the
  // drawing pass has let go of their keys). Until then a removed instance
  // stays in all_, so nothing that points at it dangles.
  std::vector<std::unique_ptr<Instance>> removedLast_;
  std::vector<int> liveCount_;
  // Per kind, and on each instance at hand for the frame's passes: how it
  // draws (kDrawsSelf: keeps the default drawing, kDrawsScreen: draws on the
  // screen layer) and whether it tests for collisions (kTests).
  static constexpr std::uint8_t kDrawsSelf = 1, kDrawsScreen = 2, kTests = 4;
  // On an instance: it has a key in the draw order (kKeyed), and its step
  // changed its depth, so the motion pass set its key aside for this
  // frame's drawing pass (kSetAside, with the instance in setAside_).
  static constexpr std::uint8_t kKeyed = 8, kSetAside = 16;
  std::vector<Instance*> setAside_;
  std::vector<std::uint8_t> kindFlags_;
  // When every kind that steps steps alone: each kind's step (null for
  // none), called from the motion pass.
  std::vector<void (*)(Instance&)> stepOne_;
  bool fuseSteps_ = false;
  std::vector<char> isa_;
  std::size_t kinds_ = 0;
  std::uint64_t nextId_ = 1;
  std::int64_t frames_ = 0;
  bool quit_ = false;
  struct KeyArea {
    Box area;
    int code;
  };
  std::vector<KeyArea> keyAreas_;
  struct GrabArea {
    Box area;
    std::uint64_t owner;
  };
  std::vector<GrabArea> grabAreas_;
  std::uint64_t grabber_ = 0;  // owner of the gesture under way, 0 for none
  std::uint64_t keeper_ = 0;   // the instance that froze the world, 0 when not frozen
  void runFrozen(const FrameInput& in);
  void deliver(Instance& to, const FrameInput& in);
  std::vector<int> areaKeysDown_;
  std::vector<std::vector<double>> pathLengths_;  // cumulative per path
  // scratch for the collision phase
  struct Pair {
    Instance* self;
    Instance* other;
    const CollisionHandler* handler;
  };
  std::vector<Pair> pairs_;
  // An instance's place in the draw order: its depth when it was placed
  // (equal depths go in creation order, by the instance's id).
  struct DrawKey {
    double depth;
    Instance* inst;
  };
  // The draw order: a key for every joined instance that was live and
  // visible at the last drawing pass. The others without a key are the ones
  // joined since (fresh_) and the hidden ones (hidden_), which the drawing
  // pass looks at each frame.
  std::vector<DrawKey> drawOrder_;
  // scratch: keys that changed, the merged order, the keys found moved while
  // drawing
  std::vector<DrawKey> moved_, merged_, late_;
  // The draw order (an object, so that the sorts and searches inline it).
  struct DrawsBefore {
    bool operator()(const DrawKey& a, const DrawKey& b) const {
      return a.depth > b.depth || (a.depth == b.depth && a.inst->id_ < b.inst->id_);
    }
  };
  static constexpr DrawsBefore drawsBefore{};
  // Whether it keeps the default drawing and draws nothing on the screen
  // layer: drawing it runs no handler.
  static bool drawsPlainly(const Instance& inst) {
    return (inst.flags_ & (kDrawsSelf | kDrawsScreen)) == kDrawsSelf;
  }
  // Whether every key of drawOrder_ is of an instance that draws plainly.
  bool plainOrder_ = true;
  std::vector<Instance*> fresh_, hidden_;
  std::vector<Instance*> screenDrawers_;  // this frame's screen-layer pass
  std::vector<Box> boxes_;
  // The collision phase: each tester's box with one of its kind's
  // collisions, and the strips of the room its box spans (vertical strips of
  // 128 units, strip 0 and the last for all left and right of the room).
  struct Probe {
    Box box;
    std::size_t tester;  // index into all_ (and boxes_)
    KindId target;
    StripSpan span;
    const CollisionHandler* handler;
  };
  std::vector<Probe> probes_;
  std::vector<StripSpan> spans_;  // of each box of all_ ({0, 0} for none)
  // Per strip, a bit for each of up to 64 probes: those whose last strip is
  // this or after, and those whose first is this or before.
  std::vector<std::uint64_t> endsFrom_, startsBy_;
  struct Found {
    std::uint32_t probe;
    int strip;  // of the partner's left edge
    std::uint32_t partner;
  };
  std::vector<Found> found_;
  std::vector<std::uint32_t> bucketAt_;  // scratch of the pairs' sort by counting
  struct SpriteShape {
    Box hit;  // the hit box less the origin
    int frames;
  };
  std::vector<SpriteShape> sprites_;  // of each sprite, at hand for the motion pass
  // The timers: every arming is an entry on a wheel of kWheel slots, in the
  // slot of the timer phase it fires in (a later lap's wait in the same
  // slot), and is checked against the instance's own timer when its phase
  // comes (a timer re-armed or disarmed since leaves a stale entry behind).
  // The timer phase looks at one slot only, instead of counting every
  // instance's timers down.
  std::int64_t schedule(const Instance& inst, int timer, int frames);
  void clearSchedule();
  Instance* joined(std::uint64_t id) const;  // a live instance of all_, by id
  static constexpr int kTimerBits = 4;
  static_assert(kTimerCount <= 1 << kTimerBits);
  static constexpr std::size_t kWheel = 256;
  struct Arming {
    std::int64_t phase;     // the timer phase it fires in
    std::uint64_t idTimer;  // the instance's id (far below 2^60), then the timer in the low bits
    std::int32_t next;      // the next entry of its slot (or of the free ones), -1 for none
  };
  std::vector<Arming> armings_;             // entries, used and free
  std::array<std::int32_t, kWheel> wheel_;  // each slot's first entry, -1 for none
  std::int32_t freeArming_ = -1;            // the first free entry
  std::vector<std::uint64_t> dueKeys_;      // scratch of the timer phase
  std::int64_t timerPhase_ = 0;             // timer phases run so far
  struct Due {
    Instance* inst;
    int timer;
  };
  std::vector<Due> due_;               // scratch of the timer phase
  std::vector<int> keysUp_;            // scratch of the input phase
  std::vector<std::size_t> queriers_;  // indices into all_ of kinds with collision handlers
  struct EdgeEvent {
    Instance* inst;
    bool edge, leave;
  };
  std::vector<EdgeEvent> edgeEvents_;  // hit boxes of all_ during the collision phase
};

}  // namespace eg
