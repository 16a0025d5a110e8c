// The field workload: N creatures crossing a 5120 x 800 room, 3 shots and 5
// blasts a frame, with the runtime's whole frame (timers, steps, movement,
// collisions, drawing into the headless draw list).
#include <benchmark/benchmark.h>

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
  for (auto _ : state) world.frame(idle);
  state.counters["instances"] = static_cast<double>(world.live().size());
}
BENCHMARK(BM_Field)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eg
