/*
 * Turns a list of weapon records into the bytes of one binary data file and saves a built-in demo
 * set below a content root. Data flows from demo(), which fills its records through DemoWeapon,
 * into bytes(), which lays them out, and then to write(), which saves the result. The layout has
 * three parts: a header, fixed-size records and a packed block of names that the records point
 * into. No state is kept between calls, so bytes() can also be given other records.
 */
#include "tools/content/game/WeaponWriter/WeaponWriter.h"

#include "tools/content/game/GameFile.h"

namespace VRDX::Tools {

// Relative to the root passed to write(), which adds the joining slash. The content test loads
// through cWeaponDataFile::PATH, a separate constant, so the two have to name the same place.
const char* const WeaponWriter::PATH = "Assets/GameData/Props/Weapons/WeaponsData.bin";

namespace {

// A record of the demo from its numbers, in the order of the columns below.
WeaponWriter::Record DemoWeapon(const char* name, int32_t initialCharge, int32_t maximumCharge, int32_t damage,
                                float shotSpeed, float muzzleRadius, float radiusGrowth, int32_t killScore,
                                float range, float spread, int32_t shotsPerVolley, float knockBack,
                                bool ignites, bool repeating, float rateOfFire, float chargeDrain,
                                float chargePerUseTick, float chargePerShot) {
    // The arguments are positional and mostly plain numbers that convert to one another, so two
    // swapped values still compile. Check a changed row against the column list in demo().
    WeaponWriter::Record record;
    record.name = name;
    record.initialCharge = initialCharge;
    record.maximumCharge = maximumCharge;
    record.damage = damage;
    record.shotSpeed = shotSpeed;
    record.muzzleRadius = muzzleRadius;
    record.radiusGrowth = radiusGrowth;
    record.killScore = killScore;
    // Not a column: each demo weapon gets the same radius.
    record.pickupRadius = 1.0f;
    record.range = range;
    record.spread = spread;
    record.shotsPerVolley = shotsPerVolley;
    record.knockBackStrength = knockBack;
    // Derived from the strength: GUN with 1.0 gets 0.4, while FLAMETHROWER with 0.0 gets 0.
    record.knockBackTime = knockBack > 0.0f ? 0.4f : 0.0f;
    record.ignites = ignites;
    record.repeatingUseTick = repeating;
    record.rateOfFire = rateOfFire;
    record.chargeDrain = chargeDrain;
    record.chargePerUseTick = chargePerUseTick;
    record.chargePerShot = chargePerShot;
    return record;
}

} // namespace

// The position in this list is the weapon type, as no type number is stored in a record. Inserting
// or moving a row shifts the type of those after it, and the content test compares entry by entry.
std::vector<WeaponWriter::Record> WeaponWriter::demo() {
    // name, initial and maximum charge, damage, shot speed, muzzle radius, radius growth, kill score, range,
    // spread, shots per volley, knock-back, ignites, repeating use tick, rate of fire, charge drain, charge
    // per use tick, charge per shot
    return {
        DemoWeapon("GUN", 60, 120, 10, 40.0f, 0.05f, 0.0f, 10, 20.0f, 0.0f, 1, 1.0f, false, false, 4.0f, 0.0f, 0.0f,
                   1.0f),
        DemoWeapon("BASEBALLBAT", 40, 40, 50, 0.0f, 0.0f, 0.0f, 15, 2.5f, 1.55f, 1, 4.0f, false, false, 0.0f, 0.0f,
                   1.0f, 0.0f),
        DemoWeapon("PLANK", 30, 30, 20, 0.0f, 0.0f, 0.0f, 10, 2.0f, 1.2f, 1, 2.0f, true, true, 2.0f, 1.0f, 0.0f,
                   0.0f),
        DemoWeapon("SHOTGUN", 20, 40, 20, 35.0f, 0.05f, 0.0f, 10, 12.0f, 0.3f, 5, 2.0f, false, false, 0.9f, 0.0f,
                   0.0f, 1.0f),
        DemoWeapon("LAWNMOWER", 30, 30, 30, 8.0f, 0.2f, 0.0f, 15, 1.5f, 1.0f, 1, 3.0f, false, false, 10.0f, 2.0f,
                   0.0f, 0.0f),
        DemoWeapon("CHAINSAW", 30, 30, 40, 0.0f, 0.0f, 0.0f, 15, 2.0f, 1.0f, 1, 3.0f, false, false, 0.0f, 2.0f,
                   0.0f, 0.0f),
        DemoWeapon("GATLINGUN", 200, 400, 12, 45.0f, 0.05f, 0.0f, 10, 20.0f, 0.0f, 1, 1.0f, false, false, 12.0f,
                   0.0f, 0.0f, 1.0f),
        DemoWeapon("DYNAMITE", 0, 10, 100, 0.0f, 0.0f, 0.0f, 20, 4.0f, 0.0f, 1, 6.0f, false, false, 1.0f, 0.0f,
                   0.0f, 1.0f),
        DemoWeapon("MACHINEGUN", 150, 300, 8, 45.0f, 0.05f, 0.0f, 10, 18.0f, 0.0f, 1, 1.0f, false, false, 10.0f,
                   0.0f, 0.0f, 1.0f),
        DemoWeapon("FLAMETHROWER", 100, 100, 5, 8.0f, 0.0f, 0.3f, 10, 6.0f, 0.2f, 1, 0.0f, true, true, 10.0f, 5.0f,
                   0.0f, 0.0f),
        DemoWeapon("BRAINGUN", 10, 20, 0, 10.0f, 0.1f, 0.0f, 25, 8.0f, 0.0f, 1, 0.0f, false, true, 2.0f, 0.0f, 0.0f,
                   1.0f),
        DemoWeapon("DANCEGUN", 30, 60, 0, 12.0f, 0.3f, 0.1f, 20, 10.0f, 0.5f, 3, 0.0f, false, false, 3.0f, 0.0f,
                   0.0f, 1.0f),
        DemoWeapon("CRICKETBAT", 40, 40, 60, 0.0f, 0.0f, 0.0f, 15, 2.5f, 1.6f, 1, 5.0f, false, false, 0.0f, 0.0f,
                   1.0f, 0.0f),
    };
}

// Works in two passes: the first sums the name lengths so that the buffer can be sized up front,
// the second fills records and names together. An empty list leaves just the 8-byte header with a
// count of 0.
std::string WeaponWriter::bytes(const std::vector<Record>& records) {
    const uint32_t count = (uint32_t)records.size();
    uint32_t namesSize = 0;
    for (const Record& record : records) {
        // The extra byte is the terminating zero, so an empty name still takes one byte.
        namesSize += (uint32_t)record.name.size() + 1;
    }
    // For the 13 demo records this is 8 + 13 * 96 = 1256; their names take 121 bytes, giving 1377
    // in total.
    const uint32_t namesAt = HEADER_SIZE + count * RECORD_SIZE;
    GameFile file(namesAt + namesSize);
    file.i32(0, (int32_t)count);
    file.u32(4, HEADER_SIZE);
    uint32_t nameAt = namesAt;
    for (uint32_t i = 0; i < count; ++i) {
        const Record& record = records[i];
        const uint32_t at = HEADER_SIZE + i * RECORD_SIZE;
        // Counted from this record, not from the file's start. In the demo GUN sits at 8 with its
        // name at 1256, so it stores 1248; BASEBALLBAT sits at 104 with its name at 1260 and
        // stores 1156.
        file.u32(at + 4, nameAt - at);
        file.i32(at + 8, record.initialCharge);
        file.i32(at + 12, record.maximumCharge);
        file.i32(at + 16, record.damage);
        file.f32(at + 20, record.shotSpeed);
        file.f32(at + 24, record.muzzleRadius);
        file.f32(at + 28, record.radiusGrowth);
        file.i32(at + 32, record.killScore);
        file.f32(at + 36, record.pickupRadius);
        file.f32(at + 40, record.range);
        file.f32(at + 44, record.spread);
        file.i32(at + 48, record.shotsPerVolley);
        file.f32(at + 52, record.knockBackStrength);
        file.f32(at + 56, record.knockBackTime);
        // The two flags take one byte each; bytes 62 and 63 are left unwritten, which keeps the
        // next float on a multiple of four.
        file.u8(at + 60, record.ignites ? 1 : 0);
        file.u8(at + 61, record.repeatingUseTick ? 1 : 0);
        file.f32(at + 64, record.rateOfFire);
        file.f32(at + 68, record.chargeDrain);
        file.f32(at + 72, record.chargePerUseTick);
        // The last field written ends at byte 80; the remaining 16 bytes still count towards
        // RECORD_SIZE, so the next record starts after them.
        file.f32(at + 76, record.chargePerShot);
        file.text(nameAt, record.name, record.name.size() + 1);
        // Must advance by the same amount as the sizing loop, so that the last name ends exactly
        // at the end of the buffer.
        nameAt += (uint32_t)record.name.size() + 1;
    }
    return file.data();
}

// Adds one to the caller's running count only after a successful save, so fileCount must point to
// an initialised integer; a failed save leaves it unchanged.
bool WeaponWriter::write(const std::string& root, int* fileCount) {
    if (!GameFile::save(root + "/" + PATH, bytes(demo()))) {
        return false;
    }
    (*fileCount)++;
    return true;
}

} // namespace VRDX::Tools
