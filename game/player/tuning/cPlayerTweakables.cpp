/*
 * Expands the player list twice, first into the constant-initialised objects and then into an
 * array of their addresses in the same order, and offers each address in that array to a registry.
 */
#include "game/player/tuning/cPlayerTweakables.h"

#include "game/core/tweak/cTweakableRegistry.h"

#define VRDX_DEFINE_TWEAKABLE(kind, name, value) constinit VRDX_TWEAKABLE_CLASS_##kind name(#name, value);
#define VRDX_LIST_TWEAKABLE(kind, name, value) &tweak::name,

namespace tweak {
VRDX_PLAYER_TWEAKABLES(VRDX_DEFINE_TWEAKABLE)
} // namespace tweak

cTweakable* const PLAYER_TWEAKABLES[] = {VRDX_PLAYER_TWEAKABLES(VRDX_LIST_TWEAKABLE)};
const int PLAYER_TWEAKABLE_COUNT = (int)(sizeof(PLAYER_TWEAKABLES) / sizeof(PLAYER_TWEAKABLES[0]));

bool RegisterPlayerTweakables(cTweakableRegistry& registry) {
    bool all = true;
    for (cTweakable* tweakable : PLAYER_TWEAKABLES) {
        // Register stands left of && so that an earlier refusal cannot short-circuit it: the later
        // tweakables are still registered and the result stays false.
        all = registry.Register(tweakable) && all;
    }
    return all;
}
