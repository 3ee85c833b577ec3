#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct cSpawnRecord;
struct cScriptBranch;
struct cScriptAction;
struct cLevelObject;

/*
===============================================================================

    Level script records

    A level script file (".bin" under Assets/GameData/Levels/Scripts/) is
    a tree of fixed-size records, little-endian and 4-aligned, at most
    409,600 bytes; the root node is the first record. Every reference is
    a 32-bit offset from the start of the record that holds it, 0 for
    none: a node's lists count from the node, a branch's then and else
    nodes from the branch.

        node      32 bytes: offsets of its spawn records, level objects,
                  branches and actions; then the counts of objects,
                  spawns, branches and actions
        branch    28 bytes: then and else offsets, chance, range, the
                  flags of the two full walks, edge flag, modulo
        action   320 bytes: tweakable name, text, integer, float and
                  boolean values, operation
        spawn     60 bytes: what one of the four spawning managers starts
        object    32 bytes: a player start or a spawn point of the level
                  (the root's second list; the world hands them on)

    Offsets wrap round as unsigned 32-bit numbers, so a record may also
    name an earlier one. The structs below are those records as they lie
    in the file. The file stays as it was read: offsets are never turned
    into pointers in place; the accessors resolve them on each call. They are only sound
    on records of an image that cScriptImage has validated (every list
    inside the bytes and aligned, every node reached once, no deeper than
    64), which is also the only way to reach one.

===============================================================================
*/

// The three kinds of walk over a script.
enum eScriptWalkMode : int32_t {
    SCRIPT_WALK_NOTIFY = 0,             // a level counter changed: branches test it
    SCRIPT_WALK_START_OF_PLAY = 1,      // branches taken as their start-of-play flag says
    SCRIPT_WALK_LEVEL_START = 2,        // branches taken as their level-start flag says; actions lock
};

struct cScriptNode {
    uint32_t spawnOffset;
    uint32_t objectOffset;              // the second list: level objects (read from the root only)
    uint32_t branchOffset;
    uint32_t actionOffset;
    int32_t objectCount;
    int32_t spawnCount;
    int32_t branchCount;
    int32_t actionCount;

    // The lists; null when their count is 0 or less.
    const cSpawnRecord* GetSpawns() const { return At<cSpawnRecord>(spawnOffset, spawnCount); }
    const cLevelObject* GetObjects() const { return At<cLevelObject>(objectOffset, objectCount); }
    const cScriptBranch* GetBranches() const { return At<cScriptBranch>(branchOffset, branchCount); }
    const cScriptAction* GetActions() const { return At<cScriptAction>(actionOffset, actionCount); }

private:
    template <typename T>
    const T* At(uint32_t offset, int32_t count) const {
        return count <= 0 ? nullptr
                          : reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(this) + (int32_t)offset);
    }
};

struct cScriptBranch {
    uint32_t thenOffset;
    uint32_t elseOffset;
    int32_t chance;                     // percent; above 0 selects the chance test
    int32_t rangeMin;
    int32_t rangeMax;                   // below rangeMin: no upper bound
    uint8_t startOfPlay;                // taken in the start-of-play walk
    uint8_t levelStart;                 // taken in the level-start walk
    uint8_t edge;                       // an edge branch
    uint8_t padding;
    int32_t modulo;                     // above 0 (and no chance) selects the modulo test

    const cScriptNode* GetThen() const { return At(thenOffset); }     // null for none
    const cScriptNode* GetElse() const { return At(elseOffset); }

private:
    const cScriptNode* At(uint32_t offset) const {
        return offset == 0 ? nullptr
                           : reinterpret_cast<const cScriptNode*>(reinterpret_cast<const uint8_t*>(this) + (int32_t)offset);
    }
};

struct cScriptAction {
    static constexpr size_t NAME_SIZE = 48;
    static constexpr size_t STRING_SIZE = 256;

    char name[NAME_SIZE];               // zero-terminated, unless a damaged file fills it
    char string[STRING_SIZE];
    int32_t intValue;
    float floatValue;
    uint8_t boolValue;
    uint8_t padding[3];
    int32_t operation;                  // eScriptOperation

    // Lengths within the fields: a text that fills its field is read up to the field's end.
    size_t NameLength() const { return strnlen(name, NAME_SIZE); }
    size_t StringLength() const { return strnlen(string, STRING_SIZE); }
};

struct cSpawnRecord {
    int32_t kind;                       // eScriptRecordKind: the manager that spawns it
    int32_t zombieKind;
    int32_t weaponType;
    int32_t propType;
    int32_t pickupKind;
    int32_t difficulty;                 // of a zombie
    int32_t placement;                  // eScriptPlacement; 11 spawns at spawnPoint
    float directionAngle;               // -1.0 with randomDirection set: the queue chooses it
    float rotationAngle;                // -1.0 with randomRotation set: the queue chooses it
    int32_t count;                      // below 1 counts as 1
    int32_t formationSize;
    int32_t interval;                   // hundredths of a second; 0 or less spawns at once
    int32_t offsetDistance;
    uint8_t randomRotation;
    uint8_t randomDirection;
    uint8_t padding[2];
    int32_t spawnPoint;                 // 0 to 149, or -1 for none
};

// What kind a level object is.
enum eLevelObjectKind : int32_t {
    LEVEL_OBJECT_PLAYER_START = 0,
    LEVEL_OBJECT_ZOMBIE_SPAWN = 1,
    LEVEL_OBJECT_WEAPON_SPAWN = 2,      // weapons and pick-ups
    LEVEL_OBJECT_PROP_SPAWN = 3,
};

struct cLevelObject {
    uint8_t burning;
    uint8_t padding[7];
    float value;
    int32_t column;
    int32_t row;
    int32_t kind;                       // eLevelObjectKind
    int32_t reserved;
    int32_t spawnPoint;                 // the spawn point's index
};

static_assert(sizeof(cScriptNode) == 32);
static_assert(sizeof(cScriptBranch) == 28 && offsetof(cScriptBranch, startOfPlay) == 20 &&
              offsetof(cScriptBranch, modulo) == 24);
static_assert(sizeof(cScriptAction) == 320 && offsetof(cScriptAction, string) == 48 &&
              offsetof(cScriptAction, intValue) == 304 && offsetof(cScriptAction, boolValue) == 312 &&
              offsetof(cScriptAction, operation) == 316);
static_assert(sizeof(cSpawnRecord) == 60 && offsetof(cSpawnRecord, directionAngle) == 28 &&
              offsetof(cSpawnRecord, randomRotation) == 52 && offsetof(cSpawnRecord, spawnPoint) == 56);
static_assert(sizeof(cLevelObject) == 32 && offsetof(cLevelObject, value) == 8 && offsetof(cLevelObject, kind) == 20 &&
              offsetof(cLevelObject, spawnPoint) == 28);
