// Special strikes: ten lightning bolts over 90 frames, or two barrages of
// nine artillery shells; and the two bells.

#include <algorithm>
#include <cstdint>

#include "arms/arms.h"
#include "runtime/canvas.h"
#include "wildlife/perspective.h"

namespace eg {
namespace {

// Two short-lived controllers place the hitters: one drops bolts at random points of the view over
// time, the other lays all its shells at once around its own position. Bolts and shells pass their
// hits to landHit, so a strike's damage depends on the weapon held and its gunpower. Timers end
// every object here, and the bells do nothing but sound and show for 8 frames.
class LightningStrike : public GameObject {
 public:
  void onCreate() override {
    bolt();
    // The first bolt falls at creation, the next after 3 frames, then one every 10: frames 3, 13
    // and so on to 83 make nine more, and timer 1 ends the strike before frame 93.
    arm(0, 3);
    arm(1, 90);
  }
  void onTimer(int n) override {
    if (n == 0) {
      bolt();
      arm(0, 10);
    } else if (n == 1) {
      destroy();
    }
  }

 private:
  void bolt() {
    double px, py;
    randomViewPoint(px, py);
    spawn("set", px, py);
  }
};

class Bolt : public GameObject {
 public:
  void onCreate() override {
    imageSpeed = 1;
    sound("sound_gun");
    arm(0, 1);
    applyPerspective(*this, kFarFactor, PerspectiveForm::Plain);
    // Recorded after the perspective call, so the entry holds the values that call leaves; being a
    // copy, it outlasts the one-frame bolt.
    game().bolts.push_back({x, y, xscale, world().frameCount()});
  }
  void onStep() override { applyPerspective(*this, kFarFactor, PerspectiveForm::Plain); }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
  void onHit(Creature& c) { landHit(*this, c); }
};

class Barrage : public GameObject {
 public:
  void onCreate() override {
    static constexpr double kOffsets[][2] = {{50, 0},    {-50, 0},    {0, -50},
                                             {0, 50},    {0, 0},      {-100, -100},
                                             {100, 100}, {-100, 100}, {100, -100}};
    for (const auto& o : kOffsets) spawn("phao", x + o[0], y + o[1]);
    arm(0, 5);
  }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
};

class Shell : public GameObject {
 public:
  void onCreate() override {
    imageSpeed = 1;
    sound("sound_gun");
    arm(0, 10);
    born_ = world().frameCount();
  }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
  // The blast's fire and smoke, and a short shake of the picture (drawing
  // only; "reduce flashing" leaves the shake out).
  void onDraw(Canvas& canvas) override {
    const Registry& reg = world().registry();
    const double age = static_cast<double>(world().frameCount() - born_);
    // The divisor matches the 10-frame life set in onCreate. At age 5, t is 0.5: the smoke is
    // drawn 35 above y at 0.35 opacity and the fire at 0.45.
    const double t = std::clamp(age / 10, 0.0, 1.0);
    const int fire = reg.sprites().find("spr_die_no"), smoke = reg.sprites().find("spr_dust");
    canvas.sprite(smoke, static_cast<int>(age / 3) % 4, x - 10, y - 20 - 30 * t, 0.9 + t, 0.9 + t,
                  0, {90, 90, 95}, 0.7 * (1 - t));
    canvas.sprite(fire, static_cast<int>(age * 0.6) % 6, x, y, 0.5 + 0.3 * t, 0.5 + 0.3 * t, 0,
                  kWhite, 0.9 * (1 - t));
    drawSelf(canvas);
    if (!game().prefs.reduceFlashing && age < 8) {
      // The shake fades from 7 to 0 over 8 frames and flips sign with the age: at age 4, a is 3.5,
      // giving 3.5 across and 1.75 down. It is assigned, not added, so several shells drawn
      // together don't pile up.
      const double a = 7 * (1 - age / 8);
      canvas.shakeX = (static_cast<long long>(age) % 2 == 0 ? a : -a);
      canvas.shakeY = (static_cast<long long>(age) % 3 == 0 ? -a : a) * 0.5;
    }
  }
  // No record is kept of creatures already hit, so each collision call makes a fresh draw and
  // another small blast.
  void onHit(Creature& c) { landHit(*this, c); }

 private:
  std::int64_t born_ = 0;
};

class Bell : public GameObject {
 public:
  void onCreate() override {
    sound("sound_chuong");
    arm(0, 8);
  }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
};

}  // namespace

void registerStrikes(Registry& reg) {
  reg.kind<LightningStrike>("set_control");
  reg.kind<Bolt>("set").sprite("spr_bolt").depth(2000).collide("enemygroup", &Bolt::onHit);
  // The controllers have neither sprite nor collision handler; the objects they spawn carry both.
  reg.kind<Barrage>("phao_control");
  reg.kind<Shell>("phao").sprite("spr_shell").depth(2000).collide("enemygroup", &Shell::onHit);
  reg.kind<Bell>("chuong1").sprite("spr_chuong");
  reg.kind<Bell>("chuong2").sprite("spr_chuong");
}

}  // namespace eg
