/*
 * Holds the constant weapon table with the lookups into it, and fills and reads the pair of
 * default weapons. Rows point at small arrays defined ahead of them, several of which serve more
 * than one row or column, so an edit to an array reaches each row that names it. A row's place in
 * the table is its type number: a name is resolved to a row, and the row's address is then turned
 * back into its index. The defaults take that same path from start names to types.
 */
#include "game/player/weapons/cWeaponTypeInfo.h"

#include <cstring>

namespace {

// Per-attack arrays shared by the rows. Names carry the values so that a row reads as the table does.
const float kWeaponTimes0[] = {0.0f};
// An array needs as many entries as its row's attackCount, here 2 for the bats: readers check the
// attack number against attackCount and cannot see the array's own length.
const float kWeaponTimes0x2[] = {0.0f, 0.0f};
// With the ends of 0.25 below, this gives the bats a window of 0.24 s. The sweep runs at double
// rate, 2 x (t - 0.01) / 0.24, so the whole arc is covered at t = 0.13 and stays covered for the
// rest of the window.
const float kWeaponTimes001x2[] = {0.01f, 0.01f};
const float kWeaponTimes025x2[] = {0.25f, 0.25f};
const float kWeaponTimes01[] = {0.1f};
// Serves two columns: the chain time of GUN, where its late-press test begins to hold, and the
// blend-out of rows such as LAWNMOWER and CHAINSAW. Tuning one use means giving it an array of its
// own.
const float kWeaponTimes02[] = {0.2f};
const float kWeaponTimes03[] = {0.3f};
const float kWeaponBatChainEnds[] = {0.4f, 0.3f};
// Start of the late press, set before the chain end so that the two overlap: attack 0 passes both
// tests from 0.3 to 0.4 s, attack 1 from 0.25 to 0.3 s.
const float kWeaponBatChainTimes[] = {0.3f, 0.25f};

const int32_t kWeaponAnimGun[] = {5};
// Both bat rows use this pair; they differ in their attack sounds, not in their swings.
const int32_t kWeaponAnimBats[] = {12, 13};
const int32_t kWeaponAnimPlank[] = {65};
const int32_t kWeaponAnimShotgun[] = {21};
const int32_t kWeaponAnimLawnmower[] = {29};
const int32_t kWeaponAnimChainsaw[] = {37};
const int32_t kWeaponAnimGatlingun[] = {46};
const int32_t kWeaponAnimDynamite[] = {57};
const int32_t kWeaponAnimMachinegun[] = {100};
const int32_t kWeaponAnimFlamethrower[] = {73};
const int32_t kWeaponAnimBraingun[] = {83};
const int32_t kWeaponAnimDancegun[] = {91};

// Named by eight rows, CHAINSAW and BRAINGUN among them, so another event here changes the attack
// sound of them all.
const char* const kWeaponSoundGunFire[] = {"GunFire"};
const char* const kWeaponSoundMelee[] = {"MeleeAttack1", "MeleeAttack2"};
const char* const kWeaponSoundMelee1[] = {"MeleeAttack1"};
const char* const kWeaponSoundShotGunFire[] = {"ShotGunFire"};
const char* const kWeaponSoundCricket[] = {"CricketSwipe1", "CricketSwipe2"};

} // namespace

// The same seven numbers stand in the GUN row as a separate copy, so a change here does not reach
// a player holding a GUN.
const int32_t cWeaponTypeInfo::DEFAULT_HOLD_ANIMS[HOLD_COUNT] = {6, 3, 4, 1, 2, 8, 7};

// Columns: name, model asset, loop sound, loop mode, class, attacks, swing starts, swing ends, attack
// animations, attack sounds, late press, chain starts, chain ends, chain times, blend-ins, blend-outs, use
// state, has start / stop animation, start, stop animation, model animations (kinds 0, 1, 2, 3, 8), throw
// delay, thrown prop type, kind 4 model animation, out-of-charge sound, holding animations, muzzle bone, shot
// kind, fire mode.
const cWeaponTypeInfo cWeaponTypeInfo::ROWS[TYPE_COUNT] = {
    {"GUN", 13, nullptr, 0, CLASS_PRIMARY, 1, nullptr, nullptr, kWeaponAnimGun, kWeaponSoundGunFire,
     1, nullptr, nullptr, kWeaponTimes02, kWeaponTimes0, kWeaponTimes01, USE_CONTINUOUS, 0, 0, 0, 0,
     {0, 1, 0, 0, 2}, 0.0f, 0, 0, nullptr, {6, 3, 4, 1, 2, 8, 7}, 7, SHOT_GUN, FIRE_GUN},
    {"BASEBALLBAT", 16, nullptr, 0, CLASS_PRIMARY, 2, kWeaponTimes001x2, kWeaponTimes025x2, kWeaponAnimBats,
     kWeaponSoundMelee, 1, nullptr, kWeaponBatChainEnds, kWeaponBatChainTimes, kWeaponTimes0x2, kWeaponTimes0x2,
     USE_MELEE, 0, 0, 0, 0, {0, 1, 0, 0, 4}, 0.0f, 0, 0, nullptr, {11, 14, 15, 9, 10, 17, 16}, -1, SHOT_SHOTGUN,
     FIRE_MELEE},
    {"PLANK", 17, "TorchAttack", 0, CLASS_SECONDARY, 1, kWeaponTimes0, kWeaponTimes0, kWeaponAnimPlank,
     kWeaponSoundMelee1, 0, nullptr, nullptr, nullptr, kWeaponTimes03, kWeaponTimes03, USE_CONTINUOUS, 0, 0, 0, 0,
     {0, 1, 1, 1, 0}, 0.0f, 0, 0, nullptr, {64, 66, 67, 62, 63, 69, 68}, -1, SHOT_SHOTGUN, FIRE_MELEE},
    {"SHOTGUN", 18, nullptr, 0, CLASS_PRIMARY, 1, nullptr, nullptr, kWeaponAnimShotgun, kWeaponSoundShotGunFire,
     0, nullptr, nullptr, nullptr, kWeaponTimes0, kWeaponTimes01, USE_SINGLE_SHOT, 0, 0, 0, 0, {0, 1, 0, 0, 2},
     0.0f, 0, 21, "ShotgunNoAmmo", {20, 22, 23, 18, 19, 25, 24}, 8, SHOT_SHOTGUN, FIRE_GUN},
    {"LAWNMOWER", 19, "LawnmowerLoop", 0, CLASS_PRIMARY, 1, kWeaponTimes0, kWeaponTimes0, kWeaponAnimLawnmower,
     kWeaponSoundGunFire, 0, nullptr, nullptr, nullptr, kWeaponTimes01, kWeaponTimes02, USE_CONTINUOUS, 0, 0, 37,
     37, {0, 1, 1, 1, 2}, 0.0f, 0, 0, nullptr, {28, 30, 31, 26, 27, 33, 32}, 10, SHOT_LAWNMOWER,
     FIRE_GUN_AND_MELEE},
    {"CHAINSAW", 20, "ChainsawLoop", 0, CLASS_PRIMARY, 1, kWeaponTimes0, kWeaponTimes0, kWeaponAnimChainsaw,
     kWeaponSoundGunFire, 0, nullptr, nullptr, nullptr, kWeaponTimes01, kWeaponTimes02, USE_CONTINUOUS, 0, 0, 0, 0,
     {0, 1, 1, 1, 2}, 0.0f, 0, 0, nullptr, {36, 38, 39, 34, 35, 41, 40}, -1, SHOT_SHOTGUN, FIRE_MELEE},
    {"GATLINGUN", 21, "GatlinGunFire", 1, CLASS_PRIMARY, 1, nullptr, nullptr, kWeaponAnimGatlingun,
     kWeaponSoundGunFire, 0, nullptr, nullptr, nullptr, kWeaponTimes01, kWeaponTimes01, USE_CONTINUOUS, 0, 1, 46,
     48, {0, 2, 0, 4, 5}, 0.0f, 0, 3, nullptr, {44, 49, 50, 42, 43, 52, 51}, 9, SHOT_GATLINGUN, FIRE_GUN},
    {"DYNAMITE", 64, nullptr, 0, CLASS_THROWABLE, 1, nullptr, nullptr, kWeaponAnimDynamite,
     kWeaponSoundShotGunFire, 0, nullptr, nullptr, nullptr, kWeaponTimes0, kWeaponTimes01, USE_THROW, 0, 0, 0, 0,
     {0, 1, 0, 0, 0}, 0.11f, 2, 0, nullptr, {56, 58, 59, 54, 55, 61, 60}, -1, SHOT_SHOTGUN, FIRE_MELEE},
    {"MACHINEGUN", 25, "MachineGunFire", 1, CLASS_PRIMARY, 1, nullptr, nullptr, kWeaponAnimMachinegun,
     kWeaponSoundGunFire, 0, nullptr, nullptr, nullptr, kWeaponTimes01, kWeaponTimes01, USE_CONTINUOUS, 0, 0, 0, 0,
     {0, 1, 0, 0, 2}, 0.0f, 0, 0, nullptr, {101, 98, 99, 96, 97, 103, 102}, 27, SHOT_MACHINEGUN, FIRE_GUN},
    {"FLAMETHROWER", 22, "FlameThrower", 0, CLASS_SECONDARY, 1, kWeaponTimes0, kWeaponTimes0,
     kWeaponAnimFlamethrower, kWeaponSoundGunFire, 0, nullptr, nullptr, nullptr, kWeaponTimes01, kWeaponTimes02,
     USE_CONTINUOUS, 0, 0, 0, 0, {0, 1, 1, 1, 2}, 0.0f, 0, 0, nullptr, {72, 74, 75, 70, 71, 77, 76}, 10,
     SHOT_FLAMETHROWER, FIRE_GUN},
    {"BRAINGUN", 23, "BrainGunSucking", 0, CLASS_PRIMARY, 1, kWeaponTimes0, kWeaponTimes0, kWeaponAnimBraingun,
     kWeaponSoundGunFire, 0, nullptr, nullptr, nullptr, kWeaponTimes01, kWeaponTimes02, USE_BRAIN_GUN, 0, 0, 0, 0,
     {0, 2, 1, 1, 5}, 0.0f, 0, 0, nullptr, {82, 80, 81, 78, 79, 87, 86}, 10, SHOT_BRAINGUN, FIRE_GUN},
    {"DANCEGUN", 24, "DanceGunFire", 1, CLASS_SECONDARY, 1, kWeaponTimes0, kWeaponTimes0, kWeaponAnimDancegun,
     kWeaponSoundGunFire, 0, nullptr, nullptr, nullptr, kWeaponTimes01, kWeaponTimes02, USE_CONTINUOUS, 0, 0, 0, 0,
     {0, 1, 1, 1, 2}, 0.0f, 0, 0, nullptr, {90, 92, 93, 88, 89, 95, 94}, 11, SHOT_DANCEGUN, FIRE_GUN},
    {"CRICKETBAT", 26, nullptr, 0, CLASS_PRIMARY, 2, kWeaponTimes001x2, kWeaponTimes025x2, kWeaponAnimBats,
     kWeaponSoundCricket, 1, nullptr, kWeaponBatChainEnds, kWeaponBatChainTimes, kWeaponTimes0x2, kWeaponTimes0x2,
     USE_MELEE, 0, 0, 0, 0, {0, 1, 0, 0, 4}, 0.0f, 0, 0, nullptr, {11, 14, 15, 9, 10, 17, 16}, -1, SHOT_SHOTGUN,
     FIRE_MELEE},
};

// TYPE_NONE equals TYPE_COUNT, so the upper bound alone turns "no type" into null. The pointer
// leads into the static table: it stays valid, is not the caller's to free, and can be handed to
// TypeOf.
const cWeaponTypeInfo* cWeaponTypeInfo::FromType(int32_t type) {
    return type >= 0 && type < TYPE_COUNT ? &ROWS[type] : nullptr;
}

const cWeaponTypeInfo* cWeaponTypeInfo::FromName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // strcmp needs two real strings, hence the null test before the loop and the rule that each
    // row carries a name.
    for (const cWeaponTypeInfo& row : ROWS) {
        if (std::strcmp(row.name, name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

int32_t cWeaponTypeInfo::TypeOfName(const char* name) {
    // An unknown or null name needs no test of its own: it arrives as a null row, which matches no
    // table address and comes out as TYPE_NONE.
    return TypeOf(FromName(name));
}

// Identifies a row by address, not by content, so a copy of a row gives TYPE_NONE. Testing each
// address for equality also keeps a foreign pointer well defined, which subtracting it from ROWS
// would not.
int32_t cWeaponTypeInfo::TypeOf(const cWeaponTypeInfo* row) {
    for (int32_t type = 0; type < TYPE_COUNT; ++type) {
        if (row == &ROWS[type]) {
            return type;
        }
    }
    return TYPE_NONE;
}

int32_t cWeaponTypeInfo::GetHoldAnim(const cWeaponTypeInfo* row, int32_t which) {
    // Checked before the row, since both arrays have HOLD_COUNT entries and need the same bound.
    // HOLD_KICK (5), for example, gives 25 for SHOTGUN and 8 without a row.
    if (which < 0 || which >= HOLD_COUNT) {
        return -1;
    }
    return row != nullptr ? row->holdAnims[which] : DEFAULT_HOLD_ANIMS[which];
}

// Each name is judged alone, so one bad name does not undo the other: from the initial pair, "GUN"
// with "plank" sets slot 0 to 0 and leaves slot 1 at 2, as case counts. The row's inventoryClass
// is not consulted; the caller must pass the names in class order.
void cDefaultWeapons::SetFromNames(const char* primary, const char* secondary) {
    const char* const names[2] = {primary, secondary};
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t type = cWeaponTypeInfo::TypeOfName(names[i]);
        if (type != cWeaponTypeInfo::TYPE_NONE) {
            types[i] = type;
        }
    }
}

int32_t cDefaultWeapons::GetType(int32_t inventoryClass) const {
    // The test guards the two-entry array; throwables (class 2) have no default and get TYPE_NONE.
    return inventoryClass == 0 || inventoryClass == 1 ? types[inventoryClass] : cWeaponTypeInfo::TYPE_NONE;
}
