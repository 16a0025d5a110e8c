// Death kinds pay for a kill: gold and a kill at once, then 15 frames later a
// possible coin, the combo step and the combo-multiplied score of the ground.
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/game.h"
#include "level/tuning.h"
#include "wildlife/perspective.h"
#include "wildlife/wildlife.h"

namespace eg {
namespace {

struct DeathTraits {
  const char* name;
  const char* sprite;
  const char* sound;  // nullptr: silent
  int coinRange;      // a coin when the draw 1..coinRange is 5
  bool missionCount;
  std::array<double, 8> points;  // by ground 1..8
  double factor;
};

constexpr DeathTraits kDeaths[] = {
    {"enemy1_die",
     "spr_enemy1_die",
     "sound_die",
     10,
     true,
     {100, 120, 150, 180, 190, 210, 240, 300},
     kFarFactor},
    {"enemy2_die",
     "spr_enemy2_die",
     "sound_growl",
     8,
     true,
     {200, 220, 250, 280, 290, 310, 340, 400},
     kNearFactor},
    {"enemy3_die",
     "spr_enemy3_die",
     "sound_growl",
     7,
     true,
     {300, 320, 350, 380, 390, 410, 440, 500},
     kNearFactor},
    {"enemy4_die",
     "spr_enemy4_die",
     nullptr,
     6,
     false,
     {300, 300, 300, 300, 300, 300, 300, 300},
     kNearFactor},
};

constexpr int kDeathLife = 15;

class DeathKind : public GameObject {
 public:
  explicit DeathKind(const DeathTraits& traits) : traits_(traits) {}
  double xacsuat = 0;

  void fields(FieldVisitor& v) override { v.field("xacsuat", xacsuat); }
  void onCreate() override {
    imageSpeed = 0.2;  // the fall plays once in its 15 frames
    if (traits_.sound) sound(traits_.sound);
    gs().gold += killReward();
    gs().kill += 1;
    if (traits_.missionCount && gs().mode == 1) gs().enemy_require -= 1;
    // In a rescue, the kind-4 creatures are the comrades: shooting one
    // means one more to bring home.
    if (!traits_.missionCount && gs().mode == 3) gs().rescue_require += 1;
    arm(0, kDeathLife);
    applyPerspective(*this, traits_.factor, PerspectiveForm::Plain);
  }
  void onStep() override { applyPerspective(*this, traits_.factor, PerspectiveForm::Plain); }
  // On a battlefield the fall is the war picture's (drawing only).
  void onDraw(Canvas& canvas) override {
    if (sprite >= 0)
      canvas.sprite(game().shownSprite(world().registry(), sprite), flooredInt(imageIndex), x, y,
                    xscale, yscale, angle, tint, alpha);
  }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
  void onDestroy() override {
    xacsuat = static_cast<double>(irandom(1, traits_.coinRange));
    if (xacsuat == 5) spawn("coin", x, y);
    gs().combo += 1;
    const double cup = gs().cup;
    if (cup >= 1 && cup <= 8 && cup == std::floor(cup)) {
      const int ground = static_cast<int>(cup);
      const double points = traits_.points[static_cast<std::size_t>(ground - 1)] * gs().combo;
      *gs().groundScore(ground) += points;
      popup(points, gs().combo);
    }
  }

 private:
  const DeathTraits& traits_;

  // The floating score over the kill (drawn by the level's frame).
  // It stands over the creature's picture, wherever the view is.
  void popup(double points, double combo) const {
    const int c = static_cast<int>(std::llround(combo));
    Game& g = game();
    g.popups.push_back(
        {x, bbox().top, "+" + std::to_string(std::llround(points)), world().frameCount(), c});
    if (c == 5 || c == 10) {
      g.streak = c;
      g.streakFrame = world().frameCount();
    }
  }
};

// A killed boss of the duel: paid at once, no coin, combo or score.
class BossDie : public GameObject {
 public:
  void onCreate() override {
    imageSpeed = 0.2;
    sound("sound_die");
    gs().gold += 100;
    gs().kill += 1;
    arm(0, kDeathLife);
    applyPerspective(*this, kNearFactor, PerspectiveForm::Plain);
  }
  void onStep() override { applyPerspective(*this, kNearFactor, PerspectiveForm::Plain); }
  void onTimer(int n) override {
    if (n == 0) destroy();
  }
};

// Hangs where it was dropped, then flies toward a fixed point low in the
// field and on out of the room, paying one gold on the way out.
class Coin : public GameObject {
 public:
  static constexpr double kTargetX = 568, kTargetY = 700, kSpeed = 25;
  void onCreate() override {
    imageSpeed = 0.3;
    arm(0, 20);
    applyPerspective(*this, kFarFactor, PerspectiveForm::Plain);
  }
  void onTimer(int n) override {
    if (n != 0) return;
    if (x == kTargetX && y == kTargetY)
      setMotion(270, kSpeed);  // dropped right on the point: straight down and out
    else
      moveToward(kTargetX, kTargetY, kSpeed);
  }
  void onStep() override { applyPerspective(*this, kFarFactor, PerspectiveForm::Plain); }
  void onLeaveRoom() override { destroy(); }
  void onDestroy() override {
    sound("sound_gold");
    gs().gold += 1;
  }
};

// A bonus coin that flies to the rifle and pays 100 gold after 30 frames.
class CoinEat : public GameObject {
 public:
  void onCreate() override {
    imageSpeed = 0.3;
    if (Instance* rifle = world().first(world().kindId("rifle")))
      moveToward(rifle->x, rifle->y, 15);
    arm(0, 30);
    applyPerspective(*this, kNearFactor, PerspectiveForm::Hiding);
  }
  void onTimer(int n) override {
    if (n != 0) return;
    gs().gold += 100;
    destroy();
  }
  void onStep() override { applyPerspective(*this, kNearFactor, PerspectiveForm::Hiding); }
};

}  // namespace

void registerKills(Registry& reg) {
  for (const DeathTraits& traits : kDeaths)
    reg.addKind(traits.name, [&traits] { return std::unique_ptr<Instance>(new DeathKind(traits)); })
        .sprite(traits.sprite)
        .depth(5000);
  reg.kind<BossDie>("boss_die").sprite("spr_boss_die").depth(5000);
  reg.kind<Coin>("coin").sprite("spr_coin").depth(5000);
  reg.kind<CoinEat>("coin_eat").sprite("spr_coin_eat").depth(5000);
}

}  // namespace eg
