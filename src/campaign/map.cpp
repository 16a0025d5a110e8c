#include "campaign/map.h"

#include "screens/select.h"

namespace eg {

void MapControl::onCreate() {
  CampaignScreenControl::onCreate();
  done_ = world().registry().sprites().find("spr_map_done");
  font_ = world().registry().fonts().find("font_gold");
}

// Over the map picture: a mark on every level already played, and each
// point's number (levels 8 and 15 share a point).
void MapControl::onDraw(Canvas& canvas) {
  const double level = gs().level;
  for (int n = 1; n <= kMapLevels; ++n) {
    double px = 0, py = 0;
    mapPoint(n, px, py);
    if (n < level - kEpsilon) canvas.sprite(done_, 0, px, py);
  }
  canvas.setFont(font_);
  canvas.setColour(kWhite);
  canvas.setAlign(HAlign::Centre, VAlign::Middle);
  for (int n = 1; n <= kMapLevels; ++n) {
    if (n == 15) continue;
    double px = 0, py = 0;
    mapPoint(n, px, py);
    // Under the point, or over it at the foot of the map.
    canvas.text(px, py > 590 ? py - 48 : py + 48, n == 8 ? "8 / 15" : std::to_string(n));
  }
  canvas.setAlign(HAlign::Left, VAlign::Top);
}

void MapMarker::onCreate() {
  double px = 0, py = 0;
  if (mapPoint(gs().level, px, py)) {
    x = px;
    y = py;
  }
}

void HuntButton::onStep() {
  x = world().viewX + 288;
  y = world().viewY + 96;
}

void HuntButton::onReleaseOn() {
  setScale(1);
  const GameState& s = gs();
  if (!tapGuardPasses(s)) return;
  if (const std::string room = mapLevelRoom(s.level); !room.empty()) world().gotoRoom(room);
}

}  // namespace eg
