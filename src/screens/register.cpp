// Kinds and rooms of the ground selection screen.
#include <memory>
#include <string>

#include "core/game.h"
#include "screens/select.h"

namespace eg {

void registerScreens(Registry& reg) {
  // Drawn first: it paints the screen's background under the buttons.
  reg.kind<LevelSelectControl>("levelselectcontrol").depth(100000);
  for (int n = 1; n <= 8; ++n)
    reg.addKind("cup" + std::to_string(n), [n] { return std::make_unique<CupButton>(n); })
        .sprite("spr_cup" + std::to_string(n))
        .depth(0);
  reg.kind<Pan>("pan");
  reg.kind<BackToMenu>("backtomenu").sprite("spr_backtomenu").depth(-10);
  reg.kind<CoinDraw>("coindraw");

  // Three screens wide; the eight grounds stand in a row along it, 426
  // units apart. The gold counter keeps the top-left corner of the screen,
  // so the menu's store button (which would cover it) is not placed here.
  RoomDef& select = reg.room("room_levelselect", 1136 * 3, 640);
  select.placements = {{"levelselectcontrol", 0, 0}, {"pan", 0, 0}};
  for (int n = 1; n <= 8; ++n)
    select.placements.push_back({"cup" + std::to_string(n), 213.0 + 426.0 * (n - 1), 280});
  select.placements.push_back({"backtomenu", 1024, 576});
  select.placements.push_back({"warbutt", 780, 576});  // the way to the war games
}

}  // namespace eg
