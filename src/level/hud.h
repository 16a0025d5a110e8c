#pragma once
#include <optional>
// The heads-up display of a hunting level, drawn on the screen layer.
#include <string>

#include "core/game_state.h"
#include "level/grounds.h"
#include "runtime/canvas.h"
#include "runtime/registry.h"

namespace eg {

// Sprite and font indices the display uses, looked up once.
struct HudAssets {
  explicit HudAssets(const Registry& reg);
  int font0, fontGold, fontSmall;
  int reloadBut, set, phaohoa, reloading, bullet;
};

// x of the leftmost bullet for a magazine of n, or -1 when no row is drawn.
double bulletRowLeft(int n);

// The four lines at the top and the ready text of a level that is not a hunt
// (a war-game mode shows its own goal there).
struct HudLines {
  std::string readyText;
  std::string topLeft, topMiddle, topRight, belowRight;
  // A second count under the middle one, on the same plate, in its own
  // colour when given.
  std::string belowMiddle;
  std::optional<Colour> belowMiddleColour;
};

void drawHud(Canvas& canvas, const HudAssets& a, const GameState& s, const GroundInfo& g,
             const HudLines* lines = nullptr);

}  // namespace eg
