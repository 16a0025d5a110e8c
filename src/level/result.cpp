/*
 * Keeps the result screen in place over a moving view and carries out its buttons. Followers
 * record their offset from the view at creation and rebuild their room position from it; the
 * buttons then restart the room or go to another.
 */
#include "level/result.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/whole.h"

namespace eg {

void ViewFollower::onCreate() {
  // With the view at 1000 and x at 1500 the offset is 500, so a view moved to 1200 puts x at 1700.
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
  // Put back because the canvas keeps the alignment for whatever draws next.
  canvas.setAlign(HAlign::Left, VAlign::Top);
}

void RestartButton::onReleaseOn() { world().restartRoom(); }

void NextLevelButton::onReleaseOn() {
  GameState& s = gs();
  s.level += 1;
  // The next mission of the campaign is the next room along the map (the
  // last room serves every mission after it).
  const long long level = roundedInt64(s.level);
  // Searching back from position 0 makes rfind a plain prefix test.
  if (roundedInt64(s.mode) == 1 && level >= 1 && world().room().name.rfind("room_level", 0) == 0)
    world().gotoRoom("room_level" + std::to_string(std::min<long long>(level, 22)));
  else
    world().restartRoom();
}

void BackToMapButton::onReleaseOn() { world().gotoRoom("room_levelselect"); }

void StoreLinkButton::onReleaseOn() {
  sound("sound_vaocup");
  world().gotoRoom("room_store");
}

}  // namespace eg
