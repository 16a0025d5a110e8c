#pragma once
// The war-game modes as the level controller plays them: each mode's set-up
// at the level's creation, its end tests, the view that follows the marching
// player, the display lines of the mode's goal and where its buttons lead.
#include <cstdint>
#include <vector>

#include "campaign/battlefield.h"
#include "campaign/march_hints.h"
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
    v.field("home", home);
    v.field("lost", lost);
  }

  // A wave creature got past the defenders' line (defend mode).
  void enemyThrough() { out -= 1; }
  // Rescue: a comrade reached by the march, or one lost (shot, or left
  // behind); each leaves a mark where it happened for a moment.
  void comradeHome(double x, double y, std::int64_t frame);
  void comradeLost(double x, double y, std::int64_t frame);
  // Too few comrades are left to bring the count home.
  void rescueHopeless() { hopeless_ = true; }
  // The mode of the level being played, if it is a war-game level.
  static CampaignLevelMode* of(const World& world);

  // Defend mode: seconds still to hold, and enemies that may still get through.
  double defend_time = 0, out = 0;
  // Rescue mode: comrades brought home and lost so far.
  double home = 0, lost = 0;

 private:
  struct Mark {
    double x, y;
    std::int64_t frame;
    bool home;
  };
  void followPlayer(World& w);
  void drawMarks(const World& w, Canvas& canvas);
  void drawSummary(const LevelController& lc, Canvas& canvas) const;
  std::vector<Mark> marks_;
  MarchHints hints_;
  bool hopeless_ = false;
  int spentFrames_ = 0;  // frames in a row with every wave sent and gone
  double killsAtStart_ = 0, hpAtStart_ = 0, bossAtStart_ = 0;
  int mode_ = 0;
  double level_ = 0;  // the mode's level at the set-up
};

}  // namespace eg
