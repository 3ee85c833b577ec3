#pragma once

#include <cstdint>

/*
===============================================================================

    cWeaponTypeInfo

    The weapon type table: one constant row per weapon type, compiled into
    the program, indexed by type (0 "GUN" to 12 "CRICKETBAT"; 13 stands for
    no type). A row names the type and says how a weapon of it is shown,
    heard, held, carried and used: its model (an asset id), its sounds,
    the character animations of its attacks and of holding it, its
    inventory class, the weapon-use state that drives it, how it fires and
    what its shots do. The tuning numbers (charge, damage, rate of fire,
    range) are the weapon data file's (cWeaponData.h).

    Per-attack arrays hold attackCount entries (1 or 2), indexed by the
    attack number; a null pointer means the row has none. Names compare
    byte by byte, case-sensitive ("GATLINGUN" has one G).

    The two default weapon types (one per inventory class 0 and 1) are
    cDefaultWeapons below: SHOTGUN and PLANK until the start weapons name
    others.

        const cWeaponTypeInfo* row = cWeaponTypeInfo::FromType(cWeaponTypeInfo::TYPE_SHOTGUN);
        const cWeaponTypeInfo* same = cWeaponTypeInfo::FromName("SHOTGUN");       // null: no such row
        int32_t idle = cWeaponTypeInfo::GetHoldAnim(row, cWeaponTypeInfo::HOLD_IDLE);   // 20; 6 without a row

===============================================================================
*/
struct cWeaponTypeInfo {
    // Weapon types.
    static constexpr int32_t TYPE_GUN = 0;
    static constexpr int32_t TYPE_BASEBALLBAT = 1;
    static constexpr int32_t TYPE_PLANK = 2;
    static constexpr int32_t TYPE_SHOTGUN = 3;
    static constexpr int32_t TYPE_LAWNMOWER = 4;
    static constexpr int32_t TYPE_CHAINSAW = 5;
    static constexpr int32_t TYPE_GATLINGUN = 6;
    static constexpr int32_t TYPE_DYNAMITE = 7;
    static constexpr int32_t TYPE_MACHINEGUN = 8;
    static constexpr int32_t TYPE_FLAMETHROWER = 9;
    static constexpr int32_t TYPE_BRAINGUN = 10;
    static constexpr int32_t TYPE_DANCEGUN = 11;
    static constexpr int32_t TYPE_CRICKETBAT = 12;
    static constexpr int32_t TYPE_COUNT = 13;
    static constexpr int32_t TYPE_NONE = 13;

    // Inventory classes.
    static constexpr int32_t CLASS_PRIMARY = 0;
    static constexpr int32_t CLASS_SECONDARY = 1;
    static constexpr int32_t CLASS_THROWABLE = 2;

    // Weapon-use states (the body's five use-state objects).
    static constexpr int32_t USE_SINGLE_SHOT = 0;
    static constexpr int32_t USE_CONTINUOUS = 1;
    static constexpr int32_t USE_THROW = 2;
    static constexpr int32_t USE_BRAIN_GUN = 3;
    static constexpr int32_t USE_MELEE = 4;

    // Fire modes: what an active weapon does each frame.
    static constexpr int32_t FIRE_MELEE = 0;            // melee sweep
    static constexpr int32_t FIRE_USE_TICK = 1;         // use direction = holder's facing (no row selects it)
    static constexpr int32_t FIRE_USE_TICK_SPREAD = 2;  // facing turned by 0.8 x spread (no row selects it)
    static constexpr int32_t FIRE_GUN = 3;              // gun fire
    static constexpr int32_t FIRE_GUN_AND_MELEE = 4;

    // Shot kinds: given to every projectile a weapon fires.
    static constexpr int32_t SHOT_SHOTGUN = 0;          // also the rows that fire nothing
    static constexpr int32_t SHOT_GUN = 1;
    static constexpr int32_t SHOT_MACHINEGUN = 2;
    static constexpr int32_t SHOT_GATLINGUN = 3;
    static constexpr int32_t SHOT_FLAMETHROWER = 4;
    static constexpr int32_t SHOT_DANCEGUN = 5;
    static constexpr int32_t SHOT_BRAINGUN = 6;
    static constexpr int32_t SHOT_LAWNMOWER = 7;

    // Indexes of holdAnims: the character animations while holding the weapon.
    static constexpr int32_t HOLD_IDLE = 0;
    static constexpr int32_t HOLD_WALK = 1;
    static constexpr int32_t HOLD_RUN = 2;
    static constexpr int32_t HOLD_PUT_AWAY = 3;
    static constexpr int32_t HOLD_TAKE_OUT = 4;
    static constexpr int32_t HOLD_KICK = 5;
    static constexpr int32_t HOLD_FLINCH = 6;
    static constexpr int32_t HOLD_COUNT = 7;
    // The holding animations of a player without a weapon, in the same order: 6, 3, 4, 1, 2, 8, 7.
    static const int32_t DEFAULT_HOLD_ANIMS[HOLD_COUNT];

    // Indexes of modelAnims: the weapon model's animations for the model-animation kinds 0, 1, 2, 3 and 8
    // (kind 4, out of charge, is outOfChargeModelAnim).
    static constexpr int32_t MODEL_ANIM_HELD = 0;       // kind 0, held and not firing
    static constexpr int32_t MODEL_ANIM_FIRING = 1;     // kind 1
    static constexpr int32_t MODEL_ANIM_FIRE_START = 2; // kind 2
    static constexpr int32_t MODEL_ANIM_FIRE_STOP = 3;  // kind 3
    static constexpr int32_t MODEL_ANIM_LYING = 4;      // kind 8, lying in the level
    static constexpr int32_t MODEL_ANIM_COUNT = 5;

    // The fields, in the table's order.
    const char* name;                   // 1  the type name
    int32_t modelAsset;                 // 2  the weapon model's row in the game's asset table
    const char* loopSound;              // 3  sound event looped by the continuous use state; null: none
    int32_t loopMode;                   // 4  0 the loop runs while held, 1 only while firing
    int32_t inventoryClass;             // 5  CLASS_
    int32_t attackCount;                // 6  1 or 2
    const float* swingStarts;           // 7  seconds per attack: the melee swing's window
    const float* swingEnds;             // 8
    const int32_t* attackAnims;         // 9  character animation per attack
    const char* const* attackSounds;    // 10 sound event per attack
    uint8_t latePress;                  // 11 with chainTimes: the late-press test
    const float* chainStarts;           // 12 chain window starts per attack, or null
    const float* chainEnds;             // 13 chain window ends per attack, or null
    const float* chainTimes;            // 14 chain times per attack, or null
    const float* blendIns;              // 15 seconds per attack: blend-in of the attack animation
    const float* blendOuts;             // 16 seconds per attack: its fade when stopped
    int32_t useState;                   // 17 USE_
    uint8_t hasStartAnim;               // 18 the continuous state starts firing with startAnim
    uint8_t hasStopAnim;                // 19 the continuous state ends firing with stopAnim
    int32_t startAnim;                  // 20 character animation
    int32_t stopAnim;                   // 21 character animation
    int32_t modelAnims[MODEL_ANIM_COUNT];   // 22 weapon model animations by MODEL_ANIM_
    float throwDelay;                   // 23 seconds from the throw animation's start to the release
    int32_t thrownPropType;             // 24 prop type the throw state spawns
    int32_t outOfChargeModelAnim;       // 25 weapon model animation of kind 4
    const char* outOfChargeSound;       // 26 sound event, or null
    int32_t holdAnims[HOLD_COUNT];      // 27 character animations by HOLD_
    int32_t muzzleBone;                 // 28 named node of the weapon model; -1: the holder's weapon bone
    int32_t shotKind;                   // 29 SHOT_
    int32_t fireMode;                   // 30 FIRE_

    // The 13 rows, indexed by type.
    static const cWeaponTypeInfo ROWS[TYPE_COUNT];

    // Row of a type 0 to 12; null for anything else (13, no type, included).
    static const cWeaponTypeInfo* FromType(int32_t type);
    // The first row whose name equals name exactly (byte compare with the terminating zero); null when none
    // does or name is null.
    static const cWeaponTypeInfo* FromName(const char* name);
    // The type of the row named name; TYPE_NONE when no row is.
    static int32_t TypeOfName(const char* name);
    // The type of a row of the table (its index); TYPE_NONE for null or a row elsewhere.
    static int32_t TypeOf(const cWeaponTypeInfo* row);

    // Holding animation which (HOLD_) of row; the default of a player without a weapon when row is null.
    // -1 for which outside 0 to 6.
    static int32_t GetHoldAnim(const cWeaponTypeInfo* row, int32_t which);
};

/*
===============================================================================

    cDefaultWeapons

    The two default weapon types, one per inventory class 0 (primary) and
    1 (secondary): the fallback weapons every player is given at spawn
    and that are never emptied. They start as SHOTGUN and PLANK; the
    start weapons set them from the names the game's tweakables give
    (a name that matches no row leaves its type as it was). The weapon
    manager owns the one pair of the game.

        defaults.SetFromNames(primaryName, secondaryName);
        bool fallback = defaults.IsDefaultType(weaponType);

===============================================================================
*/
struct cDefaultWeapons {
    int32_t types[2] = {cWeaponTypeInfo::TYPE_SHOTGUN, cWeaponTypeInfo::TYPE_PLANK};

    void Reset() { *this = cDefaultWeapons(); }
    void SetFromNames(const char* primary, const char* secondary);
    // The default type of class 0 or 1; TYPE_NONE for any other class.
    int32_t GetType(int32_t inventoryClass) const;
    bool IsDefaultType(int32_t type) const { return type == types[0] || type == types[1]; }
};
