// Special strikes: ten lightning bolts over 90 frames, or two barrages of
// nine artillery shells; and the two bells.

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
    game().bolts.push_back({x, y, xscale, world().frameCount()});
  }
  void onStep() override { applyPerspective(*this, kFarFactor, PerspectiveForm::Plain); }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
  // The level's frame draws the bolt from its mark, down from the top of
  // the view, for the frames after this one too.
  void onDraw(Canvas& /*canvas*/) override {}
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
    game().blasts.push_back({x, y, born_});
  }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
  // The shell whistling down onto its point in its first frame; the blast,
  // smoke, debris and shake that follow are drawn by the level's frame from
  // the mark it leaves (drawing only).
  void onDraw(Canvas& canvas) override {
    const double age = static_cast<double>(world().frameCount() - born_);
    if (age >= 1) return;
    for (int k = 3; k >= 0; --k)
      canvas.sprite(sprite, 0, x - 18.0 * k, y - 70.0 * k, 0.6, 0.6, -30, kWhite,
                    k == 0 ? 1 : 0.18 * (4 - k));
  }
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
