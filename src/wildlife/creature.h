#pragma once
// What every creature of the field shares: its own health, which shots, blasts
// and burning grass lower and only the creature itself tests.
#include "core/game.h"

namespace eg {

class Creature : public GameObject {
 public:
  double hp = 20;
  // The boss target: a weapon-1 hit lowers the game state's boss_hp instead.
  virtual bool bossTarget() const { return false; }
  void fields(FieldVisitor& v) override { v.field("hp", hp); }
};

}  // namespace eg
