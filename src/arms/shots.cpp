// Shots, blasts and the damage table they share with bolts and shells.
#include <cmath>
#include <memory>

#include "arms/arms.h"
#include "runtime/whole.h"
#include "wildlife/perspective.h"

namespace eg {

// Damage is drawn from a range chosen by the weapon held and taken off a creature's hp, or off the
// shared boss_hp, when a hitter meets a member of enemygroup. The weapon is read from the game
// state at the moment of the hit, since a shot stores none of its own. A hit also leaves a blast,
// which blastNow tests at once and whose own collision handler goes on hurting until its timer
// ends, so blast damage adds to the drawn damage.
DamageRange creatureDamage(int gun, double gp) {
  switch (gun) {
    case 1:
      return {gp + 60, gp + 80};
    case 2:
      return {gp + 10, gp + 40};
    case 3:
      return {gp, gp + 50};
    case 4:
      return {gp + 15, gp + 25};
    case 5:
      return {gp + 30, gp + 35};
    case 6:
      return {gp + 40, gp + 50};
    case 7:
      return {gp + 90, gp + 120};
    case 8:
      return {gp + 100, gp + 200};
    default:
      return {0, 0};  // no weapon of that number: the hit does nothing
  }
}

// Only weapons 1 and 8 differ here; with gunpower 10, weapon 8 gives 410 to 610. An unknown number
// still ends in the common table's zero range.
DamageRange explodingShotDamage(int gun, double gp) {
  if (gun == 1) return {gp, gp + 20};
  if (gun == 8) return {gp + 400, gp + 600};
  return creatureDamage(gun, gp);
}

namespace {

int currentGun(const GameState& s) { return roundedInt(s.gun); }

// Bounds are rounded before the draw, so 62.4 to 82.4 becomes 62 to 82 and damage is a whole
// number.
double draw(Random& r, DamageRange d) {
  return static_cast<double>(r.integer(roundedInt64(d.lo), roundedInt64(d.hi)));
}

// True when any creature's hit box overlaps this instance's.
bool overCreature(const Instance& self) {
  const Box mine = self.bbox();
  bool found = false;
  self.world().each(self.world().kindId("enemygroup"), [&](Instance& c) {
    // Once one overlap is found, the remaining creatures skip the box test.
    if (!found && c.hasHitBox() && c.bbox().overlaps(mine)) found = true;
  });
  return found;
}

// A shot: one frame long, a dust puff in its step when it is over no
// creature, hits in the collisions of the same frame.
class Shot : public GameObject {
 public:
  void onCreate() override { arm(0, 1); }
  void onStep() override {
    if (!overCreature(*this)) spawn("dust", x, y);
  }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
  void onHit(Creature& c) { landHit(*this, c); }
};

class ExplodingShot : public Shot {
 public:
  // Replaces the plain expiry, so a shot that hit nothing still ends in a blast; after a hit, this
  // blast comes on top of the one made there.
  void onTimer(int n) override {
    if (n != 0) return;
    spawn("die_no", x, y);
    destroy();
  }
  void onHitExploding(Creature& c) {
    c.hp -= draw(rnd(), explodingShotDamage(currentGun(gs()), gs().gunpower));
    blastNow(spawn("die_no", x, y));
  }
};

// Blasts: a sound, a fixed life, and damage on every frame of overlap.
class Blast : public GameObject {
 public:
  Blast(const char* soundName, int life) : sound_(soundName), life_(life) {}
  void onCreate() override {
    // A null name means a silent blast, as for dust and blood.
    if (sound_) sound(sound_);
    arm(0, life_);
    applyPerspective(*this, kNearFactor, PerspectiveForm::Plain);
  }
  void onStep() override { applyPerspective(*this, kNearFactor, PerspectiveForm::Plain); }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
  void smallBlast(Creature& c) { c.hp -= 1; }
  void bigBlast(Creature& c) { c.hp -= 500; }
  void rocketBlast(Creature& c) { c.hp -= static_cast<double>(irandom(400, 600)); }

 private:
  const char* sound_;
  int life_;
};

template <class F>
KindBuilder blastKind(Registry& reg, const char* name, const char* sprite, F make) {
  return reg.addKind(name, [make] { return std::unique_ptr<Instance>(make()); })
      .sprite(sprite)
      .depth(3000);
}

}  // namespace

void landHit(GameObject& hitter, Creature& target) {
  GameState& s = gameOf(hitter.world()).state;
  Random& r = hitter.world().random();
  const int gun = currentGun(s);
  // The boss target keeps its own hp out of this draw, and the range is lower than the table's:
  // with gunpower 30 it is 30 to 50, not 90 to 110.
  if (target.bossTarget() && gun == 1)
    s.boss_hp -=
        static_cast<double>(r.integer(roundedInt64(s.gunpower), roundedInt64(s.gunpower + 20)));
  else
    target.hp -= draw(r, creatureDamage(gun, s.gunpower));
  blastNow(hitter.world().create("no", hitter.x, hitter.y));
}

void blastNow(Instance* blast) {
  if (blast) blast->world().collideNow(*blast);
}

void registerShots(Registry& reg) {
  reg.kind<Shot>("dan").sprite("spr_dan").collide("enemygroup", &Shot::onHit);
  reg.kind<ExplodingShot>("danno")
      .sprite("spr_danno")
      .collide("enemygroup", &ExplodingShot::onHitExploding);
  blastKind(reg, "no_dan", "spr_no_dan", [] {
    return new Blast("sound_die", 15);
  }).collide("enemygroup", &Blast::rocketBlast);
  blastKind(reg, "no", "spr_no", [] {
    return new Blast("sound_gun", 4);
  }).collide("enemygroup", &Blast::smallBlast);
  blastKind(reg, "die_no", "spr_die_no", [] {
    return new Blast("sound_die", 15);
  }).collide("enemygroup", &Blast::bigBlast);
  // Dust and blood get no collision handler, so they are purely visual.
  blastKind(reg, "dust", "spr_dust", [] {
    auto* b = new Blast(nullptr, 15);
    b->imageSpeed = 0.3;
    return b;
  });
  blastKind(reg, "blood", "spr_blood", [] { return new Blast(nullptr, 3); });
}

}  // namespace eg
