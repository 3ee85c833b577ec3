#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VRDX::Tools {

/*
===============================================================================

    WeaponWriter

    Builds the weapon data file (cWeaponDataFile reads it) and writes the
    demo one, Assets/GameData/Props/Weapons/WeaponsData.bin.

    Layout (little-endian):

        0     record count
        4     offset of the first record from byte 0 (8)
        8     the records, 96 bytes each, in the order given (the demo:
              type order, GUN to CRICKETBAT); each record's name offset
              counts from the record's first byte, its second offset is 0
        ...   the names, each with its terminating zero, packed in record
              order; every byte not written is 0

    The demo's numbers are this game's own, chosen so that each use state
    has something to do: the flame thrower throws flames (muzzle radius 0)
    beyond 5 units, the shotgun fires a fan of 5 shots over 0.3 radians
    slower than one volley per attack animation, the bats sweep about a
    right angle 2.5 units out, dynamite starts with no charge, and the gun
    fires 4 shots a second at one charge each.

        std::string bytes = WeaponWriter::bytes(WeaponWriter::demo());
        bool ok = WeaponWriter::write(contentFolder, &fileCount);

===============================================================================
*/
class WeaponWriter {
public:
    static constexpr uint32_t HEADER_SIZE = 8;
    static constexpr uint32_t RECORD_SIZE = 96;
    static const char* const PATH;              // "Assets/GameData/Props/Weapons/WeaponsData.bin"

    // One record's fields, in the file's order.
    struct Record {
        std::string name;
        int32_t initialCharge = 0;
        int32_t maximumCharge = 0;
        int32_t damage = 0;
        float shotSpeed = 0.0f;
        float muzzleRadius = 0.0f;
        float radiusGrowth = 0.0f;
        int32_t killScore = 0;
        float pickupRadius = 0.0f;
        float range = 0.0f;
        float spread = 0.0f;
        int32_t shotsPerVolley = 0;
        float knockBackStrength = 0.0f;
        float knockBackTime = 0.0f;
        bool ignites = false;
        bool repeatingUseTick = false;
        float rateOfFire = 0.0f;
        float chargeDrain = 0.0f;
        float chargePerUseTick = 0.0f;
        float chargePerShot = 0.0f;
    };

    // The demo records, one per weapon type in type order.
    static std::vector<Record> demo();
    // The file of these records.
    static std::string bytes(const std::vector<Record>& records);
    // Writes the demo file below root; false, with the failure printed, when it could not.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools
