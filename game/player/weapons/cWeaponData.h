#pragma once

#include <cstddef>
#include <cstdint>

/*
===============================================================================

    cWeaponData

    One record of the weapon data file
    ("Assets/GameData/Props/Weapons/WeaponsData.bin"): the tuning numbers
    of one weapon type, 96 bytes, little-endian, as it lies in the file.
    Record i describes type i (cWeaponTypeInfo.h); each also carries its
    type's name, a zero-terminated byte string reached through a 32-bit
    offset counted from the record's first byte. The offset is resolved
    when the name is asked for (GetName); nothing is ever written into
    the file's bytes. Records come only from a checked cWeaponDataFile,
    which guarantees that the name lies inside the bytes.

    A charge of -1 means unlimited, 0 empty.

===============================================================================
*/
struct cWeaponData {
    uint32_t unused0;
    uint32_t nameOffset;                // of the type name, from this record's first byte
    int32_t initialCharge;              // charge units of a new weapon (dynamite starts with 0)
    int32_t maximumCharge;              // the most charge a held weapon carries
    int32_t damage;                     // points per projectile or melee hit
    float shotSpeed;                    // units per second
    float muzzleRadius;                 // shot radius at the muzzle: above 0 solid shots, else flames
    float radiusGrowth;                 // added shot radius per unit flown
    int32_t killScore;                  // points for a zombie killed with this weapon
    float pickupRadius;                 // a player closer than this takes a weapon lying in the level
    float range;                        // how far a shot flies; a melee sweep's reach
    float spread;                       // radians: half-arc of a shotgun fan, full arc of a melee sweep
    int32_t shotsPerVolley;             // rays when the spread is above 0
    float knockBackStrength;            // for a hit zombie's reaction
    float knockBackTime;
    uint8_t ignites;                    // the use tick sets the cell ahead on fire, hits set zombies on fire
    uint8_t repeatingUseTick;           // the use tick repeats at the rate of fire, else once per activation
    uint8_t padding[2];
    float rateOfFire;                   // shots (or use ticks) per second
    float chargeDrain;                  // charge units per second while active
    float chargePerUseTick;
    float chargePerShot;
    uint32_t secondOffset;              // self-relative; never read
    uint8_t unused84[12];

    // The type name (inside the checked bytes, zero-terminated).
    const char* GetName() const { return (const char*)this + (int32_t)nameOffset; }
    // The type the name gives, compared in turn with GUN, BASEBALLBAT, CRICKETBAT, PLANK, SHOTGUN,
    // LAWNMOWER, CHAINSAW, GATLINGUN, DYNAMITE, MACHINEGUN, FLAMETHROWER, BRAINGUN, DANCEGUN;
    // cWeaponTypeInfo::TYPE_NONE when it is none of them (such a record sets up no weapon).
    int32_t GetType() const;
};
static_assert(sizeof(cWeaponData) == 96);
static_assert(offsetof(cWeaponData, ignites) == 60 && offsetof(cWeaponData, rateOfFire) == 64);
static_assert(offsetof(cWeaponData, secondOffset) == 80);

/*
===============================================================================

    cWeaponDataFile

    The weapon data file as read, checked once and then used as it lies:
    typed records over the immutable bytes. Layout:

        0      i32  record count
        4      u32  offset of the first record, from byte 0
        ...    count records of 96 bytes, one after another (cWeaponData)

    The file is read whole into a buffer of MAX_SIZE bytes; the bytes past
    that are not looked at (a longer file is cut). Read takes the bytes
    only when

      - they are 4-aligned in memory and at least the 8 header bytes were
        read;
      - the record offset lies inside the bytes and is 4-aligned;
      - 0 <= count <= (bytes - record offset) / 96;
      - every record's name lies inside the bytes with its terminating
        zero.

    Anything else (a missing file, read as -1 bytes, included) makes the
    file empty, with no records and so no weapons, and prints one line
    that says why; the level goes on without weapons. The bytes stay with
    the caller (the weapon manager's buffer) while the view is in use.

        cWeaponDataFile weapons;
        weapons.Read(buffer, bytesRead, "Assets/GameData/Props/Weapons/WeaponsData.bin");
        const cWeaponData* dynamite = weapons.GetRecord(cWeaponTypeInfo::TYPE_DYNAMITE);    // null: none
        const cWeaponData* gun = weapons.FindRecord("GUN");                                 // exact name

===============================================================================
*/
class cWeaponDataFile {
public:
    static constexpr size_t MAX_SIZE = 24576;
    static constexpr size_t HEADER_SIZE = 8;
    static constexpr size_t RECORD_SIZE = sizeof(cWeaponData);
    static constexpr const char* PATH = "Assets/GameData/Props/Weapons/WeaponsData.bin";

    // Why a file is refused: a text and the byte offset where it was seen. what is null for a sound file.
    struct cProblem {
        const char* what = nullptr;
        uint64_t at = 0;
    };

    // Checks the bytes without taking them; bytesRead below 0 is a file that could not be read. Only the
    // first MAX_SIZE bytes are looked at.
    static cProblem Check(const void* bytes, int64_t bytesRead);

    // True, and the bytes taken, when Check finds them sound; otherwise the empty file and one printed line
    // naming name (null prints no name).
    bool Read(const void* bytes, int64_t bytesRead, const char* name);
    void Clear();

    bool IsEmpty() const { return mpBytes == nullptr; }
    const void* GetBytes() const { return mpBytes; }
    size_t GetSize() const { return mSize; }         // the bytes looked at: at most MAX_SIZE

    int32_t GetCount() const { return mCount; }
    // Record i (the record of type i); null outside 0 to count - 1.
    const cWeaponData* GetRecord(int32_t i) const;
    // The first record whose name equals name exactly (byte compare with the terminating zero); null when
    // none does or name is null.
    const cWeaponData* FindRecord(const char* name) const;

private:
    const uint8_t* mpBytes = nullptr;
    size_t mSize = 0;
    int32_t mCount = 0;
    const cWeaponData* mpRecords = nullptr;
};
