// Scenery props: trees and grass catch fire, wooden boxes break, metal boxes
// spark, barrels explode; all of them hide above the view's top edge.
#include <memory>

#include "runtime/canvas.h"
#include "wildlife/creature.h"
#include "wildlife/perspective.h"
#include "wildlife/wildlife.h"

namespace eg {
namespace {

constexpr double kShotDamage = 5, kBlastDamage = 500;

class Prop : public GameObject {
 public:
  void onStep() override { applyPerspective(*this, kNearFactor, PerspectiveForm::Hiding); }
  // On the snow field a prop with a winter picture shows it while it is
  // unharmed (drawing only: the hit box is the same).
  void onDraw(Canvas& canvas) override {
    const auto& sprites = world().registry().sprites();
    if (snowField_ < 0) {
      snowField_ = sprites.find("spr_field4");
      const int base = world().registry().kindInfo(kind()).sprite;
      plain_ = base;
      if (base >= 0) winter_ = sprites.find(sprites[base].name + "_snow");
    }
    if (winter_ >= 0 && sprite == plain_ && world().background.sprite == snowField_) {
      canvas.sprite(winter_, 0, x, y, xscale, yscale, angle, tint, alpha);
      return;
    }
    drawSelf(canvas);
  }

 protected:
  // The blast a shot leaves hits at once, in the frame it is made.
  void blast(Instance* b) const {
    if (b) world().collideNow(*b);
  }

 private:
  int snowField_ = -1, plain_ = -1, winter_ = -1;
};

// A prop with health that shows a hit picture and goes some frames after
// its health has run out (counted from the last hit).
class Burnable : public Prop {
 public:
  Burnable(const char* hitSprite, int removalDelay)
      : hitSpriteName_(hitSprite), delay_(removalDelay) {}
  double hp = 5;

  void fields(FieldVisitor& v) override { v.field("hp", hp); }
  void onCreate() override { hitSprite_ = world().registry().sprites().find(hitSpriteName_); }
  void onShot(Instance&) { hit(kShotDamage); }
  void onBlast(Instance&) { hit(kBlastDamage); }
  void onTimer(int n) override {
    if (n == 2) gone();
  }

 protected:
  virtual void gone() { destroy(); }
  void hit(double damage) {
    showSprite(hitSprite_, 0.1);
    hp -= damage;
    if (hp <= 0) arm(2, delay_);
  }

 private:
  const char* hitSpriteName_;
  int hitSprite_ = -1;
  int delay_;
};

class Tree : public Burnable {
 public:
  Tree() : Burnable("spr_treeone_chay", 180) {}
};

// Grass lit by a shot burns the hopping kind-2 creatures that cross it.
class Grass : public Burnable {
 public:
  Grass() : Burnable("spr_grass_chay", 180) {}
  double chay = 0;

  void fields(FieldVisitor& v) override {
    Burnable::fields(v);
    v.field("chay", chay);
  }
  void onShotGrass(Instance& shot) {
    chay = 1;
    onShot(shot);
  }
  void onCreature(Creature& c) {
    if (chay == 1) c.hp -= kBlastDamage;
  }
};

// A wooden box breaks at one hit; when it is cleared away it may leave a
// weapon pick-up behind.
class WoodenBox : public Burnable {
 public:
  WoodenBox() : Burnable("spr_woodenbox_no", 6) {}

 protected:
  void gone() override {
    const long long draw = irandom(1, 4);  // 1-2: fast fire, 3: rockets, 4: nothing
    const double px = x, py = y;
    destroy();
    if (draw <= 2)
      spawn("dan_mac", px, py);
    else if (draw == 3)
      spawn("dan_roc", px, py);
  }
};

class MetalBox : public Prop {
 public:
  void onShot(Instance& shot) { blast(spawn("no", shot.x, shot.y)); }
};

class Barrel : public Prop {
 public:
  double hp = 15;
  void fields(FieldVisitor& v) override { v.field("hp", hp); }
  void onCreate() override { imageSpeed = 0.3; }
  void onBlast(Instance&) { hurt(); }
  void onShot(Instance& shot) {
    hurt();
    blast(spawn("no", shot.x, shot.y));
  }

 private:
  void hurt() {
    if (!alive()) return;
    hp -= kBlastDamage;
    if (hp <= 0) {
      spawn("die_no", x, y);
      destroy();
    }
  }
};

}  // namespace

void registerProps(Registry& reg) {
  reg.kind<Tree>("treeone")
      .sprite("spr_treeone")
      .collide("dan", &Tree::onShot)
      .collide("die_no", &Tree::onBlast);
  reg.kind<Grass>("grass")
      .sprite("spr_grass")
      .collide("dan", &Grass::onShotGrass)
      .collide("die_no", &Grass::onBlast)
      .collide("enemy2_l", &Grass::onCreature)
      .collide("enemy2_r", &Grass::onCreature);
  reg.kind<WoodenBox>("woodenbox")
      .sprite("spr_woodenbox")
      .collide("dan", &WoodenBox::onShot)
      .collide("die_no", &WoodenBox::onBlast);
  reg.kind<MetalBox>("metalbox").sprite("spr_metalbox").collide("dan", &MetalBox::onShot);
  reg.kind<Prop>("dat").sprite("spr_dat");
  reg.kind<Barrel>("thungno")
      .sprite("spr_thungno")
      .collide("dan", &Barrel::onShot)
      .collide("die_no", &Barrel::onBlast);
}

}  // namespace eg
