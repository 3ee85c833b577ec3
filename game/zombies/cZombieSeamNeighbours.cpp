// The zombies' tuning the players' neighbour query reads through the zombies role.

#include "game/zombies/cZombieSeam.h"
#include "game/zombies/cZombieTweakables.h"

float cZombieSeam::GetFearRange() { return tweak::fZombieFearRange.GetFloat(); }

float cZombieSeam::GetFireHateDistance() { return tweak::fZombieFireHateDistance.GetFloat(); }
