/*
 * Keeps the pieces of the result screen in place over a moving view and carries out what its
 * buttons do. The next-level and map buttons leave the choice to the level controller and use a
 * plain fallback when there is none.
 */
#include "level/result.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/controller.h"
#include "runtime/whole.h"

namespace eg {

void ViewFollower::onCreate() {
  // Created at x 1500 with the view at 1000, the offset is 500; once the view is at 1100, follow()
  // gives x 1600.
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

void ResultBanner::onStep() {
  if (follows_) follow();
}

void ResultBanner::onDraw(Canvas& canvas) {
  if (follows_) follow();
  drawSelf(canvas);
  if (font_ < 0) font_ = world().registry().fonts().find("font0");
  canvas.setFont(font_);
  canvas.setColour(kWhite);
  canvas.setAlign(HAlign::Centre, VAlign::Middle);
  canvas.text(x, y, title_);
  // The canvas keeps its alignment from one drawing to the next, so the usual one is put back.
  canvas.setAlign(HAlign::Left, VAlign::Top);
}

void RestartButton::onReleaseOn() { world().restartRoom(); }

void NextLevelButton::onReleaseOn() {
  if (LevelController* lc = LevelController::of(world())) {
    lc->nextLevel();
    return;
  }
  gs().level += 1;
  world().restartRoom();
}

void BackToMapButton::onReleaseOn() {
  const LevelController* lc = LevelController::of(world());
  world().gotoRoom(lc ? lc->exitRoom() : std::string("room_levelselect"));
}

void StoreLinkButton::onReleaseOn() {
  sound("sound_vaocup");
  world().gotoRoom("room_store");
}

}  // namespace eg
