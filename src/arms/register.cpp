// Kinds of the player's arms: rifle, shots, blasts, strikes, pick-ups.
#include "core/game.h"

namespace eg {

// Stand-in until the real rifle lands: it only keeps its place in the view.
class RifleStandIn : public GameObject {
 public:
  void onStep() override {
    x = world().viewX + 924;
    y = world().viewY + 515;
  }
};

void registerArms(Registry& reg) { reg.kind<RifleStandIn>("rifle").sprite("spr_gun1911").depth(-1000); }

void addFieldArms(RoomDef& room, int /*field*/) { room.placements.push_back({"rifle", 924, 515}); }

}  // namespace eg
