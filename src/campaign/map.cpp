#include "campaign/map.h"

#include <algorithm>
#include <cmath>

#include "screens/select.h"

namespace eg {

void MapControl::onCreate() {
  CampaignScreenControl::onCreate();
  done_ = world().registry().sprites().find("spr_map_done");
  font_ = world().registry().fonts().find("font_gold");
}

// Where a point's number goes: under it, or over it where a plate under it
// would run into the frame at the map's foot. Level 15 shares level 8's
// point and has its number over it.
double mapLabelY(int n, double py) { return py > 551 || n == 15 ? py - 48 : py + 48; }

// Over the map picture: a mark on every level already played, and each
// point's number on its plate.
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
    double px = 0, py = 0;
    mapPoint(n, px, py);
    canvas.text(px, mapLabelY(n, py), std::to_string(n));
  }
  canvas.setAlign(HAlign::Left, VAlign::Top);
}

void MapControl::onStep() {
  World& w = world();
  if (!opened_) {
    // The map opens on the marker, the mission to play, as near the middle
    // of the screen as the map's edges let it be (the buttons that keep
    // their place on the screen follow in their own steps).
    opened_ = true;
    if (const Instance* marker = w.first(w.kindId("select")))
      w.viewX = std::clamp(marker->x - World::kViewWidth / 2, 0.0,
                           std::max(0.0, w.room().width - World::kViewWidth));
    openedAt_ = w.viewX;
  }
  if (std::fabs(w.viewX - openedAt_) > 40) dragged_ = true;
}

void MapControl::onDrawScreen(Canvas& c) {
  const World& w = world();
  if (dragged_ || w.room().width <= World::kViewWidth) return;
  // Until the map has been dragged: that it can be.
  c.setLayer(Layer::Overlay);
  const Box b{400, 596, 736, 632};
  c.rect(b.left, b.top, b.right, b.bottom, {28, 32, 40}, 0.75);
  c.rect(b.left, b.top, b.right, b.bottom, {255, 205, 70}, 1, false);
  c.setFont(w.registry().fonts().find("font_small"));
  c.setColour(kWhite);
  c.setAlign(HAlign::Centre, VAlign::Middle);
  c.text((b.left + b.right) / 2, (b.top + b.bottom) / 2, "\u25C0  DRAG THE MAP  \u25B6");
  c.setLayer(Layer::Screen);
  c.setAlign(HAlign::Left, VAlign::Top);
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
