#pragma once

#include <cstdint>

/*
===============================================================================

    cPropTypeInfo

    What a prop is by its type (0 to PROP_TYPE_COUNT - 1): the asset of
    its model, whether it is lit as soon as it is set up, its fuse, the
    sound a player's kick plays and whether its model is an animated
    character instance. The level script names types 0 to 13 by keyword
    in this order; 14 to 22 are spawned only by the game rules.

        0 PROPANERED        explosive barrel     12 SUPERZOMBIEGIB
        1 PROPANEBLUE       as 0                 13 SWITCH (dance)
        2 DYNAMITE          lit at spawn         14 bombing-run switch
        3 BAIT              draws zombies        15 laser switch
        4 DEFENCEOBJECT     the defended one     16 god-ray switch
        5 NOXIOUSGAS        no model             17 UFO switch
        6 FLAMABLEDYNAMITE  proximity mine       18 rain switch
        7 REMOTEDYNAMITE    set off by thrower   19..22 switches without a
        8 RENEWABLEEXPLOSIVE                            model, sound or effect
        9 KICKABLEDEFENCEOBJECT
       10 PLAYERGIB, 11 CARCASS

    PROP_TYPES is the constant table; its fuse times are 0 and the prop
    manager keeps its own copy whose fuse of types 2, 6 and 7 it fixes
    once from kfDynamiteExplodeTime before the first level loads (a later
    change of the tweakable does not reach it).

        const cPropTypeInfo& row = manager.GetTypeInfo(PROP_DYNAMITE);

===============================================================================
*/
struct cPropTypeInfo {
    int32_t modelAsset;
    uint8_t litAtSpawn;
    float fuseTime;                     // seconds
    const char* kickSound;              // null: none
    uint8_t animated;                   // an animated character model, else a static pooled one
};

enum ePropType : int32_t {
    PROP_PROPANE_RED = 0,
    PROP_PROPANE_BLUE = 1,
    PROP_DYNAMITE = 2,
    PROP_BAIT = 3,
    PROP_DEFENCE_OBJECT = 4,
    PROP_NOXIOUS_GAS = 5,
    PROP_FLAMMABLE_DYNAMITE = 6,
    PROP_REMOTE_DYNAMITE = 7,
    PROP_RENEWABLE_EXPLOSIVE = 8,
    PROP_KICKABLE_DEFENCE_OBJECT = 9,
    PROP_PLAYER_GIB = 10,
    PROP_CARCASS = 11,
    PROP_SUPER_ZOMBIE_GIB = 12,
    PROP_SWITCH_DANCE = 13,
    PROP_SWITCH_BOMBING_RUN = 14,
    PROP_SWITCH_LASER = 15,
    PROP_SWITCH_GOD_RAY = 16,
    PROP_SWITCH_UFO = 17,
    PROP_SWITCH_RAIN = 18,
    PROP_SWITCH_REACTOR_LASERS = 19,
    PROP_SWITCH_TELEPORTER = 20,
    PROP_SWITCH_WRATH = 21,
    PROP_SWITCH_BLOSSOM = 22,
    PROP_TYPE_COUNT = 23,
};

extern const cPropTypeInfo PROP_TYPES[PROP_TYPE_COUNT];

// A type of the table; a defended object (4, 9); a switch (13 to 22) and one of them with a model (13 to 18);
// a stick of dynamite (2, 6, 7).
inline bool IsPropType(int32_t type) { return type >= 0 && type < PROP_TYPE_COUNT; }
inline bool IsDefendedPropType(int32_t type) {
    return type == PROP_DEFENCE_OBJECT || type == PROP_KICKABLE_DEFENCE_OBJECT;
}
inline bool IsSwitchPropType(int32_t type) { return type >= PROP_SWITCH_DANCE && type <= PROP_SWITCH_BLOSSOM; }
inline bool IsModelSwitchPropType(int32_t type) { return type >= PROP_SWITCH_DANCE && type <= PROP_SWITCH_RAIN; }
inline bool IsDynamitePropType(int32_t type) {
    return type == PROP_DYNAMITE || type == PROP_FLAMMABLE_DYNAMITE || type == PROP_REMOTE_DYNAMITE;
}
