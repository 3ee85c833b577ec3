// The zombies' settings the players' neighbour query and weapon contact read through the zombies role.

#include "game/zombies/cZombieSeam.h"
#include "game/zombies/cZombieTweakables.h"

cZombieTuning cZombieSeam::GetTuning() {
    cZombieTuning tuning;
    tuning.fearRange = tweak::fZombieFearRange.GetFloat();
    tuning.fireHateDistance = tweak::fZombieFireHateDistance.GetFloat();
    tuning.danceDuration = tweak::fTimeDance.GetFloat();
    tuning.riotStopEnabled = tweak::kbRiotStopEnabled.GetBool();
    return tuning;
}
