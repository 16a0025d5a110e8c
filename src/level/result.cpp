#include "level/result.h"

namespace eg {

void ViewFollower::onCreate() {
  offsetX_ = x - world().viewX;
  offsetY_ = y - world().viewY;
}

void ViewFollower::follow() {
  x = world().viewX + offsetX_;
  y = world().viewY + offsetY_;
}

void ViewFollower::onDraw(Canvas& canvas) {
  follow();
  drawSelf(canvas);
}

void RestartButton::onReleaseOn() { world().restartRoom(); }

void NextLevelButton::onReleaseOn() {
  gs().level += 1;
  world().restartRoom();
}

void BackToMapButton::onReleaseOn() { world().gotoRoom("room_levelselect"); }

void StoreLinkButton::onReleaseOn() {
  sound("sound_vaocup");
  world().gotoRoom("room_store");
}

}  // namespace eg
