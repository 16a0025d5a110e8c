// The battlefield: the march and its spawners, enemy fire and defences, on a
// bare field with the game's kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "campaign/battlefield.h"
#include "wildlife/field_fixture.h"

namespace eg::test {
namespace {

// Looks up one double field by name through the fields() visit of an instance. A match leaves its
// address in found; with no match found stays null, and of two fields with the same name the later
// one wins.
class FieldReader : public FieldVisitor {
 public:
  explicit FieldReader(std::string_view name) : name_(name) {}
  void field(std::string_view name, double& value) override {
    if (name == name_) found = &value;
  }
  double* found = nullptr;

 private:
  // A view, not a copy: the text passed in has to outlive the reader.
  std::string_view name_;
};

// Gives direct access to a field that an instance shows through fields(). The result refers into
// the instance itself, so it follows later frames and can be written, but it must not be used once
// the instance is gone. An unknown name throws, so a misspelt field fails the test instead of
// reading through a null pointer.
double& own(Instance& i, std::string_view name) {
  FieldReader r(name);
  i.fields(r);
  if (!r.found) throw std::runtime_error("no field " + std::string(name));
  return *r.found;
}

// A rifle tap at the middle of an instance's hit box: press, then release.
void shoot(Field& f, Instance& at) {
  // The box is copied before the shot, because the shot may remove the instance. It lies in room
  // coordinates while a press is given in view coordinates, hence the view origin is taken off.
  const Box b = at.bbox();
  f.press((b.left + b.right) / 2 - f.world.viewX, (b.top + b.bottom) / 2 - f.world.viewY);
  // The press needs a frame of its own; the shot comes in the release frame.
  f.step();
  f.release();
  f.step();
}

Instance* first(Field& f, std::string_view kind) { return f.world.first(f.world.kindId(kind)); }

// Collects first and lets the caller loop afterwards. The pointers hold only as long as the
// instances do, so fetch them again after a step.
std::vector<Instance*> all(Field& f, std::string_view kind) {
  std::vector<Instance*> out;
  f.world.each(f.world.kindId(kind), [&](Instance& i) { out.push_back(&i); });
  return out;
}

TEST(MarchTest, ThePlayerMarchesAndCreatesItsSpawnersByMode) {
  struct Case {
    int mode;
    double vspeed;
    int spawn, spawn2, spawn3;
    double ahead;
  };
  // Up is negative y: from 13000, modes 1 and 3 put their spawners at 13000 - 900 = 12100 and mode
  // 2 at 12750. Modes 0, 4 and 7 make no spawner, so their 0 ahead is not compared with anything.
  const Case cases[] = {{0, 0, 0, 0, 0, 0},    {1, -3, 1, 1, 0, 900}, {2, 0, 1, 0, 0, 250},
                        {3, -3, 1, 1, 1, 900}, {4, 0, 0, 0, 0, 0},    {7, 0, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    Field f;
    f.state().mode = c.mode;
    Instance* p = f.make("player", 568, 13000);
    EXPECT_DOUBLE_EQ(p->vspeed, c.vspeed);
    EXPECT_EQ(f.count("spawn"), c.spawn);
    EXPECT_EQ(f.count("spawn2"), c.spawn2);
    EXPECT_EQ(f.count("spawn3"), c.spawn3);
    for (const char* kind : {"spawn", "spawn2", "spawn3"})
      for (Instance* s : all(f, kind)) {
        EXPECT_DOUBLE_EQ(s->x, 568);
        EXPECT_DOUBLE_EQ(s->y, 13000 - c.ahead);
      }
  }
}

TEST(MarchTest, TheUpKeyMarchesFastAndItsReleaseAndDieStopThePlayerInEveryMode) {
  for (int mode : {0, 1, 3, 4}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Field f;
    f.state().mode = mode;
    // Both counters stay above zero so that the stop rules of modes 1 and 3 cannot be what halts
    // the player here.
    f.state().enemy_require = 5;
    f.state().rescue_require = 5;
    Instance* p = f.make("player", 568, 700);
    f.input.keysPressed = {kKeyUp};
    f.step();
    EXPECT_DOUBLE_EQ(p->vspeed, -5);
    EXPECT_DOUBLE_EQ(f.world.background.vspeed, 2);
    f.input.keysReleased = {kKeyUp};
    f.step();
    // Without this the next frame would see the key released again, and the stop expected from die
    // could come from the key.
    f.input.keysReleased.clear();
    EXPECT_DOUBLE_EQ(p->speed(), 0);  // also when it marched at 3 before the key
    EXPECT_DOUBLE_EQ(f.world.background.vspeed, 0);
    // Sets the player going again, upward at 3, so that the stop by die has something to stop.
    p->setMotion(90, 3);
    f.state().die = 1;
    f.step();
    EXPECT_DOUBLE_EQ(p->speed(), 0);
  }
}

TEST(MarchTest, TheStopRulesHoldOnlyInTheirOwnMode) {
  struct Case {
    int mode;
    double enemyRequire, rescueRequire;
    bool stops;
  };
  // Mode 1 stops on enemy_require at 0 and mode 3 on rescue_require at 0. Each is tried with its
  // own counter at 0 and then with just the other one at 0; mode 2 keeps moving with both at 0.
  const Case cases[] = {
      {1, 0, 5, true}, {1, 1, 0, false}, {3, 5, 0, true}, {3, 0, 1, false}, {2, 0, 0, false}};
  for (const Case& c : cases) {
    Field f;
    f.state().mode = c.mode;
    f.state().enemy_require = c.enemyRequire;
    f.state().rescue_require = c.rescueRequire;
    Instance* p = f.make("player", 568, 700);
    // Motion is given by hand because mode 2 makes a player that stands still, which would look
    // like a stop.
    p->setMotion(90, 3);
    f.step();
    EXPECT_EQ(p->speed() == 0, c.stops) << "mode " << c.mode;
  }
}

// Runs a wave spawner standing still (mode 0) at `level` until it falls
// silent; returns the wave sizes and the pauses between waves.
struct WaveRun {
  // New creatures found in the frame of each wave, in wave order.
  std::vector<int> sizes;
  // Timer 0 of the spawner as read right after a wave; one entry fewer than sizes, since the last
  // reading is dropped.
  std::vector<int> pauses;
  int waves = 0;
  bool oneRowEach = true;
  bool lowersByOne = true;
};

// Detects a wave by the drop in enemy_number rather than by new creatures, then counts the
// creatures whose ids were not seen before. Those still walking from earlier waves are thereby
// left out.
WaveRun runWaves(double level) {
  Field f;
  f.state().level = level;
  Instance* sp = f.make("spawn", 568, 100);
  // A reference into the spawner, so the loop sees the count fall without asking again.
  double& left = own(*sp, "enemy_number");
  EXPECT_DOUBLE_EQ(left, level * 3 + 55);
  WaveRun run;
  std::set<std::uint64_t> seen;
  // Runs until no wave is left and the timer has run out. The frame limit keeps a spawner that
  // stalls from hanging the test: 190 waves at pauses of 90 take about 17100 frames, well below
  // 40000.
  for (int frame = 0; frame < 40000 && (left > 0 || sp->timer(0) > 0); ++frame) {
    const double before = left;
    f.step();
    if (left == before) continue;
    run.lowersByOne = run.lowersByOne && before - left == 1;
    ++run.waves;
    run.pauses.push_back(sp->timer(0));
    int size = 0;
    double rowY = 0;
    for (const char* kind : {"enemy1_front", "enemy2_front", "enemy3_front"})
      for (Instance* c : all(f, kind))
        if (seen.insert(c->id()).second) {
          ++size;
          // The first creature of a wave sets the row; the others are compared with the one before
          // them.
          if (size > 1) run.oneRowEach = run.oneRowEach && c->y == rowY;
          rowY = c->y;
          EXPECT_GE(c->x, 65);
          EXPECT_LE(c->x, 1065);
        }
    run.sizes.push_back(size);
  }
  run.pauses.pop_back();  // the last wave arms a timer that finds no wave left
  return run;
}

TEST(MarchTest, TheWaveSpawnerSendsItsCountOfWavesWithPausesByLevel) {
  struct Case {
    double level;
    int waves, shortest;
  };
  // The wave counts follow level * 3 + 55: level 1 gives 58 and level 45 gives 190.
  for (const Case& c : {Case{1, 58, 59}, Case{45, 190, 20}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    const WaveRun run = runWaves(c.level);
    EXPECT_EQ(run.waves, c.waves);
    EXPECT_TRUE(run.lowersByOne);
    EXPECT_TRUE(run.oneRowEach);
    EXPECT_GE(*std::min_element(run.pauses.begin(), run.pauses.end()), c.shortest);
    EXPECT_LE(*std::max_element(run.pauses.begin(), run.pauses.end()), 90);
    // Together with the lower bound this pins the shortest pause to a narrow range, 59 to 64 at
    // level 1 and 20 to 25 at level 45, so a spawner that is merely slow fails too.
    EXPECT_LE(*std::min_element(run.pauses.begin(), run.pauses.end()), c.shortest + 5);
    for (int size : run.sizes) EXPECT_TRUE(size == 2 || size == 3 || size == 5 || size == 9);
    // The largest wave has to turn up at least once, not just be allowed.
    EXPECT_NE(std::find(run.sizes.begin(), run.sizes.end(), 9), run.sizes.end());
  }
}

TEST(MarchTest, TheObstacleSpawnerLaysTenObstaclesInEachOfTwentyBands) {
  Field f;
  const auto before = f.world.live().size();
  f.make("spawn2", 300, 5000);
  const auto live = f.world.live();
  // Relies on live() listing instances in creation order: everything past the old count is new,
  // and the + 1 skips the spawner itself.
  std::vector<Instance*> obstacles(live.begin() + static_cast<long>(before) + 1, live.end());
  ASSERT_EQ(obstacles.size(), 200u);
  std::set<std::string> kinds;
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    const Instance& o = *obstacles[i];
    // The integer division groups the obstacles by ten: numbers 0 to 9 belong to the band starting
    // at 640 * 19 = 12160, numbers 190 to 199 to the one starting at 0.
    const double top = 640.0 * (19 - static_cast<int>(i / 10));  // laid from the bottom up
    EXPECT_GE(o.y, top);
    EXPECT_LE(o.y, top + 640);
    EXPECT_GE(o.x, 80);
    EXPECT_LE(o.x, 1000);
    kinds.insert(o.kindName());
  }
  // Equality of the sets demands that all six kinds occur among the 200 and that no other does.
  EXPECT_EQ(kinds,
            (std::set<std::string>{"treeone", "grass", "woodenbox", "thungno", "dat", "metalbox"}));
}

TEST(MarchTest, StopButtStopsTheWavesButNotTheRescueSpawnerAndGivesWayToMoveButt) {
  Field f;
  f.state().mode = 3;
  // Kept above zero so that the march is halted by the button and not by a finished mission.
  f.state().rescue_require = 5;
  f.state().enemy_require = 5;
  Instance* p = f.make("player", 568, 700);
  f.make("stopbutt", 0, 0);
  f.step();
  // The button was made at 0, 0 but answers here; its creation point is not where it is tapped.
  f.tap(568, 604);
  EXPECT_DOUBLE_EQ(p->speed(), 0);
  EXPECT_DOUBLE_EQ(first(f, "spawn")->speed(), 0);
  EXPECT_DOUBLE_EQ(first(f, "spawn3")->vspeed, -3);
  f.step(3);
  EXPECT_EQ(f.count("stopbutt"), 0);
  ASSERT_EQ(f.count("movebutt"), 1);
  // The same screen point now has the opposite effect, because the other button has taken the
  // place.
  f.tap(568, 604);
  EXPECT_DOUBLE_EQ(p->vspeed, -3);
  EXPECT_DOUBLE_EQ(first(f, "spawn")->vspeed, -3);
}

TEST(MarchTest, ChanEnemyHaltsTheWaveSpawnerOnly) {
  Field f;
  f.state().mode = 1;
  f.state().rescue_require = 5;
  f.make("chanenemy", 0, 400);
  Instance* sp = f.make("spawn", 568, 460);
  Instance* s3 = f.make("spawn3", 568, 460);
  // From 460 up to 400 is 60 rows, or 20 frames at 3 a frame, so after 30 frames a spawner that is
  // not halted has already passed chanenemy.
  f.step(30);
  EXPECT_DOUBLE_EQ(sp->speed(), 0);
  EXPECT_DOUBLE_EQ(s3->vspeed, -3);
}

TEST(MarchTest, FrontCreaturesComeFasterWithTheLevelAndDieIntoTheHuntsDeathKinds) {
  struct Case {
    const char* kind;
    const char* death;
  };
  for (const Case& c : {Case{"enemy1_front", "enemy1_die"}, Case{"enemy2_front", "enemy2_die"},
                        Case{"enemy3_front", "enemy3_die"}}) {
    Field f;
    f.state().mode = 1;
    f.state().enemy_require = 3;
    f.state().level = 1;
    // The speed is fixed from the level at creation, so the level is set before each make. The
    // number is copied; the slow creature itself is not needed again.
    const double slow = f.make(c.kind, 300, 100)->vspeed;
    f.state().level = 20;
    Creature& fast = f.creature(c.kind, 500, 100);
    EXPECT_GT(slow, 0);  // down the strip, toward the player
    // Nineteen levels apart at 0.1 a level makes 1.9.
    EXPECT_NEAR(fast.vspeed - slow, 1.9, 1e-9);
    fast.hp = 0;
    // A scale that the position would hardly produce, so finding it on the death kind shows that
    // it was handed over.
    fast.setScale(0.37);
    f.step();
    ASSERT_EQ(f.count(c.death), 1) << c.kind;
    EXPECT_DOUBLE_EQ(first(f, c.death)->xscale, 0.37);  // falls at its own size
    EXPECT_EQ(f.state().enemy_require, 2);              // a mission kill
  }
}

TEST(MarchTest, InDefendAnEnemyReachingTheLineCostsALife) {
  Field f;
  f.state().mode = 2;
  f.make("player", 568, 600);
  Instance* ctl = f.make("campaigncontrol", 0, 0);
  EXPECT_DOUBLE_EQ(own(*ctl, "out"), 10);
  // Starts just above the player's row and walks down; three frames are enough to cross the line.
  // It is removed and out goes from 10 to 9, so one crossing is charged once.
  f.make("enemy1_front", 300, 597);
  f.step(3);
  EXPECT_EQ(f.count("enemy1_front"), 0);
  EXPECT_DOUBLE_EQ(own(*ctl, "out"), 9);
}

// A comrade is brought home by the player reaching it; one the march leaves
// behind the view, or one shot, is lost and counted so.
TEST(MarchTest, RescueComradesComeHomeByContactAndAreLostBehindOrShot) {
  Field r;
  r.state().mode = 3;
  r.make("player", 568, 560)->setSpeed(0);  // with its comrade spawner
  Instance* ctl = r.make("campaigncontrol", 0, 0);
  // Set after the player and the control are made, so the count starts at 3 whatever their
  // creation left in it.
  r.state().rescue_require = 3;
  r.make("enemy4_l", 568, 560);  // on the player
  r.make("enemy4_r", 300, 900);  // below the view: the march has passed it
  r.step(2);
  // The rescue takes 3 to 2. The comrade left behind adds to lost but does not change this count,
  // unlike the one shot below, which raises it from 2 to 3.
  EXPECT_EQ(r.state().rescue_require, 2);
  EXPECT_DOUBLE_EQ(own(*ctl, "home"), 1);
  EXPECT_DOUBLE_EQ(own(*ctl, "lost"), 1);
  EXPECT_EQ(r.count("enemy4_l") + r.count("enemy4_r"), 0);
  static_cast<Creature&>(*r.make("enemy4_r", 300, 200)).hp = 0;  // shot
  r.step(2);
  EXPECT_DOUBLE_EQ(own(*ctl, "lost"), 2);
  EXPECT_EQ(r.state().rescue_require, 3);  // and one more to bring home

  // Marching straight through a comrade does not pick it up: the player
  // has to stand still on its row.
  Instance* player = first(r, "player");
  player->setMotion(90, 3);
  // One frame at 3 brings the player exactly onto this row, so its motion alone is what prevents
  // the pick-up; the next frame, standing still, makes it.
  r.make("enemy4_l", player->x, player->y - 3);
  r.step(1);
  EXPECT_DOUBLE_EQ(own(*ctl, "home"), 1);
  player->setSpeed(0);
  r.step(1);
  EXPECT_DOUBLE_EQ(own(*ctl, "home"), 2);
}

// Comrades walk the strip from edge to edge at a slow pace and never leave
// it; none is removed without being counted.
TEST(MarchTest, RescueComradesStayInsideTheStrip) {
  Field r;
  r.state().mode = 3;
  r.state().res_level = 9;
  r.make("spawn3", 568, -5000)->setSpeed(0);
  Instance* ctl = r.make("campaigncontrol", 0, 0);
  r.state().rescue_require = 50;
  // Starts near both edges and in the middle, so that turning back is tried at either side from
  // the first frames on.
  for (double x : {70.0, 568.0, 1066.0}) {
    r.make("enemy4_l", x, 300);
    r.make("enemy4_r", x, 400);
  }
  double minX = 1e9, maxX = -1e9;
  for (int i = 0; i < 1200; ++i) {
    r.step();
    for (const char* k : {"enemy4_l", "enemy4_r"})
      r.world.each(r.world.kindId(k), [&](Instance& c) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        EXPECT_LE(std::abs(c.hspeed), comradeSpeed(9) + 1e-9);
      });
  }
  // Three places times two kinds: six left means that none vanished and none joined, and lost at 0
  // agrees.
  EXPECT_EQ(r.count("enemy4_l") + r.count("enemy4_r"), 6);
  EXPECT_DOUBLE_EQ(own(*ctl, "lost"), 0);
  EXPECT_GE(minX, 0);
  EXPECT_LE(maxX, kStripWidth);
  EXPECT_LT(minX, 100);  // they do cross the whole strip
  EXPECT_GT(maxX, 1036);
}

TEST(FireTest, AGunPostFiresAt1800ThenAfter30To60ThenEvery150To450) {
  Field f;
  Instance* post = f.make("sungmay", 200, 300);
  // Frames from the post's creation to each burst (a burst re-arms timer 1).
  std::vector<int> bursts;
  // Timer 1 counts down between bursts, so a reading higher than the last one marks the frame of a
  // burst.
  int last = post->timer(1);
  for (int frame = 1; frame <= 20000; ++frame) {
    f.step();
    if (post->timer(1) > last) bursts.push_back(frame);
    last = post->timer(1);
  }
  // Guards the indexing below. Even with the longest pauses, 20000 frames hold some 40 bursts
  // after the second.
  ASSERT_GT(bursts.size(), 10u);
  EXPECT_EQ(bursts[0], 1800);
  EXPECT_GE(bursts[1] - bursts[0], 30);
  EXPECT_LE(bursts[1] - bursts[0], 60);
  for (std::size_t i = 2; i < bursts.size(); ++i) {
    EXPECT_GE(bursts[i] - bursts[i - 1], 150);
    EXPECT_LE(bursts[i] - bursts[i - 1], 450);
  }
}

TEST(FireTest, ABulletFromAfarExpiresAndAHitCostsSixToElevenAtLevel1And25To30AtLevel20) {
  {
    Field f;
    f.state().hp = 100;
    f.make("player", 568, 700);
    Instance* b = f.make("dan_enemy", 568, 380);  // 320 away
    const std::uint64_t id = b->id();
    double reached = 0;
    for (int i = 0; i < 40; ++i) {
      // Looked up by id in every frame, because the bullet may already be removed and its pointer
      // stale; reached keeps the last place it was seen.
      if (Instance* live = f.world.find(id)) reached = live->y;
      f.step();
    }
    EXPECT_EQ(f.count("dan_enemy"), 0);
    EXPECT_LT(reached, 700);  // it never got to where the player stands
    // Fired 450 away, it never touches the player at all.
    f.state().hp = 100;
    f.make("dan_enemy", 568, 250);
    f.step(40);
    EXPECT_EQ(f.state().hp, 100);
  }
  struct Case {
    double level;
    int lo, hi;
  };
  // The range moves up by one a level: 19 levels turn 6 to 11 into 25 to 30.
  for (const Case& c : {Case{1, 6, 11}, Case{20, 25, 30}}) {
    Field f;
    f.state().level = c.level;
    Instance* p = f.make("player", 568, 700);
    std::set<int> costs;
    for (int i = 0; i < 400; ++i) {
      f.state().hp = 100;
      // A standing bullet close to the player gets one frame to hit. Not every try does, and those
      // that leave hp at 100 are skipped; the many tries are there to bring out both ends of the
      // range.
      f.make("dan_enemy", p->x, p->y - 60)->setSpeed(0);
      f.step();
      // Clears a bullet that missed, so that the next try is charged for one bullet alone.
      f.world.destroyAll(f.world.kindId("dan_enemy"));
      if (f.state().hp != 100) costs.insert(static_cast<int>(100 - f.state().hp));
    }
    ASSERT_FALSE(costs.empty());
    EXPECT_EQ(*costs.begin(), c.lo);
    EXPECT_EQ(*costs.rbegin(), c.hi);
  }
}

TEST(FireTest, SplashesLieAtTheViewOriginForABulletAndAtTheRoomCornerForAGrenade) {
  Field f;
  // The view is moved off the room corner so that the two places a splash can lie, 1500, 100 and
  // 0, 0, can be told apart.
  f.world.viewX = 1500;
  f.world.viewY = 100;
  f.state().hp = 100;
  Instance* p = f.make("player", 2000, 700);
  for (int i = 0; i < 200 && f.count("toemau") == 0; ++i) {
    f.make("dan_enemy", p->x, p->y - 60)->setSpeed(0);
    f.step();
    f.world.destroyAll(f.world.kindId("dan_enemy"));
  }
  ASSERT_EQ(f.count("toemau"), 1);
  EXPECT_DOUBLE_EQ(first(f, "toemau")->x, 1500);
  EXPECT_DOUBLE_EQ(first(f, "toemau")->y, 100);
  f.world.destroyAll(f.world.kindId("dan_enemy"));
  f.step(6);
  EXPECT_EQ(f.count("toemau"), 0);  // 5 frames
  f.state().ready_go = 1;
  f.make("grenade", 2200, 500);
  // The burst comes at frame 80; one frame more and its splash is still within its short life.
  f.step(81);
  ASSERT_EQ(f.count("toemau"), 1);
  EXPECT_DOUBLE_EQ(first(f, "toemau")->x, 0);
  EXPECT_DOUBLE_EQ(first(f, "toemau")->y, 0);
}

TEST(FireTest, AGrenadeBurstsOnceAtFrame80UnlessShotFirst) {
  Field f;
  f.state().hp = 500;
  f.state().ready_go = 1;
  Instance* g = f.make("grenade", 300, 400);
  EXPECT_DOUBLE_EQ(own(*g, "hp"), 27);
  // One frame short of the burst: nothing may have been charged yet.
  f.step(79);
  EXPECT_EQ(f.state().hp, 500);
  f.step();
  const double cost = 500 - f.state().hp;
  EXPECT_GE(cost, 30);
  EXPECT_LE(cost, 80);
  EXPECT_DOUBLE_EQ(g->xscale, 1);
  f.step(300);
  EXPECT_EQ(f.state().hp, 500 - cost);
  EXPECT_EQ(f.count("grenade"), 1);  // spent, shown as a blast

  Field s;
  s.state().hp = 500;
  s.state().ready_go = 1;
  s.make("rifle", 924, 515);
  Instance* shotAt = s.make("grenade", 300, 400);
  // Halfway to the burst. The 100 frames after the shot run well past frame 80, so a grenade that
  // was still counting would show in hp.
  s.step(40);
  shoot(s, *shotAt);
  EXPECT_EQ(s.count("grenade"), 0);
  EXPECT_GE(s.count("no"), 1);
  s.step(100);
  EXPECT_EQ(s.state().hp, 500);
}

// Nothing swells behind the ready banner or out of sight: a grenade and a
// gun post first act once the banner has lifted and while in the view.
TEST(FireTest, GrenadesAndPostsActOnlyAfterTheReadyBannerAndInView) {
  Field f;
  f.state().hp = 500;
  Instance* hidden = f.make("grenade", 300, 400);
  Instance* away = f.make("grenade", 3000, 400);  // off the view
  f.step(100);
  // A hundred frames would have been enough to burst, yet the scale is still the one it was made
  // with.
  EXPECT_DOUBLE_EQ(hidden->xscale, 0.2);
  f.state().ready_go = 1;
  f.step(80);
  EXPECT_DOUBLE_EQ(hidden->xscale, 1);
  EXPECT_DOUBLE_EQ(away->xscale, 0.2);
  const double afterOne = f.state().hp;
  // The cheapest burst costs 30, hence at most 470 left, and the grenade out of view has not moved
  // on.
  EXPECT_LE(afterOne, 470);
  f.world.viewX = 2500;  // the player looks its way: now it swells
  f.step(80);
  EXPECT_LT(f.state().hp, afterOne);

  Field p;
  Instance* post = p.make("sungmay", 3000, 300);  // off the view
  p.step(1800);
  EXPECT_EQ(p.count("dan_enemy"), 0);
  EXPECT_GE(post->timer(1), 30);  // the schedule goes on
  p.world.viewX = 2500;
  // The pause after the first burst is at most 60 frames and the one after that at least 150, so
  // 61 frames contain exactly one burst in view.
  p.step(61);
  EXPECT_EQ(p.count("dan_enemy"), 1);
}

TEST(FireTest, TwoStrikesThreeFramesApartLeaveTheBaseRedForEightFrames) {
  Field f;
  f.make("rifle", 924, 515);
  Instance* base = f.make("base1", 500, 600);
  f.step();
  int red = 0;
  // Advances one frame, counts it if the base is marked as struck, and checks that the drawing
  // agrees: a red draw of the base's sprite if and only if trungdan is 1. Every step of the timed
  // part has to go through here, or red frames would be missed.
  const auto frame = [&] {
    f.step();
    red += own(*base, "trungdan") == 1 ? 1 : 0;
    const bool tinted = std::any_of(
        f.world.canvas().commands().begin(), f.world.canvas().commands().end(),
        [&](const DrawCommand& c) { return c.sprite == base->sprite && c.colour == kRed; });
    EXPECT_EQ(tinted, own(*base, "trungdan") == 1);
  };
  const double sx = 500, sy = 520;
  f.press(sx, sy);
  frame();
  f.release();
  frame();  // the first strike
  frame();
  f.press(sx, sy);
  frame();
  f.release();
  frame();  // the second, 3 frames later
  // Enough further frames to see the red end and stay ended.
  for (int i = 0; i < 15; ++i) frame();
  // The 3 frames between the strikes plus 5 from the second one.
  EXPECT_EQ(red, 8);
}

TEST(FireTest, AMetalBoxRemovesAnEnemyBullet) {
  Field f;
  f.make("metalbox", 400, 400);
  Instance* b = f.make("dan_enemy", 400, 360);
  // Held still, so that what removes it within two frames is the box it overlaps and not the end
  // of its flight.
  b->setSpeed(0);
  f.step(2);
  EXPECT_EQ(f.count("dan_enemy"), 0);
}

}  // namespace
}  // namespace eg::test
