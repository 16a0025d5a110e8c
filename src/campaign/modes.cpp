/*
 * Runs the mode screen and the buttons that lead into and out of it. A tap on a mode button stores
 * its mode in the game state and opens that mode's briefing room, while the other two buttons only
 * change rooms. Each of these taps must first pass the tap guard.
 */
#include "campaign/modes.h"

namespace eg {

const char* briefingRoom(int mode) {
  switch (mode) {
    case kModeMission:
      return "room_mission";
    case kModeDefend:
      return "room_defend";
    case kModeRescue:
      return "room_rescue";
    case kModeDuel:
      return "room_duel";
    default:
      return nullptr;
  }
}

void ModesControl::onDrawScreen(Canvas& canvas) {
  canvas.setFont(world().registry().fonts().find("font0"));
  canvas.setColour(kWhite);
  canvas.setAlign(HAlign::Centre, VAlign::Top);
  canvas.text(568, 40, "WAR GAMES");
  canvas.setColour(kYellow);
  canvas.text(568, 100, "CHOOSE YOUR BATTLE");
  // Each mode's name under its button.
  static constexpr struct {
    double x;
    const char* name;
  } kLabels[] = {{178, "MISSION"}, {426, "DEFEND"}, {710, "RESCUE"}, {958, "DUEL"}};
  canvas.setColour(kWhite);
  for (const auto& l : kLabels) canvas.text(l.x, 470, l.name);
  canvas.setAlign(HAlign::Left, VAlign::Top);
}

void ModeButton::onReleaseOn() {
  // Restored before the guard is asked, so a refused tap does not leave the button at the 1.4 its
  // press set.
  setScale(1);
  GameState& s = gs();
  if (!tapGuardPasses(s)) return;
  s.mode = mode_;
  // The missions go on from the furthest one reached, kept in the save.
  if (mode_ == kModeMission) s.level = savedMission(platform());
  world().gotoRoom(briefingRoom(mode_));
}

void BackToSelect::onCreate() {
  // Keeps the distance from the view's corner, which onStep adds back: placed at x 1024 with viewX
  // 0, the button stands at 1224 once the view has scrolled to 200.
  screenX_ = x - world().viewX;
  screenY_ = y - world().viewY;
}

void BackToSelect::onStep() {
  x = world().viewX + screenX_;
  y = world().viewY + screenY_;
}

void BackToSelect::onReleaseOn() {
  if (tapGuardPasses(gs())) world().gotoRoom("room_levelselect");
}

void WarButton::onStep() {
  x = world().viewX + 780;
  y = world().viewY + 576;
}

void WarButton::onReleaseOn() {
  if (tapGuardPasses(gs())) world().gotoRoom("room_modes");
}

}  // namespace eg
