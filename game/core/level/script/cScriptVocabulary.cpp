/*
 * Translates between script names and numbers over one flat table cut into slices. Both lookups
 * reach the table through SCRIPT_LISTS, so adding or moving a name means changing the ranges too.
 */
#include "game/core/level/script/cScriptVocabulary.h"

#include <cstring>

const char* const SCRIPT_VOCABULARY[SCRIPT_VOCABULARY_SIZE] = {
    // Action operations.
    "INT", "FLOAT", "BOOL", "STRING", "INC_INT", "INC_FLOAT",
    // Record kinds.
    "ZOMBIE", "WEAPON", "PROP", "PICKUP",
    // Zombie kinds.
    "NORMAL", "RUSHER", "SCAREDYCAT", "SLEEPER", "EXPLODER", "SUPER", "CRAZY", "NOXIOUS", "RIOT", "TREK",
    // Zombie difficulties.
    "NORMAL", "HARD", "HARDER",
    // Weapon types.
    "PISTOL", "BASEBALLBAT", "PLANK", "SHOTGUN", "LAWNMOWER", "CHAINSAW", "GATLINGGUN", "DYNAMITE", "MACHINEGUN",
    "FLAMETHROWER", "BRAINGUN", "DANCEGUN", "CRICKETBAT",
    // Placements.
    "CORNER", "CIRCLE", "NEAR", "FAR", "IN_SPIRAL", "OUT_SPIRAL", "HORIZ_SINE", "VERT_SINE", "SQUARE", "TRIANGLE",
    "LINE",
    // Prop types.
    "PROPANERED", "PROPANEBLUE", "DYNAMITE", "BAIT", "DEFENCEOBJECT", "NOXIOUSGAS", "FLAMABLEDYNAMITE",
    "REMOTEDYNAMITE", "RENEWABLEEXPLOSIVE", "KICKABLEDEFENCEOBJECT", "PLAYERGIB", "CARCASS", "SUPERZOMBIEGIB",
    "SWITCH",
};

// Rows follow eScriptList, and each first is the sum of the counts before it: weapon types start
// at 6 + 4 + 10 + 3 = 23.
const cScriptListRange SCRIPT_LISTS[SCRIPT_LIST_COUNT] = {
    {0, 6}, {6, 4}, {10, 10}, {20, 3}, {23, 13}, {36, 11}, {47, 14},
};

int32_t FindScriptName(eScriptList list, const char* name) {
    if (list < 0 || list >= SCRIPT_LIST_COUNT || name == nullptr) {
        return -1;
    }
    const cScriptListRange& range = SCRIPT_LISTS[list];
    // Searching one slice keeps repeated names apart: DYNAMITE is 7 as a weapon type but 2 as a
    // prop type.
    for (int32_t i = 0; i < range.count; ++i) {
        if (std::strcmp(SCRIPT_VOCABULARY[range.first + i], name) == 0) {
            return i;
        }
    }
    return -1;
}

const char* GetScriptName(eScriptList list, int32_t value) {
    // Without the check against the list's own count, placement 11 would read entry 36 + 11 = 47,
    // PROPANERED.
    if (list < 0 || list >= SCRIPT_LIST_COUNT || value < 0 || value >= SCRIPT_LISTS[list].count) {
        return nullptr;
    }
    return SCRIPT_VOCABULARY[SCRIPT_LISTS[list].first + value];
}
