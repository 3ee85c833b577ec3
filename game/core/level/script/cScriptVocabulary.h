#pragma once

#include <cstdint>

/*
===============================================================================

    Level script vocabulary

    The names of the numbers a level script holds, one table of 61 texts
    in the order of its seven lists: action operations, record kinds,
    zombie kinds, zombie difficulties, weapon types, placements and prop
    types. A value is its position in its list. Placement 11 (spawn at
    the record's spawn point) has no name.

        int32_t kind = FindScriptName(SCRIPT_LIST_ZOMBIE_KIND, "RUSHER");    // 1
        const char* name = GetScriptName(SCRIPT_LIST_WEAPON_TYPE, 7);        // "DYNAMITE"

===============================================================================
*/

enum eScriptOperation : int32_t {
    SCRIPT_OP_INT, SCRIPT_OP_FLOAT, SCRIPT_OP_BOOL, SCRIPT_OP_STRING, SCRIPT_OP_INC_INT, SCRIPT_OP_INC_FLOAT,
};

enum eScriptRecordKind : int32_t {
    SCRIPT_RECORD_ZOMBIE, SCRIPT_RECORD_WEAPON, SCRIPT_RECORD_PROP, SCRIPT_RECORD_PICKUP,
};

enum eScriptPlacement : int32_t {
    SCRIPT_PLACE_CORNER, SCRIPT_PLACE_CIRCLE, SCRIPT_PLACE_NEAR, SCRIPT_PLACE_FAR, SCRIPT_PLACE_IN_SPIRAL,
    SCRIPT_PLACE_OUT_SPIRAL, SCRIPT_PLACE_HORIZ_SINE, SCRIPT_PLACE_VERT_SINE, SCRIPT_PLACE_SQUARE,
    SCRIPT_PLACE_TRIANGLE, SCRIPT_PLACE_LINE, SCRIPT_PLACE_SPAWN_POINT,
};

enum eScriptList : int32_t {
    SCRIPT_LIST_OPERATION,
    SCRIPT_LIST_RECORD_KIND,
    SCRIPT_LIST_ZOMBIE_KIND,
    SCRIPT_LIST_DIFFICULTY,
    SCRIPT_LIST_WEAPON_TYPE,
    SCRIPT_LIST_PLACEMENT,
    SCRIPT_LIST_PROP_TYPE,
    SCRIPT_LIST_COUNT
};

constexpr int SCRIPT_VOCABULARY_SIZE = 61;
extern const char* const SCRIPT_VOCABULARY[SCRIPT_VOCABULARY_SIZE];

struct cScriptListRange {
    int32_t first;                      // index of the list's first name in SCRIPT_VOCABULARY
    int32_t count;
};
extern const cScriptListRange SCRIPT_LISTS[SCRIPT_LIST_COUNT];

// The value of name in list (exact, case-sensitive), or -1.
int32_t FindScriptName(eScriptList list, const char* name);
// The name of value in list, or null when the list has no such value.
const char* GetScriptName(eScriptList list, int32_t value);
