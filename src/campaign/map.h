#pragma once
// The campaign map: its control, the marker `select` and the start button
// `huntbutt`.
#include "campaign/campaign.h"

namespace eg {

// Counts presses for the tap guard, handles the back key, and draws the
// level numbers and the marks of the levels already played.
class MapControl : public CampaignScreenControl {
 public:
  void onCreate() override;
  void onStep() override;
  void onDraw(Canvas& canvas) override;
  void onDrawScreen(Canvas& canvas) override;

 private:
  int done_ = -1, font_ = -1;
  bool opened_ = false, dragged_ = false;
  double openedAt_ = 0;
};

// The y of level n's number on the map, whose point lies at py.
double mapLabelY(int n, double py);

// The marker: moves to the point of `level` when it is created, once.
class MapMarker : public GameObject {
 public:
  void onCreate() override;
};

// The start button: keeps its place on the screen and opens the room of
// `level` on a tap.
class HuntButton : public GameObject {
 public:
  void onCreate() override { onStep(); }
  void onStep() override;
  void onPressOn() override { setScale(1.2); }
  void onReleaseOn() override;
};

}  // namespace eg
