// The rifle: keeps its place in the view, shows the weapon held, and turns
// presses into a sight and short taps (or holds, for the fast-fire weapon)
// into shots at the pointer.
#include <cmath>

#include "arms/arms.h"
#include "runtime/whole.h"
#include "wildlife/perspective.h"

namespace eg {
namespace {

struct Weapon {
  const char* sprite;
  bool placed;  // false: the rifle keeps its last position
  double px, py;
};

// Indexed by gun 1..8.
constexpr Weapon kWeapons[] = {
    {"spr_gun1911", true, 924, 515}, {"spr_m200", false, 0, 0},    {"spr_gun3", false, 0, 0},
    {"spr_gun4", false, 0, 0},       {"spr_gun5", true, 924, 470}, {"spr_gun6", false, 0, 0},
    {"spr_gun7", false, 0, 0},       {"spr_gun8", true, 924, 515},
};

constexpr int kTapFrames = 5;  // a release after fewer held frames is a tap

class Rifle : public GameObject {
 public:
  double reloadMark = 0;  // set by the reload button, cleared by timer 1

  void fields(FieldVisitor& v) override { v.field("reload", reloadMark); }
  void onCreate() override {
    gs().holding = 0;
    restPicture();
  }
  void onStep() override {
    if (const Weapon* w = weapon(); w && w->placed) {
      x = world().viewX + w->px;
      y = world().viewY + w->py;
    }
  }
  void onPress() override {
    pressGun_ = gun();
    spawn("sight1", world().pointerX(), world().pointerY());
  }
  void onHeld() override {
    GameState& s = gs();
    s.holding += 1;
    if (onGunChange_) return;  // a tap on the weapon button is not a shot
    const int g = gun();
    if (g == 5 && s.ammo5 > 0) {
      firing(5);
      spawn("dan", world().pointerX(), world().pointerY());
      s.ammo5 -= 1;
      sound("sound_gun");
    } else if (g == 2 || g == 3 || g == 4 || g == 6 || g == 7) {
      firing(g);
    }
  }
  void onRelease() override {
    GameState& s = gs();
    // The release fires the weapon held when the press began: a tap that
    // changes weapon never fires the one it selects.
    const int g = onGunChange_ ? 0 : pressGun_ > 0 ? pressGun_ : gun();
    pressGun_ = 0;
    onGunChange_ = false;
    if (g == 1) {
      if (s.ammo > 0 && s.holding < kTapFrames && s.reloading == 0) {
        firing(1);
        sound("sound_gun");
        spawn("dan", world().pointerX(), world().pointerY());
        s.ammo -= 1;
      } else if (s.ammo == 0 && s.holding < kTapFrames) {
        sound("sound_outammo");
      }
    }
    if (g == 8 && s.ammo8 > 0) {
      firing(8);
      sound("sound_gun");
      spawn("no_dan", world().pointerX(), world().pointerY());
      s.ammo8 -= 1;
    }
    s.holding = 0;
    arm(0, 15);
    world().destroyAll(world().kindId("sight1"));
  }
  void onTimer(int n) override {
    if (n == 0) {
      restPicture();
    } else if (n == 3) {
      gs().gun = 1;
    } else if (n == 1) {
      reloadMark = 0;
    }
  }

 private:
  int gun() const { return roundedInt(gs().gun); }
  int pressGun_ = 0;          // the weapon when the pointer went down; 0 for none
  bool onGunChange_ = false;  // the press began on the gun-change button
  const Weapon* weapon() const {
    const int g = gun();
    return g >= 1 && g <= 8 ? &kWeapons[g - 1] : nullptr;
  }
  void picture(int g) {
    if (g >= 1 && g <= 8) sprite = world().registry().sprites().find(kWeapons[g - 1].sprite);
  }
  void firing(int g) {
    picture(g);
    imageSpeed = 0.4;
  }
  void restPicture() {
    picture(gun());
    imageSpeed = 0;
    imageIndex = 0;
  }
  friend class ReloadButton;
  friend class GunChange;
};

// Follows the finger while the pointer is down.
class Sight : public GameObject {
 public:
  void onStep() override {
    x = world().pointerX();
    y = world().pointerY();
    applyPerspective(*this, kNearFactor, PerspectiveForm::Plain);
  }
};

// Screen buttons keep their place in the view.
class ScreenButton : public GameObject {
 public:
  ScreenButton(double ox, double oy) : ox_(ox), oy_(oy) {}
  void onCreate() override {
    setScale(0.5);
    onStep();
  }
  void onStep() override {
    x = world().viewX + ox_;
    y = world().viewY + oy_;
  }

 private:
  double ox_, oy_;
};

// Steps the weapon 1 -> 5 -> 8 -> 1 and shows it at rest shortly after. The
// weapon changes in the release on the button; a gesture that began on the
// button fires no weapon at all, neither the old one nor the one selected.
// The rifle's return to rest is armed after the rifle's release (which arms
// its own 15 frames).
class GunChange : public ScreenButton {
 public:
  GunChange() : ScreenButton(288, 592) {}
  void onPressOn() override {
    world().each(world().kindId("rifle"),
                 [](Instance& r) { static_cast<Rifle&>(r).onGunChange_ = true; });
  }
  void onReleaseOn() override {
    GameState& s = gs();
    if (s.gun == 1)
      s.gun = 5;
    else if (s.gun == 5)
      s.gun = 8;
    else if (s.gun == 8)
      s.gun = 1;
    tapped_ = true;
  }
  void onRelease() override {
    if (!tapped_) return;
    tapped_ = false;
    world().each(world().kindId("rifle"), [](Instance& r) { r.arm(0, 3); });
  }

 private:
  bool tapped_ = false;
};

// Marks the rifle for 60 frames. It stands inside the level's reload key
// area, so a press on it already starts the level's reload through key 16.
class ReloadButton : public ScreenButton {
 public:
  ReloadButton() : ScreenButton(320, 592) {}
  void onReleaseOn() override {
    world().each(world().kindId("rifle"), [](Instance& r) {
      static_cast<Rifle&>(r).reloadMark = 1;
      r.arm(1, 60);
    });
  }
};

}  // namespace

void registerRifle(Registry& reg) {
  reg.kind<Rifle>("rifle").sprite("spr_gun1911").depth(-1000);
  reg.kind<Sight>("sight1").sprite("spr_sight").depth(-900);
  reg.kind<GunChange>("thaysung").sprite("spr_thaysung").depth(-1100);
  reg.kind<ReloadButton>("reload").sprite("spr_reload").depth(-1100);
}

}  // namespace eg
