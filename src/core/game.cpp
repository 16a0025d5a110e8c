/*
 * Builds the one registry of the program, ties a Game to a World and carries helpers shared by the
 * object kinds. Registration goes folder by folder and must end with finalise.
 */
#include "core/game.h"

#include <cmath>
#include <stdexcept>

#include "runtime/whole.h"

namespace eg {

void registerGame(Registry& reg) {
  registerCore(reg);
  registerScreens(reg);
  registerLevel(reg);
  registerWildlife(reg);
  registerArms(reg);
  registerStore(reg);
  registerCampaignScreens(reg);
  registerCampaignField(reg);  // the level rooms and what stands on the battlefields
  reg.finalise();
}

const Registry& gameRegistry() {
  static const Registry reg = [] {
    Registry r;
    registerGame(r);
    return r;
  }();
  return reg;
}

void GameObject::randomViewPoint(double& px, double& py) const {
  const World& w = world();
  // Rounds the bounds inward with a little slack: a view origin of 10.5 gives whole points from
  // 11, while one a hair above 10 still gives 10.
  const auto whole = [this](double lo, double hi) {
    return static_cast<double>(
        irandom(roundedInt64(std::ceil(lo - kEpsilon)), roundedInt64(std::floor(hi + kEpsilon))));
  };
  px = whole(w.viewX, w.viewX + kScreenWidth);
  py = whole(w.viewY, w.viewY + 568);
}

void startGame(World& world, Game& game) {
  world.userData = &game;
  world.startRoom("room_menu");
}

int Game::shownSprite(const Registry& reg, int sprite) {
  if (state.mode == 0) return sprite;
  // The looks hold sprite indices of the registry passed on the first war-mode call, so later
  // calls must pass the same one.
  if (!looksRead_) {
    looks_ = battlefieldLooks(reg);
    looksRead_ = true;
  }
  for (const Look& l : looks_)
    if (l.hunt == sprite && state.mode == l.mode) return l.war;
  return sprite;
}

void addSprites(Registry& reg, std::span<const SpriteRow> rows) {
  for (const SpriteRow& r : rows) {
    SpriteInfo s;
    s.name = r.name;
    s.width = r.w;
    s.height = r.h;
    s.originX = r.ox;
    s.originY = r.oy;
    s.hitBox = r.hit;
    s.frames = r.frames;
    reg.sprite(std::move(s));
  }
}

}  // namespace eg
