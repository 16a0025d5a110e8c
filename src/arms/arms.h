#pragma once
// The arms' shared rules: the damage table and how a hit lands on a creature.
#include "core/game.h"
#include "wildlife/creature.h"

namespace eg {

void registerRifle(Registry& reg);
void registerShots(Registry& reg);
void registerStrikes(Registry& reg);
void registerPickups(Registry& reg);

// Damage bounds of a creature hit by weapon `gun` at power `gunpower`.
struct DamageRange {
  double lo, hi;
};
DamageRange creatureDamage(int gun, double gunpower);
// The exploding shot's own table.
DamageRange explodingShotDamage(int gun, double gunpower);

// A hit of a shot, bolt or shell on a creature, with the weapon held now:
// a fresh draw from the damage table (or, for the boss target under weapon 1,
// from boss_hp), then a small blast at the hitter's position.
void landHit(GameObject& hitter, Creature& target);
// A blast left by a hit is made during the collision phase, after the pass
// that would have tested it: it hits what it overlaps at once, so that it
// hits in every frame of its life, the first included.
void blastNow(Instance* blast);

}  // namespace eg
