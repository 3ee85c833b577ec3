#include "game/world/props/cPropTypeInfo.h"

// Fuse times are fixed by the prop manager (cPropManager::FixFuseTimes).
const cPropTypeInfo PROP_TYPES[PROP_TYPE_COUNT] = {
    {56, 0, 0.0f, "PropaneKicked", 0},  // 0 red barrel
    {56, 0, 0.0f, "PropaneKicked", 0},  // 1 blue barrel
    {61, 1, 0.0f, "DynamiteKicked", 1}, // 2 dynamite
    {70, 0, 0.0f, "BrainKicked", 1},    // 3 bait
    {57, 0, 0.0f, "ZombieKicked", 1},   // 4 defended character
    {0, 0, 0.0f, "PropaneKicked", 0},   // 5 noxious gas
    {62, 0, 0.0f, "DynamiteKicked", 1}, // 6 proximity mine
    {63, 0, 0.0f, "DynamiteKicked", 1}, // 7 remote explosive
    {48, 0, 0.0f, "BrainKicked", 0},    // 8 renewable explosive
    {49, 0, 0.0f, "ZombieKicked", 1},   // 9 teddy
    {70, 0, 0.0f, "PropaneKicked", 1},  // 10 player giblet
    {93, 0, 0.0f, "PropaneKicked", 1},  // 11 carcass
    {70, 0, 0.0f, "PropaneKicked", 1},  // 12 super-zombie giblet
    {70, 0, 0.0f, "PropaneKicked", 0},  // 13 dance switch
    {70, 0, 0.0f, "PropaneKicked", 0},  // 14 bombing run
    {70, 0, 0.0f, "PropaneKicked", 0},  // 15 laser
    {70, 0, 0.0f, "PropaneKicked", 0},  // 16 god ray
    {70, 0, 0.0f, "PropaneKicked", 0},  // 17 UFO
    {70, 0, 0.0f, "PropaneKicked", 0},  // 18 rain
    {0, 0, 0.0f, nullptr, 0},           // 19 reactor lasers
    {0, 0, 0.0f, nullptr, 0},           // 20 teleporter
    {0, 0, 0.0f, nullptr, 0},           // 21 wrath
    {0, 0, 0.0f, nullptr, 0},           // 22 blossoms
};
