/*
 * Expands the header's list twice, once to define the objects and once to collect their addresses,
 * so an entry added there is registered too.
 */
#include "game/world/effects/cWorldTweakables.h"

#include "game/core/tweak/cTweakableRegistry.h"
#include "game/world/effects/cPickupTweakables.h"

#define VRDX_DEFINE_WORLD_TWEAKABLE(kind, name, value) constinit cTweakable name(#name, value);
#define VRDX_LIST_WORLD_TWEAKABLE(kind, name, value) &tweak::name,

namespace tweak {
VRDX_WORLD_TWEAKABLES(VRDX_DEFINE_WORLD_TWEAKABLE)
} // namespace tweak

bool RegisterWorldTweakables(cTweakableRegistry& registry) {
    cTweakable* const tweakables[] = {VRDX_WORLD_TWEAKABLES(VRDX_LIST_WORLD_TWEAKABLE)};
    bool all = true;
    for (cTweakable* tweakable : tweakables) {
        // The call stands left of && so that one failure does not skip the registrations after it.
        all = registry.Register(tweakable) && all;
    }
    // ----- The pick-ups' own list.
    all = RegisterPickupTweakables(registry) && all;
    // -----
    return all;
}
