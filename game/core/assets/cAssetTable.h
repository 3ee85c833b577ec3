#pragma once

#include <cstdint>

#include "game/core/assets/cAssetEntry.h"

/*
===============================================================================

    cAssetTable

    The 111 scenes every shown model is copied from, in a fixed order:
    the row index is the asset id every manager uses (1 the zombies, 12
    the main player, 50 to 55 the projectiles and the flame, 72 to 91 the
    twenty giblets, ...). ROWS holds each row's path as the game writes it
    ("props" and "Props" both appear; the file layer finds either) and its
    load class (1 characters, 2 props, weapons, pick-ups and giblets, 3
    effects; 0 for row 0, the placeholder "NULL", which loads nothing).
    Rows 27 and 28 name one file, as do 33 and 61: the second takes the
    database the first loaded.

    Load runs once per game, as an input/output job: for every row, in id
    order, the path is upper-cased with '/' for '\' in place and the
    scene loaded and prepared (cAssetEntry::Load). The databases live
    until the game ends.

        table.Load();
        const cAssetEntry* zombies = table.GetRow(1);   // null outside 0 to 110

===============================================================================
*/
class cAssetTable {
public:
    static constexpr int32_t ROW_COUNT = 111;

    struct cRow {
        const char* path;
        uint32_t loadClass;
    };
    static const cRow ROWS[ROW_COUNT];

    cAssetTable() { Clear(); }

    // The rows' paths as written, nothing loaded.
    void Clear();
    void Load();

    cAssetEntry* GetRow(int32_t id);
    const cAssetEntry* GetRow(int32_t id) const;
    // Rows that have a database after Load.
    int32_t GetLoadedCount() const;

private:
    cAssetEntry mRows[ROW_COUNT];
};
