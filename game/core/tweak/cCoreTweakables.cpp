/*
 * Expands the core list twice, into constant-initialised objects and a pointer table in the same
 * order, then hands each pointer to the registry.
 */
#include "game/core/tweak/cCoreTweakables.h"

#include "game/core/tweak/cTweakableRegistry.h"

#define VRDX_DEFINE_TWEAKABLE(kind, name, value) constinit VRDX_TWEAKABLE_CLASS_##kind name(#name, value);
#define VRDX_LIST_TWEAKABLE(kind, name, value) &tweak::name,

namespace tweak {
VRDX_CORE_TWEAKABLES(VRDX_DEFINE_TWEAKABLE)
} // namespace tweak

cTweakable* const CORE_TWEAKABLES[] = {VRDX_CORE_TWEAKABLES(VRDX_LIST_TWEAKABLE)};
const int CORE_TWEAKABLE_COUNT = (int)(sizeof(CORE_TWEAKABLES) / sizeof(CORE_TWEAKABLES[0]));

bool RegisterCoreTweakables(cTweakableRegistry& registry) {
    bool all = true;
    for (cTweakable* tweakable : CORE_TWEAKABLES) {
        // Register comes first, so an earlier refusal can't short-circuit the rest.
        all = registry.Register(tweakable) && all;
    }
    return all;
}
