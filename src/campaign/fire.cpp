// Enemy fire and defences: the gun post and its bullets, the grenade, the
// screen blood splash, the base that flashes when the player shoots it, and
// the animated `show` pieces.
#include <memory>

#include "campaign/battlefield.h"
#include "runtime/canvas.h"
#include "wildlife/creature.h"

namespace eg {
namespace {

// Whether a point of the room lies in the view.
bool inView(const World& w, double px, double py) {
  return px >= w.viewX && px <= w.viewX + World::kViewWidth && py >= w.viewY &&
         py <= w.viewY + World::kViewHeight;
}

// A gun post fires only while the player can see it: a burst due while it
// is off screen is let go, and the next comes on the usual schedule.
class GunPost : public GameObject {
 public:
  void onCreate() override { arm(0, 1800); }
  void onTimer(int n) override {
    if (n != 0 && n != 1) return;
    if (inView(world(), x, y)) {
      spawn("no", x, y);
      spawn("dan_enemy", x, y);
    }
    arm(1, static_cast<int>(n == 0 ? irandom(30, 60) : irandom(150, 450)));
  }
};

// Aimed once at where the player stands, 10 a frame, for 30 frames. Every
// frame it overlaps the player, one chance in six of a wound.
class EnemyBullet : public GameObject {
 public:
  void onCreate() override {
    arm(0, 30);
    // With no player in the level there is nothing to aim at: it hangs
    // where it was fired and expires.
    if (const Instance* p = world().first(world().kindId("player"))) moveToward(p->x, p->y, 10);
  }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
  void onPlayer(Instance& /*player*/) {
    if (irandom(1, 6) != 6) return;
    GameState& s = gs();
    s.hp -= static_cast<double>(irandom(5, 10)) + battleLevel(s);
    spawn("toemau", world().viewX, world().viewY);
  }
  // A metal box stops the bullet.
  void onMetalBox(Instance& /*box*/) { destroy(); }
};

// Swells from 0.2 to full size in 80 frames and bursts once on the player,
// unless a shot removes it first. It lies still until the ready banner has
// lifted and while it is out of the view, so that the player always sees
// the whole swell coming.
class Grenade : public Creature {
 public:
  double canattack = 1;
  void fields(FieldVisitor& v) override {
    Creature::fields(v);
    v.field("canattack", canattack);
  }
  void onCreate() override {
    imageSpeed = 0.2;
    setScale(0.2);
    canattack = 1;
    hp = 25 + 2 * battleLevel(gs());
    sound("sound_growl");
  }
  void onStep() override {
    const bool live = nearlyEqual(gs().ready_go, 1) && inView(world(), x, y);
    if (live && xscale < 1 - kScaleTolerance) setScale(xscale + 0.01);
    if (live && xscale >= 1 - kScaleTolerance && nearlyEqual(canattack, 1)) {
      setScale(1);
      canattack = 0;
      showSprite(world().registry().sprites().find("spr_no"), 0.2);
      gs().hp -= static_cast<double>(irandom(30, 80));
      spawn("toemau", 0, 0);
    }
    if (hp <= 0) destroy();
  }
  void onShot(Instance& /*shot*/) { destroy(); }
  void onDestroy() override { spawn("no", x, y); }

 private:
  // 80 steps of 0.01 from 0.2 gather rounding; that close to 1 counts as 1.
  static constexpr double kScaleTolerance = 1e-6;
};

class BloodSplash : public GameObject {
 public:
  void onCreate() override { arm(0, 5); }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
};

class Base : public GameObject {
 public:
  double trungdan = 0;
  void fields(FieldVisitor& v) override { v.field("trungdan", trungdan); }
  void onCreate() override { trungdan = 0; }
  void onShot(Instance& /*shot*/) {
    trungdan = 1;
    arm(0, 5);
  }
  void onTimer(int n) override {
    if (n == 0) trungdan = 0;
  }
  void onDraw(Canvas& canvas) override {
    canvas.sprite(sprite, 0, x, y, 1, 1, 0, nearlyEqual(trungdan, 1) ? kRed : kWhite, 1);
  }
};

// Defend: throws the level's grenades one at a time into the field before
// the line while the base is held, the first a few seconds after the ready
// banner lifts.
class Grenadier : public GameObject {
 public:
  double grenade_number = 0;
  void fields(FieldVisitor& v) override { v.field("grenade_number", grenade_number); }
  void onCreate() override {
    visible = false;
    grenade_number = defendGrenades(compositionRow(gs(), 0));
  }
  void onStep() override {
    if (!started_ && nearlyEqual(gs().ready_go, 1)) {
      started_ = true;
      arm(0, 90);
    }
  }
  void onTimer(int n) override {
    if (n != 0 || grenade_number <= kEpsilon) return;
    const World& w = world();
    spawn("grenade", static_cast<double>(irandom(140, 996)),
          w.viewY + static_cast<double>(irandom(260, 420)));
    grenade_number -= 1;
    arm(0, static_cast<int>(irandom(120, 240)));
  }

 private:
  bool started_ = false;
};

class Show : public GameObject {
 public:
  void onCreate() override { imageSpeed = 0.1; }
};

}  // namespace

void registerFire(Registry& reg) {
  reg.kind<GunPost>("sungmay").sprite("spr_sungmay").depth(4500);
  reg.kind<EnemyBullet>("dan_enemy")
      .sprite("spr_dan_enemy")
      .depth(-500)
      .collide("player", &EnemyBullet::onPlayer)
      .collide("metalbox", &EnemyBullet::onMetalBox);
  reg.kind<Grenade>("grenade")
      .sprite("spr_grenade")
      .depth(-400)
      .parent("enemygroup")
      .collide("dan", &Grenade::onShot);
  reg.kind<BloodSplash>("toemau").sprite("spr_toemau").depth(-15000);
  reg.kind<Base>("base1").sprite("spr_base1").depth(4800).collide("dan", &Base::onShot);
  reg.kind<Show>("show").sprite("spr_show").depth(4700);
  reg.kind<Grenadier>("grenadier").sprite("spr_spawn");
}

}  // namespace eg
