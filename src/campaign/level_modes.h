#pragma once
// The war-game modes as the level controller plays them: each mode's set-up
// at the level's creation, its end tests, the view that follows the marching
// player, the display lines of the mode's goal and where its buttons lead.
#include "campaign/battlefield.h"
#include "level/controller.h"

namespace eg {

class CampaignLevelMode : public LevelMode {
 public:
  int active(const GameState& s) const override { return campaignMode(s); }
  void setUp(LevelController& lc) override;
  void step(LevelController& lc) override;
  void tick(LevelController& lc) override;
  void won(LevelController& lc) override;
  HudLines hudLines(const LevelController& lc) const override;
  void drawScreen(LevelController& lc, Canvas& canvas) override;
  std::string exitRoom(const GameState& s) const override;
  void next(LevelController& lc) override;
  void fields(FieldVisitor& v) override {
    v.field("defend_time", defend_time);
    v.field("out", out);
  }

  // A wave creature got past the defenders' line (defend mode).
  void enemyThrough() { out -= 1; }
  // The mode of the level being played, if it is a war-game level.
  static CampaignLevelMode* of(const World& world);

  // Defend mode: seconds still to hold, and enemies that may still get through.
  double defend_time = 0, out = 0;

 private:
  void followPlayer(World& w);
};

}  // namespace eg
