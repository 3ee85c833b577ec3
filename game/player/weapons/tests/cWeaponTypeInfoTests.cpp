#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "game/core/assets/cAssetTable.h"
#include "game/player/weapons/cWeaponRules.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

namespace {

typedef cWeaponTypeInfo Info;

// The type names and their weapon models' files, by type.
const struct {
    const char* name;
    const char* model;
} kExpectedWeaponTypes[Info::TYPE_COUNT] = {
    {"GUN", "Assets/GameData/Props/Weapons/Pistol/Pistol.vrdx.gz"},
    {"BASEBALLBAT", "Assets/GameData/Props/Weapons/Baseball_Bat/Baseball_Bat.vrdx.gz"},
    {"PLANK", "Assets/GameData/Props/Weapons/Plank/Plank.vrdx.gz"},
    {"SHOTGUN", "Assets/GameData/Props/Weapons/Shotgun/Shotgun.vrdx.gz"},
    {"LAWNMOWER", "Assets/GameData/Props/Weapons/Lawnmower/Lawnmower.vrdx.gz"},
    {"CHAINSAW", "Assets/GameData/Props/Weapons/Chainsaw/Chainsaw.vrdx.gz"},
    {"GATLINGUN", "Assets/GameData/Props/Weapons/Gatlin_Gun/Gatlin_Gun.vrdx.gz"},
    {"DYNAMITE", "Assets/GameData/Props/Weapons/Dynamite/DynamiteAnim.vrdx.gz"},
    {"MACHINEGUN", "Assets/GameData/Props/Weapons/Uzi/Uzi.vrdx.gz"},
    {"FLAMETHROWER", "Assets/GameData/Props/Weapons/FlameThrower/FlameThrower.vrdx.gz"},
    {"BRAINGUN", "Assets/GameData/Props/Weapons/Brain_gun/brain_gun.vrdx.gz"},
    {"DANCEGUN", "Assets/GameData/Props/Weapons/DanceGun/DanceGun.vrdx.gz"},
    {"CRICKETBAT", "Assets/GameData/Props/Weapons/Cricket_Bat/Cricket_Bat.vrdx.gz"},
};

// Each row names its type, is found by type and by its exact name, and its model asset is the row of the
// game's asset table that holds the type's model file.
TEST(WeaponTypeInfoTest, RowsByTypeAndNameWithTheirModels) {
    for (int32_t type = 0; type < Info::TYPE_COUNT; ++type) {
        SCOPED_TRACE(kExpectedWeaponTypes[type].name);
        const Info* row = Info::FromType(type);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, kExpectedWeaponTypes[type].name);
        EXPECT_EQ(Info::FromName(kExpectedWeaponTypes[type].name), row);
        EXPECT_EQ(Info::TypeOfName(kExpectedWeaponTypes[type].name), type);
        EXPECT_EQ(Info::TypeOf(row), type);
        ASSERT_GT(row->modelAsset, 0);
        ASSERT_LT(row->modelAsset, cAssetTable::ROW_COUNT);
        EXPECT_STREQ(cAssetTable::ROWS[row->modelAsset].path, kExpectedWeaponTypes[type].model);
    }
    for (int32_t outside : {-1, Info::TYPE_NONE, 14, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(Info::FromType(outside), nullptr) << outside;
    }
}

// Names compare byte by byte with the terminating zero: letter case, a prefix, a longer name, the spelling
// with two Gs and no name at all find nothing.
TEST(WeaponTypeInfoTest, NameLookupIsExact) {
    for (const char* name : {"gun", "Gun", "GU", "GUNS", "GATLINGGUN", "Gatlingun", "SHOTGUN ", "", "NONE"}) {
        EXPECT_EQ(Info::FromName(name), nullptr) << name;
        EXPECT_EQ(Info::TypeOfName(name), Info::TYPE_NONE) << name;
    }
    EXPECT_EQ(Info::FromName(nullptr), nullptr);
    EXPECT_EQ(Info::TypeOf(nullptr), Info::TYPE_NONE);
    const Info copy = Info::ROWS[0];
    EXPECT_EQ(Info::TypeOf(&copy), Info::TYPE_NONE);
}

// What the weapon subsystems may take for granted of every row: its per-attack arrays hold attackCount
// entries where it has them (melee and firing rows their swing windows), each kind of value in its range,
// and a row of each class, use state and fire mode that the use states and the inventory dispatch on.
TEST(WeaponTypeInfoTest, RowsAreConsistent) {
    std::set<int32_t> classes, useStates, fireModes, shotKinds;
    for (const Info& row : Info::ROWS) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.attackCount == 1 || row.attackCount == 2);
        ASSERT_NE(row.attackAnims, nullptr);
        ASSERT_NE(row.attackSounds, nullptr);
        ASSERT_NE(row.blendIns, nullptr);
        ASSERT_NE(row.blendOuts, nullptr);
        EXPECT_EQ(row.swingStarts == nullptr, row.swingEnds == nullptr);
        // A row with a melee sweep has the sweep's window.
        if (row.fireMode == Info::FIRE_MELEE || row.fireMode == Info::FIRE_GUN_AND_MELEE) {
            EXPECT_TRUE(row.swingStarts != nullptr || row.useState == Info::USE_THROW);
        }
        for (int32_t attack = 0; attack < row.attackCount; ++attack) {
            EXPECT_GT(row.attackAnims[attack], 0);
            ASSERT_NE(row.attackSounds[attack], nullptr);
            EXPECT_GT(std::strlen(row.attackSounds[attack]), 0u);
            EXPECT_GE(row.blendIns[attack], 0.0f);
            EXPECT_GE(row.blendOuts[attack], 0.0f);
            if (row.swingStarts != nullptr) {
                EXPECT_LE(row.swingStarts[attack], row.swingEnds[attack]);
            }
        }
        EXPECT_TRUE(row.loopMode == 0 || row.loopMode == 1);
        // Only continuous weapons loop their sound while firing.
        EXPECT_TRUE(row.loopMode == 0 || (row.useState == Info::USE_CONTINUOUS && row.loopSound != nullptr));
        EXPECT_EQ(row.hasStopAnim != 0, row.stopAnim == 48);
        EXPECT_EQ(row.hasStartAnim, 0);
        EXPECT_TRUE(row.muzzleBone == -1 || row.muzzleBone >= 7) << row.muzzleBone;
        std::set<int32_t> holding(row.holdAnims, row.holdAnims + Info::HOLD_COUNT);
        EXPECT_EQ(holding.size(), (size_t)Info::HOLD_COUNT);
        classes.insert(row.inventoryClass);
        useStates.insert(row.useState);
        fireModes.insert(row.fireMode);
        shotKinds.insert(row.shotKind);
    }
    EXPECT_EQ(classes, (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(useStates, (std::set<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(fireModes, (std::set<int32_t>{0, 3, 4}));
    EXPECT_EQ(shotKinds, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The dynamite is the only throwable, thrown after a short delay as prop type 2.
    const Info& dynamite = Info::ROWS[Info::TYPE_DYNAMITE];
    EXPECT_EQ(dynamite.inventoryClass, Info::CLASS_THROWABLE);
    EXPECT_EQ(dynamite.useState, Info::USE_THROW);
    EXPECT_FLOAT_EQ(dynamite.throwDelay, 0.11f);
    EXPECT_EQ(dynamite.thrownPropType, 2);
}

// The holding animations a body plays: the held weapon's row, the defaults without one.
TEST(WeaponTypeInfoTest, HoldingAnimationsAndTheirDefaults) {
    const struct {
        const Info* row;
        int32_t expected[Info::HOLD_COUNT];
    } cases[] = {
        {nullptr, {6, 3, 4, 1, 2, 8, 7}},
        {Info::FromType(Info::TYPE_GUN), {6, 3, 4, 1, 2, 8, 7}},
        {Info::FromType(Info::TYPE_SHOTGUN), {20, 22, 23, 18, 19, 25, 24}},
        {Info::FromType(Info::TYPE_GATLINGUN), {44, 49, 50, 42, 43, 52, 51}},
        {Info::FromType(Info::TYPE_MACHINEGUN), {101, 98, 99, 96, 97, 103, 102}},
        {Info::FromType(Info::TYPE_CRICKETBAT), {11, 14, 15, 9, 10, 17, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row != nullptr ? c.row->name : "no weapon");
        for (int32_t which = 0; which < Info::HOLD_COUNT; ++which) {
            EXPECT_EQ(Info::GetHoldAnim(c.row, which), c.expected[which]) << which;
        }
        EXPECT_EQ(Info::GetHoldAnim(c.row, -1), -1);
        EXPECT_EQ(Info::GetHoldAnim(c.row, Info::HOLD_COUNT), -1);
    }
}

TEST(WeaponTypeInfoTest, DefaultWeaponsFollowTheNamesThatMatchARow) {
    cDefaultWeapons defaults;
    EXPECT_EQ(defaults.GetType(0), Info::TYPE_SHOTGUN);
    EXPECT_EQ(defaults.GetType(1), Info::TYPE_PLANK);
    EXPECT_EQ(defaults.GetType(2), Info::TYPE_NONE);
    EXPECT_EQ(defaults.GetType(-1), Info::TYPE_NONE);
    defaults.SetFromNames("GUN", "FLAMETHROWER");
    EXPECT_EQ(defaults.GetType(0), Info::TYPE_GUN);
    EXPECT_EQ(defaults.GetType(1), Info::TYPE_FLAMETHROWER);
    EXPECT_TRUE(defaults.IsDefaultType(Info::TYPE_GUN));
    EXPECT_FALSE(defaults.IsDefaultType(Info::TYPE_SHOTGUN));
    // A name that matches no row (letter case counts) leaves its type as it was.
    defaults.SetFromNames("shotgun", nullptr);
    EXPECT_EQ(defaults.GetType(0), Info::TYPE_GUN);
    EXPECT_EQ(defaults.GetType(1), Info::TYPE_FLAMETHROWER);
    defaults.Reset();
    EXPECT_EQ(defaults.GetType(0), Info::TYPE_SHOTGUN);
}

TEST(WeaponRulesTest, ChargeCountInWholeUnits) {
    const struct {
        float charge;
        int32_t units;
    } cases[] = {
        {5.0f, 5},
        {4.7f, 5},          // 5 after 0.3 drained still counts 5
        {0.01f, 1},
        {0.005f, 0},        // below a hundredth the added 0.99 does not reach a unit
        {0.0f, 0},
        {-0.0f, 0},
        {-1.0f, -1},        // unlimited
        {-0.25f, -1},
        {-1e30f, -1},
        {2147483520.0f, 2147483520},   // the largest float below 2^31 converts as it is
        {2147483648.0f, INT32_MAX},
        {1e30f, INT32_MAX},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetWeaponChargeCount(c.charge), c.units) << c.charge;
    }
}

// The chain test as the melee state asks it, and the late-press test beside it.
TEST(WeaponRulesTest, ChainAndLatePressTests) {
    const struct {
        int32_t type;
        int32_t attack;
        float time;
        bool chains;
        bool late;
    } cases[] = {
        {Info::TYPE_BASEBALLBAT, 0, 0.35f, true, true},
        {Info::TYPE_BASEBALLBAT, 0, 0.4f, true, true},
        {Info::TYPE_BASEBALLBAT, 0, 0.45f, false, true},
        {Info::TYPE_BASEBALLBAT, 0, 0.1f, true, false},
        {Info::TYPE_BASEBALLBAT, 1, 0.3f, true, true},
        {Info::TYPE_BASEBALLBAT, 1, 0.35f, false, true},
        {Info::TYPE_BASEBALLBAT, 1, 0.2f, true, false},
        {Info::TYPE_CRICKETBAT, 0, 0.35f, true, true},
        {Info::TYPE_CRICKETBAT, 0, 0.45f, false, true},
        {Info::TYPE_CRICKETBAT, 1, 0.3f, true, true},
        {Info::TYPE_CRICKETBAT, 2, 0.1f, false, false},     // no third swing
        {Info::TYPE_CRICKETBAT, -1, 0.1f, false, false},
        {Info::TYPE_GUN, 0, 0.0f, true, false},
        {Info::TYPE_GUN, 0, 100.0f, true, true},
        {Info::TYPE_GUN, 0, 0.2f, true, true},
        {Info::TYPE_PLANK, 0, 0.1f, false, false},
        {Info::TYPE_SHOTGUN, 0, 0.1f, false, false},
        {Info::TYPE_CHAINSAW, 0, 0.0f, false, false},
        {Info::TYPE_DYNAMITE, 0, 1.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << Info::ROWS[c.type].name << " attack " << c.attack << " at " << c.time);
        EXPECT_EQ(CanWeaponChainAttack(Info::ROWS[c.type], c.attack, c.time), c.chains);
        EXPECT_EQ(IsWeaponLatePress(Info::ROWS[c.type], c.attack, c.time), c.late);
    }
    // Only GUN and the bats ever chain.
    for (const Info& row : Info::ROWS) {
        const bool chains = CanWeaponChainAttack(row, 0, 0.0f);
        const std::string name = row.name;
        EXPECT_EQ(chains, name == "GUN" || name == "BASEBALLBAT" || name == "CRICKETBAT") << name;
    }
}

// The chain test's two branches with a start window, which no row of the table has.
TEST(WeaponRulesTest, ChainTestWithAStartWindow) {
    const float starts[] = {0.1f};
    const float ends[] = {0.9f};
    const float times[] = {0.5f};
    Info row = Info::ROWS[Info::TYPE_GUN];
    row.chainStarts = starts;
    row.chainEnds = nullptr;
    EXPECT_FALSE(CanWeaponChainAttack(row, 0, 0.05f));
    EXPECT_TRUE(CanWeaponChainAttack(row, 0, 0.1f));
    EXPECT_TRUE(CanWeaponChainAttack(row, 0, 5.0f));
    // With an end window too, the upper bound is the chain time (not the window's end).
    row.chainEnds = ends;
    row.chainTimes = times;
    EXPECT_FALSE(CanWeaponChainAttack(row, 0, 0.05f));
    EXPECT_TRUE(CanWeaponChainAttack(row, 0, 0.5f));
    EXPECT_FALSE(CanWeaponChainAttack(row, 0, 0.6f));
    EXPECT_FALSE(CanWeaponChainAttack(row, 1, 0.3f));
}

TEST(WeaponRulesTest, AttackSounds) {
    const struct {
        int32_t type;
        int32_t attack;
        const char* sound;
    } cases[] = {
        {Info::TYPE_GUN, 0, "GunFire"},
        {Info::TYPE_BASEBALLBAT, 1, "MeleeAttack2"},
        {Info::TYPE_CRICKETBAT, 0, "CricketSwipe1"},
        {Info::TYPE_CRICKETBAT, 1, "CricketSwipe2"},
        {Info::TYPE_SHOTGUN, 0, "ShotGunFire"},
        {Info::TYPE_DYNAMITE, 0, "ShotGunFire"},
        {Info::TYPE_GUN, 1, nullptr},
        {Info::TYPE_BASEBALLBAT, -1, nullptr},
    };
    for (const auto& c : cases) {
        const char* sound = GetWeaponAttackSound(Info::ROWS[c.type], c.attack);
        if (c.sound == nullptr) {
            EXPECT_EQ(sound, nullptr) << Info::ROWS[c.type].name << " " << c.attack;
        } else {
            EXPECT_STREQ(sound, c.sound) << Info::ROWS[c.type].name << " " << c.attack;
        }
    }
}

} // namespace
