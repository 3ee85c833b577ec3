/*
 * Expands the header's list twice, once to define the tweakable objects and once to collect their
 * addresses for registration.
 */
#include "game/world/effects/cPickupTweakables.h"

#include "game/core/tweak/cTweakableRegistry.h"

#define VRDX_DEFINE_PICKUP_TWEAKABLE(kind, name, value) constinit cTweakable name(#name, value);
#define VRDX_LIST_PICKUP_TWEAKABLE(kind, name, value) &tweak::name,

namespace tweak {
VRDX_PICKUP_TWEAKABLES(VRDX_DEFINE_PICKUP_TWEAKABLE)
} // namespace tweak

bool RegisterPickupTweakables(cTweakableRegistry& registry) {
    cTweakable* const tweakables[] = {VRDX_PICKUP_TWEAKABLES(VRDX_LIST_PICKUP_TWEAKABLE)};
    bool all = true;
    for (cTweakable* tweakable : tweakables) {
        // Register stands left of &&, so one refusal does not short-circuit the calls after it.
        all = registry.Register(tweakable) && all;
    }
    return all;
}
