// The field workload: N creatures crossing a 5120 x 800 room, 3 shots and 5
// blasts a frame, with the runtime's whole frame (timers, steps, movement,
// collisions, drawing into the headless draw list).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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
    r.kind<Creature>("creature").sprite("creature");
    r.kind<TurningCreature>("turning").sprite("creature");
    r.kind<Shot>("shot").sprite("shot").collide("creature", &Shot::hit);
    r.kind<Blast>("blast").sprite("blast").collide("creature", &Blast::hit);
    r.kind<Gunner>("gunner");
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
BENCHMARK(BM_Field)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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

// The floor: the same workload written by hand over plain arrays, with no
// runtime at all (no kinds, no events, no phases beyond what the work needs):
// creatures in one array, their hit boxes bucketed into strips once a frame,
// the shots and blasts tested against the strips, the draw order sorted by
// depth and recorded into the same draw list.
class FieldFloor {
  struct C;

 public:
  explicit FieldFloor(std::uint64_t seed) : random_(seed) {}

  void spawn() { creatures_.push_back(make()); }
  C make() {
    C c;
    c.x = static_cast<double>(random_.integer(0, 5119));
    c.y = static_cast<double>(random_.integer(50, 700));
    c.hs = static_cast<double>(random_.integer(10, 30)) * (random_.integer(0, 1) ? 1 : -1);
    c.timer = static_cast<int>(random_.integer(30, 300));
    c.id = nextId_++;
    return c;
  }

  void frame() {
    // Timers: turn; last frame's shots and blasts end.
    for (C& c : creatures_)
      if (--c.timer == 0) {
        c.hs = -c.hs;
        c.timer = static_cast<int>(random_.integer(30, 300));
      }
    shots_.clear();
    // Steps: the dead are replaced, the living take their perspective.
    const std::size_t n = creatures_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (creatures_[i].hp <= 0) {
        creatures_[i] = make();  // takes the dead one's slot; drawn from the next frame
        continue;
      }
      C& c = creatures_[i];
      const double ky = c.y - viewY_;
      if (ky > 0) {
        c.scale = 0.003 * ky;
        c.depth = 5000 - ky;
      }
    }
    for (int i = 0; i < 8; ++i) {
      const double x = viewX_ + static_cast<double>(random_.integer(0, 1136));
      const double y = viewY_ + static_cast<double>(random_.integer(0, 640));
      shots_.push_back({x, y, i < 3 ? 0.0 : 50.0, i < 3 ? 70.0 : 1.0});
    }
    // Movement, hit boxes, the room's edge.
    for (C& c : creatures_) {
      c.x += c.hs;
      const double hw = 60 * c.scale, hh = 40 * c.scale;
      c.box = {c.x - std::fabs(hw), c.y - std::fabs(hh), c.x + std::fabs(hw), c.y + std::fabs(hh)};
      const bool touching =
          c.box.left < 0 || c.box.right > kW || c.box.top < 0 || c.box.bottom > kH;
      if (touching && !c.touching) c.hs = -c.hs;
      c.touching = touching;
    }
    // Collisions through strips of the room.
    std::fill(start_.begin(), start_.end(), 0);
    double maxW = 0;
    for (const C& c : creatures_) {
      ++start_[static_cast<std::size_t>(strip(c.box.left)) + 1];
      maxW = std::max(maxW, c.box.right - c.box.left);
    }
    for (std::size_t s = 1; s < start_.size(); ++s) start_[s] += start_[s - 1];
    fill_.assign(start_.begin(), start_.end() - 1);
    bucket_.resize(creatures_.size());
    for (std::size_t i = 0; i < creatures_.size(); ++i)
      bucket_[static_cast<std::size_t>(
          fill_[static_cast<std::size_t>(strip(creatures_[i].box.left))]++)] = static_cast<int>(i);
    for (const S& s : shots_) {
      const Box b{s.x - s.half, s.y - s.half, s.x + s.half + (s.half == 0 ? 1 : 0),
                  s.y + s.half + (s.half == 0 ? 1 : 0)};
      for (int st = strip(b.left - maxW); st <= strip(b.right); ++st)
        for (int e = start_[static_cast<std::size_t>(st)];
             e < start_[static_cast<std::size_t>(st) + 1]; ++e) {
          C& c = creatures_[static_cast<std::size_t>(bucket_[static_cast<std::size_t>(e)])];
          if (c.box.overlaps(b)) c.hp -= s.damage;
        }
    }
    // Drawing in order of depth.
    // The order is kept from the last frame: the replaced drop out, those
    // whose depth changed are taken out with the newcomers, sorted, and
    // merged back in.
    const auto before = [](const Key& a, const Key& b) {
      return a.depth > b.depth || (a.depth == b.depth && a.id < b.id);
    };
    changed_.clear();
    std::erase_if(order_, [&](const Key& k) {
      const C& c = creatures_[static_cast<std::size_t>(k.index)];
      if (c.id != k.id) return true;
      if (c.depth == k.depth) return false;
      changed_.push_back({c.depth, c.id, k.index});
      return true;
    });
    drawn_.resize(creatures_.size(), 0);
    for (std::size_t i = 0; i < creatures_.size(); ++i)
      if (drawn_[i] != creatures_[i].id) {
        drawn_[i] = creatures_[i].id;
        changed_.push_back({creatures_[i].depth, creatures_[i].id, static_cast<int>(i)});
      }
    std::sort(changed_.begin(), changed_.end(), before);
    merged_.resize(order_.size() + changed_.size());
    std::merge(order_.begin(), order_.end(), changed_.begin(), changed_.end(), merged_.begin(),
               before);
    order_.swap(merged_);
    canvas_.clear();
    for (const Key& k : order_) {
      const C& c = creatures_[static_cast<std::size_t>(k.index)];
      canvas_.sprite(0, 0, c.x, c.y, c.scale, c.scale);
    }
    for (const S& s : shots_) canvas_.sprite(s.half == 0 ? 1 : 2, 0, s.x, s.y);
  }
  std::size_t size() const { return creatures_.size(); }

 private:
  static constexpr double kW = 5120, kH = 800, kStrip = 128;
  static int strip(double x) {
    return std::clamp(static_cast<int>(std::floor(x / kStrip)) + 1, 0, kStrips - 1);
  }
  static constexpr int kStrips = static_cast<int>(kW / kStrip) + 2;
  struct C {
    double x = 0, y = 0, hs = 0, hp = 20, scale = 1, depth = 0;
    Box box;
    int timer = 0;
    bool touching = false;
    std::uint64_t id = 0;
  };
  struct S {
    double x, y, half, damage;
  };
  struct Key {
    double depth;
    std::uint64_t id;
    int index;
  };
  Random random_;
  std::vector<C> creatures_;
  std::vector<S> shots_;
  std::vector<int> start_ = std::vector<int>(kStrips + 1), fill_, bucket_;
  std::vector<Key> order_, changed_, merged_;
  std::vector<std::uint64_t> drawn_;  // id of the creature each slot last put in the order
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
BENCHMARK(BM_FieldFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eg
