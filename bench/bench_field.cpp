// The field workload: N creatures crossing a 5120 x 800 room, 3 shots and 5
// blasts a frame, with the runtime's whole frame (timers, steps, movement,
// collisions, drawing into the headless draw list).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "alloc_counter.h"
#include "runtime/canvas.h"
#include "runtime/headless/headless_platform.h"
#include "runtime/world.h"

namespace eg {
namespace {

class Creature : public Instance {
 public:
  double hp = 20;
  void onCreate() override {
    Random& r = world().random();
    hspeed = static_cast<double>(r.integer(10, 30)) * (r.integer(0, 1) ? 1 : -1);
    arm(0, static_cast<int>(r.integer(30, 300)));
  }
  void onTimer(int) override {
    hspeed = -hspeed;
    arm(0, static_cast<int>(world().random().integer(30, 300)));
  }
  void onStep() override {
    if (hp <= 0) {
      destroy();
      spawnCreature(world());
      return;
    }
    const double ky = y - world().viewY;
    if (ky > 0) {
      xscale = yscale = 0.003 * ky;
      depth = 5000 - ky;
    }
  }
  void onRoomEdge() override { hspeed = -hspeed; }
  static void spawnCreature(World& w) {
    Random& r = w.random();
    const double x = static_cast<double>(r.integer(0, 5119));
    const double y = static_cast<double>(r.integer(50, 700));
    w.create(w.kindId("creature"), x, y);
  }
};

// The game's way of turning: a creature that reverses is replaced by a new
// instance going the other way, which joins the draw order anew.
class TurningCreature : public Creature {
 public:
  void onTimer(int) override {
    World& w = world();
    const double speed = -hspeed, hp0 = hp;
    destroy();
    auto* c = static_cast<TurningCreature*>(w.create(kind(), x, y));
    c->hspeed = speed;
    c->hp = hp0;
  }
};

class Shot : public Instance {
 public:
  void onCreate() override { arm(0, 1); }
  void onTimer(int) override { destroy(); }
  void hit(Creature& c) { c.hp -= 70; }
};

class Blast : public Instance {
 public:
  void onCreate() override { arm(0, 1); }
  void onTimer(int) override { destroy(); }
  void hit(Creature& c) { c.hp -= 1; }
};

// Creates the shots and blasts of each frame.
class Gunner : public Instance {
 public:
  void onStep() override {
    World& w = world();
    Random& r = w.random();
    const auto point = [&](KindId k) {
      w.create(k, w.viewX + static_cast<double>(r.integer(0, 1136)),
               w.viewY + static_cast<double>(r.integer(0, 640)));
    };
    for (int i = 0; i < 3; ++i) point(shot);
    for (int i = 0; i < 5; ++i) point(blast);
  }
  KindId shot = -1, blast = -1;
};

const Registry& fieldRegistry() {
  static const Registry reg = [] {
    Registry r;
    r.sprite({"creature", 120, 80, 60, 40, Box{0, 0, 120, 80}, 1});
    r.sprite({"shot", 1, 1, 0, 0, Box{0, 0, 1, 1}, 1});
    r.sprite({"blast", 100, 100, 50, 50, Box{0, 0, 100, 100}, 1});
    // Each creature's step looks at nothing but itself and the view, and the
    // gunner's only makes shots: the world may move each right after its step.
    r.kind<Creature>("creature").sprite("creature").stepsAlone();
    r.kind<TurningCreature>("turning").sprite("creature").stepsAlone();
    r.kind<Shot>("shot").sprite("shot").collide("creature", &Shot::hit);
    r.kind<Blast>("blast").sprite("blast").collide("creature", &Blast::hit);
    r.kind<Gunner>("gunner").stepsAlone();
    r.room("field", 5120, 800);
    r.finalise();
    return r;
  }();
  return reg;
}

void BM_Field(benchmark::State& state) {
  const Registry& reg = fieldRegistry();
  HeadlessPlatform platform("desktop", "/nonexistent");
  World world(reg, platform, 12345);
  world.startRoom("field");
  auto* g = static_cast<Gunner*>(world.create("gunner", 0, 0));
  g->shot = world.kindId("shot");
  g->blast = world.kindId("blast");
  for (long i = 0; i < state.range(0); ++i) Creature::spawnCreature(world);
  FrameInput idle;
  for (int i = 0; i < 30; ++i) world.frame(idle);
  const std::uint64_t allocs = bench::allocations();
  for (auto _ : state) world.frame(idle);
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(bench::allocations() - allocs), benchmark::Counter::kAvgIterations);
  state.counters["instances"] = static_cast<double>(world.live().size());
}
BENCHMARK(BM_Field)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A field of creatures that turn by being replaced; the cost per instance
// should not grow with their number.
void BM_FieldTurning(benchmark::State& state) {
  const Registry& reg = fieldRegistry();
  HeadlessPlatform platform("desktop", "/nonexistent");
  World world(reg, platform, 12345);
  world.startRoom("field");
  Random& r = world.random();
  for (long i = 0; i < state.range(0); ++i)
    world.create(world.kindId("turning"), static_cast<double>(r.integer(0, 5119)),
                 static_cast<double>(r.integer(50, 700)));
  FrameInput idle;
  for (int i = 0; i < 30; ++i) world.frame(idle);
  for (auto _ : state) world.frame(idle);
  // Seconds per instance and frame (Google Benchmark prints it with a unit prefix: u = us).
  state.counters["per instance"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FieldTurning)->Arg(1200)->Arg(9700)->Unit(benchmark::kMillisecond);

// The floor: the same workload written by hand as tightly as it goes, with
// no runtime at all. The creatures are kept in draw order as 64-byte
// records, so one pass in sequence over them does each one's whole frame:
// its timer, its step, its movement and the room's edge, its test against
// the frame's shots (against the box around all of them first) and its
// drawing. The dead of a frame's hits are replaced at the start of the next,
// and their newcomers are merged into the order by the same pass, which
// writes the records into a second array.
class FieldFloor {
  struct C;

 public:
  explicit FieldFloor(std::uint64_t seed) : random_(seed) {}

  // A creature joins the order at the next frame, as the newcomers do.
  void spawn() {
    C c = make();
    step(c);
    fresh_.push_back(c);
  }

  void frame() {
    // Last frame's shots and blasts end; this frame's are made, and the box
    // around all of them.
    shots_.clear();
    Box all{kInf, kInf, -kInf, -kInf};
    for (int i = 0; i < 8; ++i) {
      const double x = viewX_ + static_cast<double>(random_.integer(0, 1136));
      const double y = viewY_ + static_cast<double>(random_.integer(0, 640));
      const S s = i < 3 ? S{{x, y, x + 1, y + 1}, 70} : S{{x - 50, y - 50, x + 50, y + 50}, 1};
      shots_.push_back(s);
      all = {std::min(all.left, s.box.left), std::min(all.top, s.box.top),
             std::max(all.right, s.box.right), std::max(all.bottom, s.box.bottom)};
    }
    // The dead are replaced: their newcomers take their first step now, to
    // know their place in the order.
    for (std::size_t d = 0; d < dead_; ++d) {
      C c = make();
      step(c);
      fresh_.push_back(c);
    }
    dead_ = 0;
    std::sort(fresh_.begin(), fresh_.end(), before);
    next_.resize(records_.size() + fresh_.size());
    canvas_.clear();
    const C* in = records_.data();
    const C* const inEnd = in + records_.size();
    const C* f = fresh_.data();
    const C* const fEnd = f + fresh_.size();
    C* out = next_.data();
    bool reorder = false;
    for (;;) {
      while (in != inEnd && in->hp <= 0) ++in;
      C c;
      if (f != fEnd && (in == inEnd || before(*f, *in)))
        c = *f++;
      else if (in != inEnd)
        c = *in++;
      else
        break;
      if (--c.timer == 0) {
        c.hs = -c.hs;
        c.timer = static_cast<int>(random_.integer(30, 300));
      }
      const double depth = c.depth;
      step(c);
      reorder |= c.depth != depth;
      c.x += c.hs;
      const double hw = std::fabs(60 * c.scale), hh = std::fabs(40 * c.scale);
      const Box b{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
      const std::uint8_t room = b.right < 0 || b.left > kW || b.bottom < 0 || b.top > kH ? kOutside
                                : b.left < 0 || b.right > kW || b.top < 0 || b.bottom > kH
                                    ? kTouching
                                    : kInside;
      if (room != c.room) {
        c.room = room;
        if (room == kTouching) c.hs = -c.hs;
      }
      if (b.overlaps(all)) {
        for (const S& s : shots_)
          if (b.overlaps(s.box)) c.hp -= s.damage;
        dead_ += c.hp <= 0;
      }
      canvas_.sprite(0, 0, c.x, c.y, c.scale, c.scale);
      *out++ = c;
    }
    next_.resize(static_cast<std::size_t>(out - next_.data()));
    records_.swap(next_);
    fresh_.clear();
    // A creature whose depth changed takes its new place, and the frame is
    // drawn again in the new order (never in this workload, where nothing
    // moves up or down the view).
    if (reorder) {
      std::stable_sort(records_.begin(), records_.end(), before);
      canvas_.clear();
      for (const C& c : records_) canvas_.sprite(0, 0, c.x, c.y, c.scale, c.scale);
    }
    for (std::size_t i = 0; i < shots_.size(); ++i)
      canvas_.sprite(i < 3 ? 1 : 2, 0, shots_[i].box.left + (i < 3 ? 0 : 50),
                     shots_[i].box.top + (i < 3 ? 0 : 50));
  }
  std::size_t size() const { return records_.size(); }

 private:
  static constexpr double kW = 5120, kH = 800;
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  static constexpr std::uint8_t kInside = 0, kTouching = 1, kOutside = 2;
  struct alignas(64) C {
    double x = 0, y = 0, hs = 0, hp = 20, scale = 1, depth = 0;
    std::uint64_t id = 0;
    std::int32_t timer = 0;
    std::uint8_t room = kInside;  // where its box was against the room
  };
  static_assert(sizeof(C) == 64);
  struct S {
    Box box;
    double damage;
  };
  C make() {
    C c;
    c.x = static_cast<double>(random_.integer(0, 5119));
    c.y = static_cast<double>(random_.integer(50, 700));
    c.hs = static_cast<double>(random_.integer(10, 30)) * (random_.integer(0, 1) ? 1 : -1);
    c.timer = static_cast<int>(random_.integer(30, 300));
    c.id = nextId_++;
    return c;
  }
  // The perspective rule.
  void step(C& c) const {
    const double ky = c.y - viewY_;
    if (ky > 0) {
      c.scale = 0.003 * ky;
      c.depth = 5000 - ky;
    }
  }
  // Draw order: higher depth first, equal depths in creation order.
  static bool before(const C& a, const C& b) {
    return a.depth > b.depth || (a.depth == b.depth && a.id < b.id);
  }
  Random random_;
  std::vector<C> records_, next_, fresh_;
  std::vector<S> shots_;
  std::size_t dead_ = 0;  // hit to death in the last frame
  Canvas canvas_;
  std::uint64_t nextId_ = 1;
  double viewX_ = 0, viewY_ = 0;
};

void BM_FieldFloor(benchmark::State& state) {
  FieldFloor floor(12345);
  for (long i = 0; i < state.range(0); ++i) floor.spawn();
  for (int i = 0; i < 30; ++i) floor.frame();
  for (auto _ : state) floor.frame();
  state.counters["instances"] = static_cast<double>(floor.size());
}
BENCHMARK(BM_FieldFloor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eg
