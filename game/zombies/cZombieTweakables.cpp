/*
 * Turns the header's three X-macro lists into storage and a table: one pass defines each tweakable
 * in namespace tweak, a second collects their addresses in the same order. Since both passes read
 * the same lists, a tweakable cannot be defined yet left out of the table.
 * RegisterZombieTweakables then walks the table and offers each entry to the registry, which
 * receives pointers to these static objects.
 */
#include "game/zombies/cZombieTweakables.h"

#include "game/core/tweak/cTweakableRegistry.h"

// The stringised name is the identifier itself, so renaming an entry in a list also changes the
// name it is registered under. constinit makes the build fail if a default cannot be computed at
// compile time, which is what lets other static initialisers read these values whatever the order
// of the translation units.
#define VRDX_DEFINE_TWEAKABLE(kind, name, value) constinit VRDX_TWEAKABLE_CLASS_##kind name(#name, value);
// The comma belongs to the macro, so the lists can be set one after another in the table and an
// empty list adds nothing. The tweak:: prefix is needed because the table stands outside that
// namespace.
#define VRDX_LIST_TWEAKABLE(kind, name, value) &tweak::name,

namespace tweak {
// An entry repeated within a list or across two of them stops the build here as a redefinition;
// the header's extern declarations alone would accept the repeat.
VRDX_ZOMBIE_TWEAKABLES(VRDX_DEFINE_TWEAKABLE)
VRDX_ZOMBIE_MODEL_TWEAKABLES(VRDX_DEFINE_TWEAKABLE)
VRDX_ZOMBIE_BRAIN_TWEAKABLES(VRDX_DEFINE_TWEAKABLE)
} // namespace tweak

// The order of these three lines is the registration order. The pointers are const but the
// tweakables they point to are not, so the registry gets an object it can change. The header's
// extern declaration gives the array external linkage, which a const array would otherwise lack.
cTweakable* const ZOMBIE_TWEAKABLES[] = {
    VRDX_ZOMBIE_TWEAKABLES(VRDX_LIST_TWEAKABLE)
    VRDX_ZOMBIE_MODEL_TWEAKABLES(VRDX_LIST_TWEAKABLE)
    VRDX_ZOMBIE_BRAIN_TWEAKABLES(VRDX_LIST_TWEAKABLE)
};
// Worked out here because this is where the array's bound is known; it follows the lists with no
// number to keep in step.
const int ZOMBIE_TWEAKABLE_COUNT = (int)(sizeof(ZOMBIE_TWEAKABLES) / sizeof(ZOMBIE_TWEAKABLES[0]));

bool RegisterZombieTweakables(cTweakableRegistry& registry) {
    bool all = true;
    for (cTweakable* tweakable : ZOMBIE_TWEAKABLES) {
        // Register stands to the left of && on purpose: the other way round, the first refusal
        // would short-circuit the test and leave the remaining tweakables unregistered. With three
        // entries of which the second is refused, all goes true, false, false, and the third is
        // still registered.
        all = registry.Register(tweakable) && all;
    }
    return all;
}
