#pragma once
// The four briefing screens: their controllers, the start button `khung` and
// the mission briefing's way to the campaign map.
#include "campaign/campaign.h"

namespace eg {

class BriefingControl : public CampaignScreenControl {
 public:
  explicit BriefingControl(int mode) : mode_(mode) {}
  void onDrawScreen(Canvas& canvas) override;

 private:
  int mode_;
};

// The start button: opens the level room of the current `mode` (1..4) on a
// tap; does nothing for any other mode.
class Khung : public GameObject {
 public:
  void onReleaseOn() override;
};

// On the mission briefing: opens the campaign map, where the missions are
// played in order, on a tap.
class MapButton : public GameObject {
 public:
  void onReleaseOn() override;
};

// The level room `khung` opens for a mode; nullptr for any other mode.
const char* briefingLevelRoom(double mode);

}  // namespace eg
