#include "runtime/instance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/canvas.h"
#include "runtime/world.h"

namespace eg {
namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;
}

double Instance::speed() const { return std::hypot(hspeed, vspeed); }

double Instance::direction() const {
  if (hspeed == 0 && vspeed == 0) return 0;
  double d = std::atan2(-vspeed, hspeed) / kDegToRad;
  if (d < 0) d += 360;
  return d;
}

void Instance::setMotion(double degrees, double s) {
  hspeed = std::cos(degrees * kDegToRad) * s;
  vspeed = -std::sin(degrees * kDegToRad) * s;
  // Keep exact zeros for the axis directions, so that 180 degrees walks straight.
  if (std::fabs(hspeed) < 1e-12) hspeed = 0;
  if (std::fabs(vspeed) < 1e-12) vspeed = 0;
}

void Instance::setSpeed(double s) { setMotion(direction(), s); }
void Instance::setDirection(double degrees) { setMotion(degrees, speed()); }

void Instance::moveToward(double px, double py, double s) {
  const double dx = px - x, dy = py - y;
  const double len = std::hypot(dx, dy);
  if (len <= 0) {
    hspeed = vspeed = 0;
    return;
  }
  hspeed = dx / len * s;
  vspeed = dy / len * s;
}

void Instance::startPath(int path, double pathSpeed) {
  if (path < 0 || world_->pathLength(path) <= 0) {
    path_ = -1;
    return;
  }
  path_ = path;
  pathSpeed_ = pathSpeed;
  pathPos_ = 0;
  pathOriginX_ = x;
  pathOriginY_ = y;
  hspeed = vspeed = 0;
}

void Instance::setSprite(std::string_view name) { sprite = world_->registry().sprites().find(name); }

void Instance::showSprite(int spriteIndex, double animationSpeed) {
  sprite = spriteIndex;
  imageIndex = 0;
  imageSpeed = animationSpeed;
}

const std::string& Instance::kindName() const { return world_->registry().kindInfo(kind_).name; }

bool Instance::isA(KindId kindOrGroup) const { return world_->isA(kind_, kindOrGroup); }

void Instance::destroy() {
  if (!alive_) return;
  alive_ = false;
  world_->onDestroyed(*this);
  onDestroy();
}

bool Instance::hasHitBox() const { return sprite >= 0; }

Box Instance::bbox() const {
  if (sprite < 0) return Box{x, y, x, y};
  const SpriteInfo& s = world_->registry().sprites()[sprite];
  const double l = x + (s.hitBox.left - s.originX) * xscale;
  const double r = x + (s.hitBox.right - s.originX) * xscale;
  const double t = y + (s.hitBox.top - s.originY) * yscale;
  const double b = y + (s.hitBox.bottom - s.originY) * yscale;
  return Box{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

void Instance::onDraw(Canvas& canvas) { drawSelf(canvas); }

void Instance::drawSelf(Canvas& canvas) const {
  if (sprite < 0) return;
  canvas.sprite(sprite, static_cast<int>(std::floor(imageIndex)), x, y, xscale, yscale, angle, tint,
                alpha);
}

}  // namespace eg
