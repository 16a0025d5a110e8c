// Kinds and rooms of the hunting levels: controllers, HUD, result screens.
#include <memory>
#include <string>

#include "core/game.h"
#include "level/controller.h"
#include "level/result.h"

namespace eg {

void registerLevel(Registry& reg) {
  for (int n = 1; n <= 8; ++n)
    reg.addKind(std::string(groundInfo(n)->controller),
                [n] { return std::make_unique<LevelController>(n); });
  reg.kind<FieldControl>("fieldcontrol");

  // The result screen lies over the whole field; lower depths draw on top.
  reg.kind<FullOverlay>("full").sprite("spr_full").depth(-20000);
  reg.addKind("gameover", [] { return std::make_unique<ResultBanner>("LEVEL FAILED", true); })
      .sprite("spr_gameover")
      .depth(-20001);
  reg.addKind("levelcom", [] { return std::make_unique<ResultBanner>("LEVEL COMPLETE", false); })
      .sprite("spr_levelcom")
      .depth(-20001);
  reg.kind<RestartButton>("restartbut").sprite("spr_restartbut").depth(-20002);
  reg.kind<NextLevelButton>("nextlevelbut").sprite("spr_nextlevelbut").depth(-20002);
  reg.kind<BackToMapButton>("backtomap").sprite("spr_backtomap").depth(-20002);
  reg.kind<StoreLinkButton>("storebut").sprite("spr_storebut").depth(-20002);

  // Four fields, 4.5 screens wide and a little taller than the view. Field 1
  // is shared by grounds 1 and 5..8: its placer creates the controller of the
  // ground being played.
  for (int field = 1; field <= 4; ++field) {
    RoomDef& room = reg.room("room_level" + std::to_string(field), 5120, 800);
    const std::string controller =
        field == 1 ? "fieldcontrol" : std::string(groundInfo(field)->controller);
    room.placements = {{controller, 0, 0}, {"pan", 0, 0}};
    addFieldProps(room, field);
    addFieldArms(room, field);
  }
}

}  // namespace eg
