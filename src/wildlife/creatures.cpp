// The creatures: eight walking/hopping kinds over one table, the boss pair
// that keeps calling in kind-4 creatures, and the two path kinds.
#include <memory>

#include "wildlife/creature.h"
#include "wildlife/perspective.h"
#include "wildlife/wildlife.h"

namespace eg {
namespace {

// How the ordinary kinds differ from each other.
struct WalkerTraits {
  const char* name;
  const char* sprite;
  int heading;  // +1 walks right, -1 walks left, 0 hops along path 0
  double baseSpeed;
  bool levelSpeed;  // speed = base + level + cup, else base alone
  int turnLo, turnHi;
  const char* turnsInto;
  const char* deathKind;
  bool lowersRequire;
  double factor;
};

constexpr WalkerTraits kWalkers[] = {
    {"enemy1_r", "spr_enemy1_r", +1, 10, true, 100, 400, "enemy1_l", "enemy1_die", true,
     kFarFactor},
    {"enemy1_l", "spr_enemy1_l", -1, 10, true, 100, 400, "enemy1_r", "enemy1_die", true,
     kFarFactor},
    {"enemy2_r", "spr_enemy2_r", 0, 10, true, 50, 300, "enemy2_l", "enemy2_die", true, kNearFactor},
    {"enemy2_l", "spr_enemy2_l", 0, 10, true, 30, 300, "enemy2_r", "enemy2_die", true, kNearFactor},
    {"enemy3_r", "spr_enemy3_r", +1, 15, true, 30, 90, "enemy3_l", "enemy3_die", true, kNearFactor},
    {"enemy3_l", "spr_enemy3_l", -1, 15, true, 30, 90, "enemy3_r", "enemy3_die", true, kNearFactor},
    {"enemy4_r", "spr_enemy4_r", +1, 30, false, 30, 90, "enemy4_l", "enemy4_die", false,
     kNearFactor},
    {"enemy4_l", "spr_enemy4_l", -1, 30, false, 30, 90, "enemy4_r", "enemy4_die", false,
     kNearFactor},
};

// Walks (or hops) across the field, turns now and then by becoming its
// other-direction kind, and dies into its death kind.
class Walker : public Creature {
 public:
  explicit Walker(const WalkerTraits& traits) : traits_(traits) {}

  void onCreate() override {
    imageSpeed = 0.2;
    setScale(0.2);
    hp = 20;
    const double speed = traits_.baseSpeed + (traits_.levelSpeed ? gs().level + gs().cup : 0);
    if (traits_.heading == 0)
      startPath(world().registry().paths().find("path0"), speed);
    else
      setMotion(traits_.heading > 0 ? 0 : 180, speed);
    arm(0, static_cast<int>(irandom(traits_.turnLo, traits_.turnHi)));
    applyPerspective(*this, traits_.factor, PerspectiveForm::Plain);
  }
  void onStep() override {
    if (hp <= 0) {
      if (traits_.lowersRequire) gs().require -= 1;
      spawn(traits_.deathKind, x, y);
      destroy();
      return;
    }
    applyPerspective(*this, traits_.factor, PerspectiveForm::Plain);
  }
  void onTimer(int n) override {
    if (n != 0) return;
    spawn(traits_.turnsInto, x, y);
    destroy();
  }
  void onRoomEdge() override {
    hspeed = -hspeed;
    arm(0, 15);
  }
  void onLeaveRoom() override { destroy(); }

 private:
  const WalkerTraits& traits_;
};

// The boss: 5000 health, slow, calls in a kind-4 creature every few seconds.
class Boss : public Creature {
 public:
  Boss(int heading, const char* turnsInto) : heading_(heading), turnsInto_(turnsInto) {}
  double die = 0;

  bool bossTarget() const override { return true; }
  void fields(FieldVisitor& v) override {
    Creature::fields(v);
    v.field("die", die);
  }
  void onCreate() override {
    imageSpeed = 0.2;
    setScale(0.2);
    hp = 5000;
    die = 0;
    setMotion(heading_ > 0 ? 0 : 180, rnd().real(4, 8));
    arm(0, static_cast<int>(irandom(30, 300)));
    arm(1, static_cast<int>(irandom(90, 150)));
    applyPerspective(*this, kNearFactor, PerspectiveForm::Plain);
  }
  void onStep() override {
    if (hp <= 0) {
      gs().boss_hp = 0;
      die = 1;
      destroy();
      return;
    }
    applyPerspective(*this, kNearFactor, PerspectiveForm::Plain);
  }
  void onTimer(int n) override {
    if (n == 0) {
      spawn(turnsInto_, x, y);
      destroy();
    } else if (n == 1) {
      spawn("enemy4_l", x, y + 50);
      arm(1, static_cast<int>(irandom(90, 150)));
    }
  }
  void onRoomEdge() override {
    hspeed = -hspeed;
    arm(0, 15);
  }
  void onLeaveRoom() override { destroy(); }
  void onDestroy() override {
    if (die != 1) return;
    spawn("enemy1_die", x, y);
    gs().boss_hp = 0;
  }

 private:
  int heading_;
  const char* turnsInto_;
};

// Drifts along its path and leaves a blast when killed; pays nothing.
class PathCreature : public Creature {
 public:
  PathCreature(const char* path, int speedLo, int speedHi, const char* blast)
      : path_(path), speedLo_(speedLo), speedHi_(speedHi), blast_(blast) {}

  void onCreate() override {
    imageSpeed = 0.3;
    setScale(0.2);
    hp = 20;
    startPath(world().registry().paths().find(path_),
              static_cast<double>(irandom(speedLo_, speedHi_)));
    applyPerspective(*this, kFarFactor, PerspectiveForm::Plain);
  }
  void onStep() override {
    if (hp <= 0) {
      spawn(blast_, x, y);
      destroy();
      return;
    }
    applyPerspective(*this, kFarFactor, PerspectiveForm::Plain);
  }
  void onLeaveRoom() override { destroy(); }

 private:
  const char* path_;
  int speedLo_, speedHi_;
  const char* blast_;
};

}  // namespace

void registerCreatures(Registry& reg) {
  reg.group("enemygroup");
  // Path 0: a run of low hops drifting to the right (kind 2 and the angel).
  reg.path({"path0",
            {{0, 0}, {15, -22}, {30, -34}, {45, -38}, {60, -34}, {75, -22}, {90, 0}, {100, 0}}});
  // Path 1: a slow swoop down and up again, drifting to the left (the heart).
  reg.path(
      {"path1", {{0, 0}, {-30, 25}, {-70, 45}, {-110, 50}, {-150, 40}, {-185, 15}, {-210, -10}}});

  // Creatures start behind every field object in the view until the
  // perspective rule gives them a depth of their own.
  constexpr double kStartDepth = 5000;
  for (const WalkerTraits& traits : kWalkers)
    reg.addKind(traits.name, [&traits] { return std::unique_ptr<Instance>(new Walker(traits)); })
        .sprite(traits.sprite)
        .depth(kStartDepth)
        .parent("enemygroup");
  reg.addKind("boss_l", [] { return std::unique_ptr<Instance>(new Boss(-1, "boss_r")); })
      .sprite("spr_boss_l")
      .depth(kStartDepth)
      .parent("enemygroup");
  reg.addKind("boss_r", [] { return std::unique_ptr<Instance>(new Boss(+1, "boss_l")); })
      .sprite("spr_boss_r")
      .depth(kStartDepth)
      .parent("enemygroup");
  reg.addKind("angel",
              [] { return std::unique_ptr<Instance>(new PathCreature("path0", 4, 10, "die_no")); })
      .sprite("spr_angel")
      .depth(kStartDepth)
      .parent("enemygroup");
  reg.addKind("heart",
              [] { return std::unique_ptr<Instance>(new PathCreature("path1", 1, 3, "no")); })
      .sprite("spr_heart")
      .depth(kStartDepth)
      .parent("enemygroup");
}

}  // namespace eg
