#include "campaign/march_hints.h"

#include <cmath>

#include "campaign/battlefield.h"
#include "level/frame_ui.h"
#include "runtime/whole.h"

namespace eg {

namespace {

constexpr double kFastPace = 4.5;  // the up key marches at 5, the pair at 3

bool inView(const World& w, const Instance& i) {
  const Box b = i.bbox();
  return b.right >= w.viewX && b.left <= w.viewX + World::kViewWidth && b.bottom >= w.viewY &&
         b.top <= w.viewY + World::kViewHeight;
}

bool anyInView(const World& w, std::string_view kind) {
  bool seen = false;
  w.each(w.kindId(kind), [&](Instance& i) { seen = seen || inView(w, i); });
  return seen;
}

// A metal box stands between the player and the field ahead: just above
// the player, across its middle.
bool behindMetalBox(const World& w, const Instance& player) {
  bool covered = false;
  w.each(w.kindId("metalbox"), [&](Instance& b) {
    const Box box = b.bbox();
    if (player.x >= box.left && player.x <= box.right && player.y > box.bottom &&
        player.y - box.bottom < 160)
      covered = true;
  });
  return covered;
}

}  // namespace

void MarchHints::update(World& w, Game& game, int mode, double home) {
  Prefs& p = game.prefs;
  if (p.marchLearnt() || !(mode == kModeMission || mode == kModeRescue)) return;
  const Instance* player = w.first(w.kindId("player"));
  if (!player) return;
  const Prefs before = p;
  // Stopped with the pair, then marching again with it.
  if (w.count(w.kindId("movebutt")) > 0) stood_ = true;
  if (stood_ && w.count(w.kindId("stopbutt")) > 0 && player->speed() > 1) p.learntMarch = true;
  if (player->speed() > kFastPace) p.learntRun = true;
  if (player->speed() < kEpsilon && behindMetalBox(w, *player)) p.learntCover = true;
  if (home > kEpsilon) p.learntComrades = true;
  if (!(p == before)) savePrefs(p, w.platform());
}

const char* MarchHints::current(const World& w, const Game& game, int mode) const {
  const Prefs& p = game.prefs;
  if (!(mode == kModeMission || mode == kModeRescue)) return nullptr;
  if (!nearlyEqual(game.state.ready_go, 1) || game.state.die > kEpsilon) return nullptr;
  // A rescue's comrades first: they are the point of it.
  if (mode == kModeRescue && !p.learntComrades &&
      (anyInView(w, "enemy4_l") || anyInView(w, "enemy4_r")))
    return "GREEN RING: A COMRADE. STOP ON HIS ROW; DON'T SHOOT HIM";
  if (!p.learntMarch) return "TAP STOP TO HALT THE MARCH, MOVE TO GO ON";
  if (!p.learntRun)
    return game.keyboard ? "HOLD \u25B2 OR THE UP KEY TO RUN" : "HOLD \u25B2 AT THE RIGHT TO RUN";
  // Cover matters once a gun post is in sight.
  if (!p.learntCover && anyInView(w, "sungmay"))
    return "STAND BEHIND A METAL BOX: IT STOPS BULLETS";
  return nullptr;
}

void MarchHints::draw(Canvas& c, const World& w, const Game& game, int mode) const {
  if (const char* hint = current(w, game, mode)) drawHintBanner(c, w.registry(), hint);
}

}  // namespace eg
