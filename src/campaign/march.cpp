// The march: the marching player, the move/stop pair, the three campaign
// spawners, the goal and chanenemy lines, and the wave creatures that come
// down the strip at the player.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "campaign/battlefield.h"
#include "campaign/level_modes.h"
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
    // The player now stands: the move/stop pair offers MOVE, as after a
    // stop, so that a touch player is never left with a STOP that cannot
    // set the march going again.
    if (!marches(campaignMode(gs()))) return;
    world().each(world().kindId("stopbutt"), [](Instance& b) {
      if (b.timer(0) < 0) b.arm(0, 3);
    });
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
  // Out of sight and out of reach while a result or the pause card is up.
  bool covered() const {
    const LevelController* lc = LevelController::of(world());
    return lc && (lc->summary().shown || lc->paused());
  }
  void onDraw(Canvas& canvas) override {
    if (!covered()) drawAsControl(canvas);
  }
  void onReleaseOn() override {
    if (covered()) return;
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
    enemy_number = battleLevel(gs()) * 3 + 55;
    if (marches(campaignMode(gs()))) setMotion(90, kMarch);
  }
  void onTimer(int n) override {
    if (n != 0 || enemy_number <= kEpsilon) return;
    const Wave& wave = kWaves[irandom(1, 5) - 1];
    for (int i = 0; i < wave.count; ++i)
      spawn(wave.kind, static_cast<double>(irandom(65, 1065)), y);
    enemy_number -= 1;
    arm(0, nextPause(*this, battleLevel(gs())));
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
    obstacle_number = battleLevel(gs()) * 3 + 50;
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

// Sends the comrades of a rescue and watches over them. A comrade walks
// across the strip, turning only at its edges, until the marching player
// reaches it (brought home) or the march leaves it behind the bottom of the
// view (lost); a shot comrade is lost too. The column sends the comrades
// asked for and a few spare: once too few are left to bring the count home,
// the rescue is lost.
class RescueSpawner : public GameObject {
 public:
  double enemy_number = 0;  // comrades still to send
  void fields(FieldVisitor& v) override { v.field("enemy_number", enemy_number); }
  void onCreate() override {
    visible = false;
    arm(0, 10);
    // The player (and so this spawner) stands before the level controller
    // that sets the rescue count: take the count from the level itself.
    const double level = battleLevel(gs());
    enemy_number = rescueGoal(level) + spareComrades(level);
    if (marches(campaignMode(gs()))) setMotion(90, kMarch);
  }
  void onTimer(int n) override {
    if (n != 0 || gs().rescue_require <= kEpsilon || enemy_number <= kEpsilon) return;
    const long long draw = irandom(1, 5);
    if (const Instance* c = spawn(draw % 2 == 1 ? "enemy4_l" : "enemy4_r",
                                  static_cast<double>(irandom(65, 1065)), y))
      sent_.push_back({c->id(), world().frameCount()});
    enemy_number -= 1;
    arm(0, nextPause(*this, battleLevel(gs())));
  }
  void onStep() override {
    GameState& s = gs();
    if (campaignMode(s) != kModeRescue) return;
    World& w = world();
    CampaignLevelMode* mode = CampaignLevelMode::of(w);
    const Instance* player = w.first(w.kindId("player"));
    const double behind = w.viewY + World::kViewHeight + 40;
    const double pace = comradeSpeed(battleLevel(s));
    int alive = 0;
    for (const char* kind : {"enemy4_l", "enemy4_r"})
      w.each(w.kindId(kind), [&](Instance& c) {
        if (const auto* cr = dynamic_cast<const Creature*>(&c); cr && cr->hp <= 0)
          return;  // shot: it falls in its own step, counted below
        // Reached: the player stands still on the comrade's row and it walks
        // into the player's arms.
        if (s.rescue_require > kEpsilon && player && player->speed() < kEpsilon &&
            std::abs(c.x - player->x) < kReach && std::abs(c.y - player->y) < kReachRow) {
          s.rescue_require -= 1;
          if (mode) mode->comradeHome(c.x, c.y, w.frameCount());
          c.destroy();
          return;
        }
        // Left behind by the march, or not reached in time: taken by the enemy.
        const auto it = std::find_if(sent_.begin(), sent_.end(),
                                     [&c](const Sent& e) { return e.id == c.id(); });
        const bool late = it != sent_.end() && w.frameCount() - it->frame > kComradeWait;
        if (c.y > behind || late) {
          if (mode) mode->comradeLost(c.x, c.y, w.frameCount());
          c.destroy();
          return;
        }
        // Across the strip and back, never out of it.
        c.disarm(0);
        const double dir = c.hspeed < 0 ? -1 : 1;
        c.hspeed = dir * pace;
        if ((c.x < kComradeMargin && dir < 0) || (c.x > kStripWidth - kComradeMargin && dir > 0))
          c.hspeed = -c.hspeed;
        ++alive;
      });
    // A comrade that fell to a shot, a blast or a strike: its fall is new.
    w.each(w.kindId("enemy4_die"), [&](Instance& d) {
      if (std::find(fallen_.begin(), fallen_.end(), d.id()) != fallen_.end()) return;
      fallen_.push_back(d.id());
      if (mode) mode->comradeLost(d.x, d.y, w.frameCount());
    });
    if (mode && s.rescue_require > kEpsilon && alive + enemy_number < s.rescue_require - kEpsilon)
      mode->rescueHopeless();
    std::erase_if(fallen_, [&w](std::uint64_t id) { return w.find(id) == nullptr; });
    std::erase_if(sent_, [&w](const Sent& e) { return w.find(e.id) == nullptr; });
  }

 private:
  struct Sent {
    std::uint64_t id;
    std::int64_t frame;
  };
  // A comrade waits this long to be reached, so that a rescue always ends
  // (a march that stands still does not wait it out).
  static constexpr std::int64_t kComradeWait = 2400;
  std::vector<std::uint64_t> fallen_;  // falls of comrades already counted
  std::vector<Sent> sent_;             // comrades sent, and when
  static constexpr double kComradeMargin = 70;
  static constexpr double kReach = 40, kReachRow = 55;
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
    {"enemy1_front", "spr_enemy1_front", 1.5, "enemy1_die", kFarFactor},
    {"enemy2_front", "spr_enemy2_front", 2.0, "enemy2_die", kNearFactor},
    {"enemy3_front", "spr_enemy3_front", 2.5, "enemy3_die", kNearFactor},
};

constexpr double kLevelSpeed = 0.1;   // extra speed per level
constexpr double kLevelHealth = 5.0;  // extra health per level from level 3
// A mission is all fighting: its enemies toughen faster.
constexpr double kMissionLevelHealth = 8.5;
// A rescue is about meeting the comrades: its enemies stay lighter.
constexpr double kRescueLevelHealth = 2.5;

class FrontCreature : public Creature {
 public:
  explicit FrontCreature(const FrontTraits& traits) : traits_(traits) {}
  void onCreate() override {
    imageSpeed = 0.2;
    setScale(0.2);
    // Past the first levels the enemy comes better protected: more shots
    // to bring one down.
    const double level = std::max(0.0, battleLevel(gs()));
    const int mode = campaignMode(gs());
    const double perLevel = mode == kModeMission  ? kMissionLevelHealth
                            : mode == kModeRescue ? kRescueLevelHealth
                                                  : kLevelHealth;
    hp = 20 + perLevel * std::max(0.0, level - 2);
    setMotion(270, traits_.baseSpeed + kLevelSpeed * level);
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
      // Past the defenders' line it costs a life; past a mission's march it
      // is still to be fought, so the kill counts again.
      // Once the level is over nothing more is counted.
      const LevelController* lc = LevelController::of(world());
      if (lc && lc->ta < 0.5 && nearlyEqual(gs().die, 0)) {
        if (campaignMode(gs()) == kModeDefend)
          if (CampaignLevelMode* m = CampaignLevelMode::of(world())) m->enemyThrough();
        if (campaignMode(gs()) == kModeMission) gs().enemy_require += 1;
      }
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

double spareComrades(double level) {
  // The share of the column to be picked up rises a little, from 30 to 38
  // in a hundred.
  const double need = rescueGoal(level);
  const double share = 0.30 + 0.08 * std::clamp(level - 1, 0.0, 21.0) / 21;
  return std::ceil(need / share) - need;
}
// Comrades walk at one pace at every level: a slower one would keep the
// march waiting for it past the goal.
double comradeSpeed(double /*level*/) { return 4.4; }

bool wavesSpent(const World& w) {
  bool spent = true;
  w.each(w.kindId("spawn"), [&](Instance& i) {
    if (const auto* sp = dynamic_cast<const WaveSpawner*>(&i); sp && sp->enemy_number > kEpsilon)
      spent = false;
  });
  for (const char* kind : {"enemy1_front", "enemy2_front", "enemy3_front"})
    if (w.count(w.kindId(kind)) > 0) spent = false;
  return spent;
}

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
