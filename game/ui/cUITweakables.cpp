/*
 * Creates the user interface's tweakable objects by expanding the header's table twice, once into
 * definitions and once into a list of their addresses, then offers that list to a registry in
 * table order.
 */
#include "game/ui/cUITweakables.h"

#include "game/core/tweak/cTweakableRegistry.h"

#define VRDX_DEFINE_UI_TWEAKABLE(kind, name, value) constinit VRDX_UI_TWEAKABLE_CLASS_##kind name(#name, value);
#define VRDX_LIST_UI_TWEAKABLE(kind, name, value) &tweak::name,

namespace tweak {
VRDX_UI_TWEAKABLES(VRDX_DEFINE_UI_TWEAKABLE)
} // namespace tweak

// Both expansions come from the same table, so an object cannot be defined and left out of the
// list. A string tweakable's address converts to the base class pointer here.
cTweakable* const UI_TWEAKABLES[] = {VRDX_UI_TWEAKABLES(VRDX_LIST_UI_TWEAKABLE)};
const int UI_TWEAKABLE_COUNT = (int)(sizeof(UI_TWEAKABLES) / sizeof(UI_TWEAKABLES[0]));

bool RegisterUITweakables(cTweakableRegistry& registry) {
    bool all = true;
    for (cTweakable* tweakable : UI_TWEAKABLES) {
        // Register stands left of && so that it runs for each entry even after a refusal; with the
        // operands swapped, the first false would skip the rest. Entries already accepted stay
        // registered when the result is false.
        all = registry.Register(tweakable) && all;
    }
    return all;
}
