// The runtime's frame: event order, timers, removal, rooms, collisions, paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runtime/canvas.h"
#include "runtime/headless/headless_platform.h"
#include "runtime/world.h"

namespace eg {
namespace {

std::vector<std::string>* gLog = nullptr;
void note(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

// Records which of its handlers ran, in order.
class Probe : public Instance {
 public:
  void onCreate() override { note("create"); }
  void onStep() override { note("step"); }
  void onTimer(int n) override { note("timer" + std::to_string(n)); }
  void onPressOn() override { note("presson"); }
  void onReleaseOn() override { note("releaseon"); }
  void onPress() override { note("press"); }
  void onRelease() override { note("release"); }
  void onHeld() override { note("held"); }
  void onKeyPress(int c) override { note("key" + std::to_string(c)); }
  void onRoomEdge() override { note("edge"); }
  void onLeaveRoom() override { note("leave"); }
  void onDraw(Canvas& c) override {
    note("draw");
    drawSelf(c);
  }
  void onDrawScreen(Canvas&) override { note("screen"); }
  void onDestroy() override { note("destroy"); }
  void hit(Instance&) { note("collide"); }
};

// Arms its timer 0 every time it fires: periodic.
class Ticker : public Instance {
 public:
  void onCreate() override { arm(0, 3); }
  void onTimer(int) override {
    note("tick" + std::to_string(world().frameCount()));
    arm(0, 3);
  }
};

// Creates a probe in its step; removes itself in its timer 1.
class Maker : public Instance {
 public:
  void onStep() override {
    if (!made) made = world().create("probe", 50, 50) != nullptr;
  }
  void onTimer(int n) override {
    if (n == 1) destroy();
  }
  bool made = false;
};

class Target : public Instance {};

// Logs "id:timer@frame" when a timer fires, then runs its action.
class Clock : public Instance {
 public:
  void onTimer(int n) override {
    note(std::to_string(id()) + ":" + std::to_string(n) + "@" +
         std::to_string(world().frameCount()));
    if (act) act(n);
  }
  std::function<void(int)> act;
};

// In its drawing removes its victim and creates a target (drawn from the next frame).
class Reaper : public Instance {
 public:
  void onDraw(Canvas& c) override {
    drawSelf(c);
    if (victim) victim->destroy(), victim = nullptr, world().create("target", 1, 1);
  }
  Instance* victim = nullptr;
};

class WorldTest : public ::testing::Test {
 protected:
  static Registry makeRegistry() {
    Registry reg;
    reg.sprite({"box", 100, 100, 50, 50, Box{0, 0, 100, 100}, 4});
    reg.group("targets");
    reg.kind<Probe>("probe").sprite("box").collide("targets", &Probe::hit);
    reg.kind<Ticker>("ticker");
    reg.kind<Maker>("maker");
    reg.kind<Clock>("clock");
    reg.kind<Target>("target").sprite("box").parent("targets");
    reg.kind<Reaper>("reaper").sprite("box");
    reg.path({"zigzag", {{0, 0}, {10, 0}, {10, 10}}});
    reg.room("a", 1000, 600).placements = {{"probe", 500, 300}};
    reg.room("b", 1000, 600).placements = {{"ticker", 0, 0}};
    reg.finalise();
    return reg;
  }
  WorldTest() { gLog = &log; }
  ~WorldTest() override { gLog = nullptr; }
  void frame(FrameInput in = {}) { world.frame(in); }

  Registry reg = makeRegistry();
  HeadlessPlatform platform{"desktop", "/nonexistent"};
  std::vector<std::string> log;
  World world{reg, platform, 1};
};

TEST_F(WorldTest, FrameRunsItsPhasesInOrder) {
  world.startRoom("a");
  Instance* p = world.first(world.kindId("probe"));
  p->arm(2, 1);
  world.create("target", 520, 300);
  log.clear();
  FrameInput in;
  in.pressed = in.pointerDown = true;
  in.x = 500, in.y = 300;
  in.keysPressed = {8};
  frame(in);
  const std::vector<std::string> want = {"timer2", "key8",    "presson", "press", "held",
                                         "step",   "collide", "draw",    "screen"};
  EXPECT_EQ(log, want);
  log.clear();
  FrameInput up;
  up.released = true;
  up.x = 500, up.y = 300;
  frame(up);
  EXPECT_EQ(
      log, (std::vector<std::string>{"releaseon", "release", "step", "collide", "draw", "screen"}));
}

TEST_F(WorldTest, TimerFiresOnceAfterItsCountAndRearmingMakesItPeriodic) {
  world.startRoom("b");
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(log, (std::vector<std::string>{"tick3", "tick6", "tick9"}));
}

TEST_F(WorldTest, RearmingReplacesTheCountAndDisarmedTimersStay) {
  world.startRoom("a");
  Instance* p = world.first(world.kindId("probe"));
  p->arm(0, 5);
  frame(), frame();
  p->arm(0, 5);  // replaces the count under way
  EXPECT_EQ(p->timer(0), 5);
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "timer0"), 0);
  frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "timer0"), 1);
  EXPECT_EQ(p->timer(0), -1);
}

TEST_F(WorldTest, TimersDueTogetherFireInCreationOrderAndSeeChangesMadeMeanwhile) {
  world.startRoom("a");
  Instance* probe = world.first(world.kindId("probe"));
  const auto clock = [&] { return static_cast<Clock*>(world.create("clock", 0, 0)); };
  Clock *a = clock(), *b = clock(), *c = clock(), *d = clock();  // ids 2 to 5
  a->arm(1, 2), a->arm(0, 2);
  b->arm(0, 2), b->arm(2, 2), b->arm(7, 4);
  c->arm(5, 2), c->arm(4, 2);
  d->arm(0, 2);
  // a's timer 1 disarms one of b's due timers, re-arms the other, removes c
  // and arms one of its own for the next phase.
  a->act = [&](int n) {
    if (n != 1) return;
    b->disarm(0);
    b->arm(2, 3);
    c->destroy();
    a->arm(3, 1);
  };
  log.clear();
  frame();
  EXPECT_EQ(a->timer(0), 1);
  frame();
  using Log = std::vector<std::string>;
  const auto fired = [&] {  // the clocks' lines only
    Log out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                 [](const std::string& s) { return s.find('@') != std::string::npos; });
    return out;
  };
  EXPECT_EQ(fired(), (Log{"2:0@2", "2:1@2", "5:0@2"}));
  EXPECT_EQ(b->timer(0), -1);
  EXPECT_EQ(b->timer(2), 3);
  frame(), frame(), frame();
  EXPECT_EQ(fired(), (Log{"2:0@2", "2:1@2", "5:0@2", "2:3@3", "3:7@4", "3:2@5"}));
  // A frozen world counts no timer down.
  log.clear();
  d->arm(0, 2);
  world.freeze(*probe);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(d->timer(0), 2);
  world.thaw();
  frame();
  EXPECT_TRUE(fired().empty());
  frame();
  EXPECT_EQ(fired(), (Log{"5:0@10"}));
}

// The world keeps each instance's timers and path beside it and hands the
// record of a freed instance to the next: nothing of the old one shows.
TEST_F(WorldTest, ANewInstanceInheritsNoTimerOrPathFromARemovedOne) {
  world.startRoom("a");
  auto* old = static_cast<Clock*>(world.create("clock", 10, 10));
  old->arm(0, 2);
  old->arm(3, 1);
  old->startPath(world.registry().paths().find("zigzag"), 5);
  frame();
  const std::string oldId = std::to_string(old->id());
  old->destroy();
  frame();  // freed at this frame's end
  auto* fresh = static_cast<Clock*>(world.create("clock", 20, 20));
  for (int t = 0; t < kTimerCount; ++t) EXPECT_EQ(fresh->timer(t), -1) << t;
  const Instance::PathState p = fresh->pathState();
  EXPECT_EQ(p.path, -1);
  EXPECT_EQ(p.speed, 0);
  EXPECT_EQ(p.position, 0);
  fresh->arm(1, 2);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(fresh->x, 20);
  std::vector<std::string> fired;
  std::copy_if(log.begin(), log.end(), std::back_inserter(fired),
               [](const std::string& s) { return s.find('@') != std::string::npos; });
  EXPECT_EQ(fired,
            (std::vector<std::string>{oldId + ":3@1", std::to_string(fresh->id()) + ":1@4"}));
}

TEST_F(WorldTest, LongTimersFireOnTheirFrameAmongShortOnes) {
  world.startRoom("b");
  auto* c = static_cast<Clock*>(world.create("clock", 0, 0));  // id 2, after the ticker
  c->arm(0, 700), c->arm(1, 700 - 256), c->arm(2, 700 - 512), c->arm(3, 1);
  c->act = [&](int n) {
    if (n == 3 && world.frameCount() < 700) c->arm(3, 1);
  };
  for (int i = 0; i < 699; ++i) frame();
  EXPECT_EQ(c->timer(0), 1);
  frame();
  std::vector<std::string> fired;
  for (const std::string& s : log)
    if (s.find('@') != std::string::npos && s[2] != '3') fired.push_back(s);
  EXPECT_EQ(fired, (std::vector<std::string>{"2:2@188", "2:1@444", "2:0@700"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "2:3@700"), 1);
}

TEST_F(WorldTest, CreatedDuringAPhaseJoinsFromTheNextPhase) {
  world.startRoom("b");
  world.create("maker", 0, 0);
  log.clear();
  frame();
  // made in the maker's step: created at once, not stepped this frame, drawn.
  EXPECT_EQ(log, (std::vector<std::string>{"create", "draw", "screen"}));
  EXPECT_EQ(world.count(world.kindId("probe")), 1);
}

TEST_F(WorldTest, RemovalRunsTheHandlerAtOnceAndRoomChangesDoNot) {
  world.startRoom("a");
  Instance* p = world.first(world.kindId("probe"));
  log.clear();
  p->destroy();
  EXPECT_EQ(log, (std::vector<std::string>{"destroy"}));
  EXPECT_EQ(world.count(world.kindId("probe")), 0);
  world.startRoom("a");
  log.clear();
  world.gotoRoom("b");
  frame();  // the change takes effect at the end of the frame
  EXPECT_EQ(world.room().name, "b");
  EXPECT_EQ(std::count(log.begin(), log.end(), "destroy"), 0);
  EXPECT_EQ(world.count(world.kindId("probe")), 0);
}

TEST_F(WorldTest, RestartCreatesTheRoomAnew) {
  world.startRoom("a");
  Instance* p = world.first(world.kindId("probe"));
  const auto oldId = p->id();
  p->x = 10;
  world.restartRoom();
  frame();
  Instance* q = world.first(world.kindId("probe"));
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q->id(), oldId);
  EXPECT_EQ(q->x, 500);
  EXPECT_EQ(world.count(world.kindId("probe")), 1);
}

TEST_F(WorldTest, CollisionsUseTheHitBoxAtTheCurrentScaleAndGroups) {
  world.startRoom("a");  // probe at (500, 300), box 100 x 100 centred
  Instance* t = world.create("target", 640, 300);
  frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "collide"), 0);  // 550 < 590
  t->setScale(2);                                               // now spans 540 .. 740
  log.clear();
  frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "collide"), 1);
  log.clear();
  frame();  // every frame of overlap, not once per contact
  EXPECT_EQ(std::count(log.begin(), log.end(), "collide"), 1);
  EXPECT_EQ(world.count(world.kindId("targets")), 1);
}

TEST_F(WorldTest, BroadPhaseFindsEveryOverlapAmongMany) {
  world.startRoom("a");
  for (int i = 0; i < 200; ++i) world.create("target", 5.0 * i, 300);
  frame();
  // probe spans 450..550; targets span x-50..x+50: those with x in 400..600.
  EXPECT_EQ(std::count(log.begin(), log.end(), "collide"), 41);
}

// Logs each collision it handles as "tester>partner".
class Pairer : public Instance {
 public:
  void hit(Instance& other) { note(std::to_string(id()) + ">" + std::to_string(other.id())); }
};

// Many testers (more than the 64 the broad phase takes at once), some of
// them also targets of each other, among targets of every width, partly or
// wholly outside the room on both sides: every overlap is handled, and in
// the order testers are created, then by the strip (128 units wide, those
// outside the room in the first or the last) of the partner's left edge,
// then by its creation.
TEST(CollisionOrderTest, EveryOverlapIsHandledInTheOrderOfTestersStripsAndCreation) {
  Registry reg;
  reg.sprite({"box", 100, 100, 50, 50, Box{0, 0, 100, 100}, 1});
  reg.group("things");
  reg.kind<Pairer>("tester").sprite("box").parent("things").collide("things", &Pairer::hit);
  reg.kind<Target>("target").sprite("box").parent("things");
  reg.room("r", 1000, 600);
  reg.finalise();
  HeadlessPlatform platform{"desktop", "/nonexistent"};
  World world{reg, platform, 1};
  world.startRoom("r");
  Random r(7);
  std::vector<Instance*> testers, all;
  for (int i = 0; i < 400; ++i) {
    const bool tester = i % 5 == 0;
    Instance* inst =
        world.create(tester ? "tester" : "target", static_cast<double>(r.integer(-400, 1400)),
                     static_cast<double>(r.integer(0, 600)));
    inst->setScale(static_cast<double>(r.integer(1, 40)) / 10);  // 10 to 400 units wide
    all.push_back(inst);
    if (tester) testers.push_back(inst);
  }
  ASSERT_GT(testers.size(), 64u);
  std::vector<std::string> log;
  gLog = &log;
  world.frame(FrameInput{});
  gLog = nullptr;

  const auto strip = [](double x) {
    return std::clamp(static_cast<int>(std::floor(x / 128)) + 1, 0, 9);  // 1000 wide: 0 .. 9
  };
  std::vector<std::string> expected;
  for (const Instance* t : testers) {
    std::vector<const Instance*> met;
    for (const Instance* o : all)
      if (o != t && o->bbox().overlaps(t->bbox())) met.push_back(o);
    std::stable_sort(met.begin(), met.end(), [&](const Instance* a, const Instance* b) {
      return strip(a->bbox().left) < strip(b->bbox().left);
    });
    for (const Instance* o : met)
      expected.push_back(std::to_string(t->id()) + ">" + std::to_string(o->id()));
  }
  EXPECT_GT(expected.size(), 100u);
  EXPECT_EQ(log, expected);
}

// Kinds whose steps look only at themselves: walkers that take their scale
// and depth from their height, turn at the room's edge and, when hit to
// death, are replaced; a sower that makes walkers and darts now and then.
class Walker : public Instance {
 public:
  static inline int deaths = 0;
  double hp = 3;
  void onCreate() override { hspeed = static_cast<double>(world().random().integer(-9, 9)); }
  void onStep() override {
    if (hp <= 0) {
      ++deaths;
      destroy();
      world().create("walker", static_cast<double>(world().random().integer(0, 999)),
                     static_cast<double>(world().random().integer(0, 599)));
      return;
    }
    setScale(0.2 + y / 300);
    depth = 600 - y;
  }
  void onRoomEdge() override { hspeed = -hspeed; }
};
class Dart : public Instance {
 public:
  void onCreate() override { arm(0, 2); }
  void onTimer(int) override { destroy(); }
  void hit(Walker& w) { w.hp -= 1; }
};
class Sower : public Instance {
 public:
  void onStep() override {
    Random& r = world().random();
    for (int i = 0; i < 4; ++i)
      world().create("dart", static_cast<double>(r.integer(0, 999)),
                     static_cast<double>(r.integer(0, 599)));
    if (r.integer(0, 3) == 0)
      world().create("walker", static_cast<double>(r.integer(0, 999)),
                     static_cast<double>(r.integer(0, 599)));
  }
};

// A world whose kinds all step alone moves each instance right after its
// step; no frame may come out different from the two phases run apart.
TEST(StepsAloneTest, MovingRightAfterTheStepChangesNothing) {
  const auto makeRegistry = [](bool alone) {
    Registry reg;
    reg.sprite({"box", 40, 40, 20, 20, Box{0, 0, 40, 40}, 1});
    reg.sprite({"dart", 30, 30, 15, 15, Box{0, 0, 30, 30}, 1});
    KindBuilder walker = reg.kind<Walker>("walker").sprite("box");
    KindBuilder sower = reg.kind<Sower>("sower");
    if (alone) walker.stepsAlone(), sower.stepsAlone();
    reg.kind<Dart>("dart").sprite("dart").collide("walker", &Dart::hit);
    reg.room("r", 1000, 600);
    reg.finalise();
    return reg;
  };
  const Registry apart = makeRegistry(false), alone = makeRegistry(true);
  HeadlessPlatform platform{"desktop", "/nonexistent"};
  World a{apart, platform, 5}, b{alone, platform, 5};
  for (World* w : {&a, &b}) {
    w->startRoom("r");
    w->create("sower", 0, 0);
    for (int i = 0; i < 150; ++i)
      w->create("walker", static_cast<double>(w->random().integer(0, 999)),
                static_cast<double>(w->random().integer(0, 599)));
  }
  const auto state = [](const World& w) {
    std::vector<std::array<double, 5>> out;
    for (const Instance* i : w.live())
      out.push_back({static_cast<double>(i->id()), i->x, i->y, i->depth, i->hspeed});
    return out;
  };
  Walker::deaths = 0;
  for (int f = 0; f < 80; ++f) {
    SCOPED_TRACE(f);
    a.frame(FrameInput{});
    b.frame(FrameInput{});
    ASSERT_EQ(a.canvas().commands(), b.canvas().commands());
    ASSERT_EQ(state(a), state(b));
  }
  EXPECT_GT(Walker::deaths / 2, 50);  // in each world, many hit to death and replaced
}

TEST_F(WorldTest, RoomEdgeAndLeavingAreRaisedWhenTheyBegin) {
  world.startRoom("a");
  Instance* p = world.first(world.kindId("probe"));
  p->hspeed = 100;  // 500 -> ... box right edge passes 1000 at x > 950
  log.clear();
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "edge"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "leave"), 1);
}

TEST_F(WorldTest, PathStartsAtTheInstanceAndGoesOnFromItsEnd) {
  world.startRoom("a");
  Instance* p = world.first(world.kindId("probe"));
  p->startPath(world.registry().paths().find("zigzag"), 5);
  const double want[][2] = {{505, 300}, {510, 300}, {510, 305}, {510, 310}, {515, 310}};
  for (const auto& w : want) {
    frame();
    EXPECT_DOUBLE_EQ(p->x, w[0]);
    EXPECT_DOUBLE_EQ(p->y, w[1]);
  }
}

// A frame that runs several laps (or, at a speed far beyond the path's
// length, more laps than could be counted one by one) ends at once.
TEST_F(WorldTest, PathSpeedOfManyLapsWrapsInOneStep) {
  const struct { double speed, x, y; } cases[] = {{65, 535, 330}, {1e18, 500 + 5e17, 300 + 5e17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    world.startRoom("a");
    Instance* p = world.first(world.kindId("probe"));
    p->startPath(world.registry().paths().find("zigzag"), c.speed);
    frame();
    EXPECT_DOUBLE_EQ(p->x, c.x);
    EXPECT_DOUBLE_EQ(p->y, c.y);
  }
}

TEST_F(WorldTest, DrawingGoesFromHighDepthToLowAndKeyAreasRaiseCodes) {
  world.startRoom("b");
  Instance* a = world.create("target", 10, 10);
  Instance* b = world.create("target", 20, 20);
  a->depth = 10, b->depth = 20;
  world.addKeyArea(Box{0, 0, 50, 50}, 98);
  world.addKeyArea(Box{0, 0, 50, 50}, 98);  // registering again keeps one
  Instance* probe = world.create("probe", 900, 500);
  probe->depth = -5;
  log.clear();
  FrameInput in;
  in.pressed = in.pointerDown = true;
  in.x = in.y = 10;
  frame(in);
  EXPECT_EQ(std::count(log.begin(), log.end(), "key98"), 1);
  std::vector<double> xs;
  for (const auto& c : world.canvas().commands())
    if (c.type == DrawCommand::Type::Sprite) xs.push_back(c.x);
  EXPECT_EQ(xs, (std::vector<double>{20, 10, 900}));
}

// Draws one frame and checks that it drew the living visible instances by
// depth, high first, equal depths in creation order; an instance made while
// the frame drew is drawn from the next one.
void frameDrawnInOrder(World& world, int frameNo) {
  std::uint64_t made = 0;
  for (const Instance* i : world.live()) made = std::max(made, i->id());
  world.frame(FrameInput{});
  std::vector<const Instance*> want;
  for (const Instance* i : world.live())
    if (i->visible && i->hasHitBox() && i->id() <= made) want.push_back(i);
  std::stable_sort(want.begin(), want.end(),
                   [](const Instance* a, const Instance* b) { return a->depth > b->depth; });
  std::vector<std::uint64_t> drawn, wanted;
  for (const auto& c : world.canvas().commands())
    if (c.type == DrawCommand::Type::Sprite) drawn.push_back(c.owner);
  for (const Instance* i : want) wanted.push_back(i->id());
  EXPECT_EQ(drawn, wanted) << "frame " << frameNo;
}

// The draw order is kept from frame to frame; whatever changes between two
// frames (depths, visibility, removals before or during the drawing, new
// instances), each frame draws the living visible instances by depth, high
// first, equal depths in creation order.
TEST_F(WorldTest, KeptDrawOrderFollowsEveryChange) {
  world.startRoom("b");
  std::vector<Instance*> all;
  for (int i = 0; i < 12; ++i) {
    all.push_back(world.create("target", i, 0));
    all.back()->depth = i % 4;
  }
  auto* reaper = static_cast<Reaper*>(world.create("reaper", 100, 0));
  reaper->depth = 10;
  all.push_back(reaper);
  const auto frameInOrder = [&](int frameNo) { frameDrawnInOrder(world, frameNo); };
  // Per frame: which instance (index into all) changes, and how.
  // NewHidden makes another target (the next index of all), hidden from the
  // start.
  enum Op { Depth, Hide, Show, Remove, ReapInDraw, NewHidden };
  const struct {
    int who;
    Op op;
    double depth;
  } steps[] = {{3, Depth, 7},      {5, Hide, 0},       {3, Depth, 0},      {5, Show, 0},
               {0, Remove, 0},     {7, Depth, 2},      {9, ReapInDraw, 0}, {2, Hide, 0},
               {11, Depth, 9},     {2, Show, 0},       {4, Remove, 0},     {6, ReapInDraw, 0},
               {8, Depth, 10},     {13, NewHidden, 1}, {13, Depth, 3},     {13, Show, 0},
               {14, NewHidden, 0}, {14, Remove, 0},    {1, Hide, 0},       {1, Remove, 0},
               {10, Hide, 0},      {10, Depth, 8},     {10, Show, 0}};
  frameInOrder(0);
  int n = 1;
  for (const auto& s : steps) {
    if (s.op == NewHidden) {
      all.push_back(world.create("target", 50, 0));
      all.back()->visible = false;
    }
    Instance* who = all[static_cast<std::size_t>(s.who)];
    switch (s.op) {
      case Depth:
        who->depth = s.depth;
        break;
      case Hide:
        who->visible = false;
        break;
      case Show:
        who->visible = true;
        break;
      case Remove:
        who->destroy();
        break;
      case ReapInDraw:
        reaper->victim = who;
        break;
      case NewHidden:
        who->depth = s.depth;
        break;
    }
    // The reaper draws first (the highest depth), so its victim is not drawn
    // in that frame; the frame after draws what stands.
    frameInOrder(n++);
    if (s.op == ReapInDraw) frameInOrder(n++);
  }
}

// Takes a depth in its step, or in its collision with a nudger (after the
// motion pass), when one is given.
class Drifter : public Instance {
 public:
  void onStep() override {
    if (stepDepth) depth = *stepDepth, stepDepth.reset();
  }
  std::optional<double> stepDepth, nudgeDepth;
};

class Nudger : public Instance {
 public:
  void nudge(Drifter& d) {
    if (d.nudgeDepth) d.depth = *d.nudgeDepth, d.nudgeDepth.reset();
  }
};

// Where every kind draws itself plainly, the drawing pass checks the order as
// it draws; depths changed in a step are set aside by the motion pass, the
// others found while drawing. Each frame still draws in depth order.
TEST(PlainDrawOrderTest, KeptDrawOrderFollowsEveryChange) {
  Registry reg;
  reg.sprite({"box", 100, 100, 50, 50, Box{0, 0, 100, 100}, 1});
  reg.kind<Drifter>("drifter").sprite("box").stepsAlone();
  reg.kind<Nudger>("nudger").sprite("box").collide("drifter", &Nudger::nudge);
  reg.room("r", 1000, 600);
  reg.finalise();
  HeadlessPlatform platform{"desktop", "/nonexistent"};
  World world{reg, platform, 1};
  world.startRoom("r");
  std::vector<Drifter*> all;
  const auto make = [&](double depth) {
    all.push_back(static_cast<Drifter*>(world.create("drifter", 10, 10)));
    all.back()->depth = depth;
  };
  for (int i = 0; i < 10; ++i) make(i % 3);
  world.create("nudger", 10, 10)->depth = 1;
  // Per frame: which drifter changes, and how. StepThenNudge takes one
  // depth in the step and another after the motion pass; New makes another
  // drifter (the next index of all), NewHidden one hidden from the start;
  // StepHidden hides one whose step changes its depth.
  enum Op { Step, Nudge, StepThenNudge, StepHidden, Between, Hide, Show, Remove, New, NewHidden };
  const struct {
    int who;
    Op op;
    double depth;
  } steps[] = {{3, Step, 7},    {3, Step, 0},          {5, Nudge, 4},         {5, Step, 4},
               {7, Between, 2}, {8, StepThenNudge, 9}, {8, StepThenNudge, 2}, {2, Hide, 0},
               {2, Step, 6},    {2, Show, 0},          {4, Step, -1},         {4, Remove, 0},
               {10, New, 5},    {10, Step, 1},         {11, NewHidden, 3},    {11, Show, 0},
               {11, Step, 8},   {1, Step, 1},          {6, Nudge, 1},         {9, StepHidden, 3},
               {9, Nudge, 0},   {9, Show, 0}};
  frameDrawnInOrder(world, 0);
  int n = 1;
  for (const auto& s : steps) {
    if (s.op == New || s.op == NewHidden) make(s.depth);
    Drifter* who = all[static_cast<std::size_t>(s.who)];
    switch (s.op) {
      case Step:
        who->stepDepth = s.depth;
        break;
      case Nudge:
        who->nudgeDepth = s.depth;
        break;
      case StepThenNudge:
        who->stepDepth = s.depth, who->nudgeDepth = s.depth + 0.5;
        break;
      case StepHidden:
        who->stepDepth = s.depth, who->visible = false;
        break;
      case Between:
        who->depth = s.depth;
        break;
      case Hide:
        who->visible = false;
        break;
      case Show:
        who->visible = true;
        break;
      case Remove:
        who->destroy();
        break;
      case New:
        break;
      case NewHidden:
        who->visible = false;
        break;
    }
    frameDrawnInOrder(world, n++);
    frameDrawnInOrder(world, n++);
  }
}

TEST(RandomTest, SameSeedSameSequenceAndBothBoundsOccur) {
  Random a(42), b(42);
  bool lo = false, hi = false;
  for (int i = 0; i < 2000; ++i) {
    const long long v = a.integer(10, 30);
    ASSERT_EQ(v, b.integer(10, 30));
    ASSERT_GE(v, 10);
    ASSERT_LE(v, 30);
    lo = lo || v == 10;
    hi = hi || v == 30;
  }
  EXPECT_TRUE(lo && hi);
  EXPECT_EQ(a.integer(5, 5), 5);
  const double r = a.real(4, 8);
  EXPECT_TRUE(r >= 4 && r < 8);
}

}  // namespace
}  // namespace eg

namespace eg {
namespace {

// A room whose layout the game picks at each of its starts: the variant keeps
// the room's name, so a restart starts the same room and asks again.
TEST(RoomVariantTest, TheResolverPicksTheLayoutAtEveryStartOfTheRoom) {
  Registry reg;
  reg.kind<Ticker>("ticker");
  reg.kind<Maker>("maker");
  reg.room("field", 1000, 600).placements = {{"ticker", 0, 0}};
  RoomDef& tall = reg.roomVariant("field", 1000, 6000);
  tall.placements = {{"maker", 0, 0}, {"maker", 0, 0}};
  bool wantTall = false;
  reg.setRoomResolver([&](const RoomDef& room, const World&) -> const RoomDef* {
    return room.name == "field" && wantTall ? &tall : nullptr;
  });
  reg.finalise();
  HeadlessPlatform platform{"desktop", "/nonexistent"};
  World w(reg, platform);
  w.startRoom("field");
  EXPECT_EQ(w.count("ticker"), 1);
  EXPECT_EQ(w.room().height, 600);
  wantTall = true;
  w.restartRoom();
  w.applyRoomChange();
  EXPECT_EQ(w.room().name, "field");
  EXPECT_EQ(w.room().height, 6000);
  EXPECT_EQ(w.count("maker"), 2);
  EXPECT_EQ(w.count("ticker"), 0);
  wantTall = false;
  w.gotoRoom("field");
  w.applyRoomChange();
  EXPECT_EQ(w.count("ticker"), 1);
}

TEST(RoomVariantTest, AVariantThatPlacesAnUnknownKindIsCaughtAtRegistration) {
  Registry reg;
  reg.room("field");
  reg.roomVariant("field", 100, 100).placements = {{"nothing", 0, 0}};
  EXPECT_THROW(reg.finalise(), std::runtime_error);
}

}  // namespace
}  // namespace eg
