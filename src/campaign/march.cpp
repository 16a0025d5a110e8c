// The march: the marching player, the move/stop pair, the three campaign
// spawners, the goal and chanenemy lines, and the wave creatures that come
// down the strip at the player.
#include <algorithm>
#include <cmath>
#include <memory>

#include "campaign/battlefield.h"
#include "level/controller.h"
#include "runtime/whole.h"
#include "wildlife/creature.h"
#include "wildlife/perspective.h"

namespace eg {

int campaignMode(const GameState& s) {
  const long long m = roundedInt64(s.mode);
  return m >= kModeMission && m <= kModeDuel ? static_cast<int>(m) : kModeHunt;
}

namespace {

constexpr double kMarch = 3, kFastMarch = 5;
constexpr double kSpawnAhead = 900, kDefendAhead = 250;

bool marches(int mode) { return mode == kModeMission || mode == kModeRescue; }

// Pause before the next wave or rescue creature: shorter as the level rises.
int nextPause(GameObject& self, double level) {
  if (level < 40) {
    const long long lo = std::min<long long>(90, roundedInt64(60 - level));
    return static_cast<int>(self.world().random().integer(lo, 90));
  }
  return static_cast<int>(self.world().random().integer(20, 90));
}

class MarchPlayer : public GameObject {
 public:
  void onCreate() override {
    imageSpeed = 0;
    switch (campaignMode(gs())) {
      case kModeMission:
        setMotion(90, kMarch);
        spawn("spawn", x, y - kSpawnAhead);
        spawn("spawn2", x, y - kSpawnAhead);
        break;
      case kModeDefend:
        spawn("spawn", x, y - kDefendAhead);
        break;
      case kModeRescue:
        setMotion(90, kMarch);
        spawn("spawn", x, y - kSpawnAhead);
        spawn("spawn2", x, y - kSpawnAhead);
        spawn("spawn3", x, y - kSpawnAhead);
        break;
      default:
        break;
    }
  }
  void onStep() override {
    const GameState& s = gs();
    const int mode = campaignMode(s);
    if (mode == kModeMission && s.enemy_require <= kEpsilon) vspeed = 0;
    if (mode == kModeRescue && s.rescue_require <= kEpsilon) vspeed = 0;
    if (nearlyEqual(s.die, 1)) setSpeed(0);
    // The legs move while the player marches.
    imageSpeed = speed() > kEpsilon ? 0.2 : 0;
    if (imageSpeed == 0) imageIndex = 0;
  }
  void onKeyPress(int code) override {
    if (code != kKeyUp) return;
    world().background.vspeed = 2;
    setMotion(90, kFastMarch);
  }
  void onKeyRelease(int code) override {
    if (code != kKeyUp) return;
    world().background.vspeed = 0;
    setSpeed(0);
  }
};

// One of the move/stop pair at the bottom of the screen; a release applies
// its order and, 3 frames later, the other button takes its place.
class MarchButton : public GameObject {
 public:
  explicit MarchButton(bool move) : move_(move) {}
  void onStep() override {
    x = world().viewX + 568;
    y = world().viewY + 604;
  }
  void onDraw(Canvas& canvas) override { drawAsControl(canvas); }
  void onReleaseOn() override {
    for (const char* kind : {"player", "spawn"})
      world().each(world().kindId(kind), [this](Instance& i) {
        if (move_)
          i.setMotion(90, kMarch);
        else
          i.setSpeed(0);
      });
    arm(0, 3);
  }
  void onTimer(int n) override {
    if (n != 0) return;
    spawn(move_ ? "stopbutt" : "movebutt", x, y);
    destroy();
  }

 private:
  bool move_;
};

// Wave creatures by draw 1..5.
struct Wave {
  const char* kind;
  int count;
};
constexpr Wave kWaves[] = {{"enemy1_front", 3},
                           {"enemy2_front", 2},
                           {"enemy3_front", 3},
                           {"enemy1_front", 5},
                           {"enemy1_front", 9}};

class WaveSpawner : public GameObject {
 public:
  double enemy_number = 0;
  void fields(FieldVisitor& v) override { v.field("enemy_number", enemy_number); }
  void onCreate() override {
    visible = false;
    arm(0, 10);
    enemy_number = gs().level * 3 + 55;
    if (marches(campaignMode(gs()))) setMotion(90, kMarch);
  }
  void onTimer(int n) override {
    if (n != 0 || enemy_number <= kEpsilon) return;
    const Wave& wave = kWaves[irandom(1, 5) - 1];
    for (int i = 0; i < wave.count; ++i)
      spawn(wave.kind, static_cast<double>(irandom(65, 1065)), y);
    enemy_number -= 1;
    arm(0, nextPause(*this, gs().level));
  }
};

// The eight obstacle kinds: the field's props, with rocks and metal crates,
// which stop enemy bullets or shots and never break, twice as common as the rest.
constexpr const char* kObstacles[] = {"treeone", "grass", "woodenbox", "thungno",
                                      "dat",     "dat",   "metalbox",  "metalbox"};
constexpr int kBands = 20, kPerBand = 10;
constexpr double kBand = (kObstacleBottom - kObstacleTop) / kBands;

class ObstacleSpawner : public GameObject {
 public:
  double obstacle_number = 0;
  void fields(FieldVisitor& v) override { v.field("obstacle_number", obstacle_number); }
  void onCreate() override {
    visible = false;
    obstacle_number = gs().level * 3 + 50;
    for (int band = kBands - 1; band >= 0; --band) {
      const auto top = static_cast<long long>(kObstacleTop + kBand * band);
      for (int i = 0; i < kPerBand; ++i) {
        const auto ox = static_cast<double>(irandom(80, 1000));
        const auto oy = static_cast<double>(irandom(top, top + static_cast<long long>(kBand)));
        spawn(kObstacles[irandom(0, 7)], ox, oy);
      }
    }
  }
};

class RescueSpawner : public GameObject {
 public:
  double enemy_number = 0;  // its own count of comrades, which nothing consults
  void fields(FieldVisitor& v) override { v.field("enemy_number", enemy_number); }
  void onCreate() override {
    visible = false;
    arm(0, 10);
    enemy_number = gs().level * 2 + 10;
    if (marches(campaignMode(gs()))) setMotion(90, kMarch);
  }
  void onTimer(int n) override {
    if (n != 0 || gs().rescue_require <= kEpsilon) return;
    const long long draw = irandom(1, 5);
    spawn(draw % 2 == 1 ? "enemy4_l" : "enemy4_r", static_cast<double>(irandom(65, 1065)), y);
    enemy_number -= 1;
    arm(0, nextPause(*this, gs().level));
  }
  // A comrade that the march has passed alive, now behind the bottom of the
  // view, has been rescued: it joins the column.
  void onStep() override {
    GameState& s = gs();
    if (campaignMode(s) != kModeRescue) return;
    const double behind = world().viewY + World::kViewHeight + 40;
    for (const char* kind : {"enemy4_l", "enemy4_r"})
      world().each(world().kindId(kind), [&](Instance& c) {
        if (c.y <= behind || s.rescue_require <= kEpsilon) return;
        s.rescue_require -= 1;
        c.destroy();
      });
  }
};

class Goal : public GameObject {
 public:
  void onPlayer(Instance& player) {
    GameState& s = gs();
    if (s.enemy_require > kEpsilon && nearlyEqual(s.die, 0)) {
      s.die = 1;
      world().each(world().kindId("control"), [](Instance& c) { c.arm(kTimerDefeat, 10); });
    }
    player.setSpeed(0);
  }
};

class ChanEnemy : public GameObject {
 public:
  void onCreate() override { visible = false; }
  void onSpawn(Instance& spawner) { spawner.setSpeed(0); }
};

// The wave creatures: they come down the strip at the player, faster as the
// level rises, die into the death kinds of the hunt's kinds 1 to 3, and are
// gone once they reach the player's line (in defend mode, past the base).
struct FrontTraits {
  const char* name;
  const char* sprite;
  double baseSpeed;
  const char* deathKind;
  double factor;
};

constexpr FrontTraits kFronts[] = {
    {"enemy1_front", "spr_enemy1_front", 2.0, "enemy1_die", kFarFactor},
    {"enemy2_front", "spr_enemy2_front", 2.5, "enemy2_die", kNearFactor},
    {"enemy3_front", "spr_enemy3_front", 3.0, "enemy3_die", kNearFactor},
};

constexpr double kLevelSpeed = 0.1;  // extra speed per level

class FrontCreature : public Creature {
 public:
  explicit FrontCreature(const FrontTraits& traits) : traits_(traits) {}
  void onCreate() override {
    imageSpeed = 0.2;
    setScale(0.2);
    hp = 20;
    setMotion(270, traits_.baseSpeed + kLevelSpeed * std::max(0.0, gs().level));
  }
  void onStep() override {
    if (hp <= 0) {
      gs().require -= 1;
      // The fall starts at the creature's own size and place in the
      // perspective: far off up the strip it is small.
      if (Instance* fall = spawn(traits_.deathKind, x, y)) {
        fall->setScale(xscale);
        fall->depth = depth;
      }
      destroy();
      return;
    }
    if (const Instance* player = world().first(world().kindId("player"));
        player && y >= player->y) {
      if (campaignMode(gs()) == kModeDefend)
        world().each(world().kindId("control"), [](Instance& c) {
          if (auto* lc = dynamic_cast<LevelController*>(&c)) lc->enemyThrough();
        });
      destroy();
      return;
    }
    applyPerspective(*this, traits_.factor, PerspectiveForm::Plain);
  }
  void onLeaveRoom() override { destroy(); }

 private:
  const FrontTraits& traits_;
};

}  // namespace

void registerMarch(Registry& reg) {
  // The player stands over the field objects it passes; the buttons over it.
  reg.kind<MarchPlayer>("player").sprite("spr_player").depth(3000);
  reg.addKind("movebutt", [] { return std::make_unique<MarchButton>(true); })
      .sprite("spr_movebutt")
      .depth(-1000);
  reg.addKind("stopbutt", [] { return std::make_unique<MarchButton>(false); })
      .sprite("spr_stopbutt")
      .depth(-1000);
  reg.kind<WaveSpawner>("spawn").sprite("spr_spawn");
  reg.kind<ObstacleSpawner>("spawn2").sprite("spr_spawn");
  reg.kind<RescueSpawner>("spawn3").sprite("spr_spawn");
  reg.kind<Goal>("goal").sprite("spr_goal").depth(6000).collide("player", &Goal::onPlayer);
  reg.kind<ChanEnemy>("chanenemy").sprite("spr_chanenemy").collide("spawn", &ChanEnemy::onSpawn);
  for (const FrontTraits& traits : kFronts)
    reg.addKind(traits.name, [&traits] { return std::make_unique<FrontCreature>(traits); })
        .sprite(traits.sprite)
        .depth(5000)
        .parent("enemygroup");
}

}  // namespace eg
