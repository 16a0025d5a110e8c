#pragma once
// The mode screen and its way in from the ground selection screen.
#include "campaign/campaign.h"

namespace eg {

// The mode screen's control: the tap-guard count, the back key and the
// screen's headings.
class ModesControl : public CampaignScreenControl {
 public:
  void onDrawScreen(Canvas& canvas) override;
};

// One of `missionmode`, `defend_mode`, `rescuemode`, `duel_mode`.
class ModeButton : public GameObject {
 public:
  explicit ModeButton(int mode) : mode_(mode) {}
  void onPressOn() override { setScale(1.4); }
  void onReleaseOn() override;

 private:
  int mode_;
};

// Back to the ground selection screen on a tap. In a room wider than the
// view it keeps the place on the screen where the room put it.
class BackToSelect : public GameObject {
 public:
  void onCreate() override;
  void onStep() override;
  void onReleaseOn() override;

 private:
  double screenX_ = 0, screenY_ = 0;
};

// On the ground selection screen, beside the way back to the menu: opens the
// mode screen on a tap.
class WarButton : public GameObject {
 public:
  void onCreate() override { onStep(); }
  void onStep() override;
  void onReleaseOn() override;
};

// The briefing room each mode button opens (1..4), nullptr for any other.
const char* briefingRoom(int mode);

}  // namespace eg
