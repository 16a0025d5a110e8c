// Weapon pick-ups, and the weapon objects that work on their own, apart from
// the rifle, firing from the same magazine.
#include <cmath>

#include "arms/arms.h"
#include "runtime/whole.h"
#include "wildlife/perspective.h"

namespace eg {
namespace {

// Flies toward the rifle for 30 frames, then gives its weapon for 300.
class Pickup : public GameObject {
 public:
  Pickup(int gun, bool timerFirst) : gun_(gun), timerFirst_(timerFirst) {}
  void onCreate() override {
    if (Instance* rifle = world().first(world().kindId("rifle")))
      moveToward(rifle->x, rifle->y, 15);
    arm(0, 30);
    applyPerspective(*this, kNearFactor, PerspectiveForm::Hiding);
  }
  void onStep() override { applyPerspective(*this, kNearFactor, PerspectiveForm::Hiding); }
  void onTimer(int n) override {
    if (n != 0) return;
    const KindId rifle = world().kindId("rifle");
    if (!timerFirst_) gs().gun = gun_;
    world().each(rifle, [](Instance& r) { r.arm(3, 300); });
    if (timerFirst_) gs().gun = gun_;
    destroy();
  }

 private:
  int gun_;
  bool timerFirst_;
};

int sprFor(const World& w, const char* name) { return w.registry().sprites().find(name); }

// Fires from `ammo` at every release, with a 60-frame reload of its own once
// a release empties the magazine.
class StandAloneGun : public GameObject {
 public:
  explicit StandAloneGun(double shotRise) : rise_(shotRise) {}
  double reload = 0;
  void fields(FieldVisitor& v) override { v.field("reload", reload); }
  void onCreate() override {
    reload = 0;
    imageSpeed = 0;
    imageIndex = 0;
  }
  void onPress() override { spawn("sight1", world().pointerX(), world().pointerY()); }
  void onRelease() override {
    GameState& s = gs();
    if (s.ammo > 0) spawn("dan", world().pointerX(), world().pointerY() - rise_);
    world().destroyAll(world().kindId("sight1"));
    if (reload == 0) {
      arm(2, 1);
      arm(0, 12);
      s.ammo -= 1;
      if (s.ammo == 0) {
        arm(1, 60);
        reload = 1;
      }
    } else {
      sound("sound_miss");
    }
  }
  void onTimer(int n) override {
    if (n == 2) {
      imageIndex = 0;
      imageSpeed = 0.4;
    } else if (n == 0) {
      imageIndex = 0;
      imageSpeed = 0;
      sound("sound_gun");
    } else if (n == 1) {
      reload = 0;
      gs().ammo = gs().ammo_max;
    }
  }

 private:
  double rise_;
};

// Shows the weapon held by number, like the rifle's pictures.
class StoreRifle : public StandAloneGun {
 public:
  StoreRifle() : StandAloneGun(0) {}
  void onStep() override {
    static const char* const kPictures[] = {"spr_gun1911", "spr_m200", "spr_gun3", "spr_gun4",
                                            "spr_gun5",    "spr_gun6", "spr_gun7", "spr_gun8"};
    const int g = roundedInt(gs().gun);
    if (g >= 1 && g <= 8) sprite = sprFor(world(), kPictures[g - 1]);
  }
};

class TankGun : public StandAloneGun {
 public:
  TankGun() : StandAloneGun(72) {}
};

// Only animates and sounds.
class M200 : public GameObject {
 public:
  void onCreate() override {
    imageSpeed = 0;
    imageIndex = 0;
  }
  void onPress() override {
    imageIndex = 0;
    imageSpeed = 0.4;
    arm(0, 12);
  }
  void onTimer(int n) override {
    if (n != 0) return;
    imageIndex = 0;
    imageSpeed = 0;
    sound("sound_gun");
  }
};

}  // namespace

void registerPickups(Registry& reg) {
  reg.addKind("dan_mac", [] { return std::unique_ptr<Instance>(new Pickup(5, true)); })
      .sprite("spr_dan_mac");
  reg.addKind("dan_roc", [] { return std::unique_ptr<Instance>(new Pickup(8, false)); })
      .sprite("spr_dan_roc");
  reg.kind<StoreRifle>("rifle_store").sprite("spr_gun1911").depth(-1000);
  reg.kind<TankGun>("tankgun").sprite("spr_tank_gun").depth(-1000);
  reg.kind<M200>("m200").sprite("spr_m200").depth(-1000);
}

}  // namespace eg
