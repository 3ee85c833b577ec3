#pragma once

#include <cstddef>
#include <cstdint>

#include "heaps/cHeapManager.h"
#include "heaps/cPoolHandle.h"

// The game's eight heaps, in table order.
enum eGameHeap : int {
    HEAP_STATIC = 0,                            // nothing allocates from it
    HEAP_GRAPHICS = 1,                          // nothing allocates from it
    HEAP_CHARACTERS = 2,                        // model pools and effect pools, made once and kept
    HEAP_ENTITIES = 3,                          // nothing allocates from it
    HEAP_WORLD_DATA = 4,                        // the level: script, grid data, cell lists and centres
    HEAP_WEAPON_DATA = 5,                       // the weapon data file
    HEAP_AUDIO = 6,                             // handed whole to the sound system
    HEAP_STRINGS = 7,                           // the string table's file
    HEAP_COUNT = 8,
};

/*
===============================================================================

    cWorldDataBudget

    What "World Data" must hold for the largest level, in the order the
    world and the level take it after the heap is reset: the level-script
    buffer, the grid data buffer, then one entity list and one centre per
    cell. The heap's size is worked out from these at compile time, so a
    larger cell list (its entries are 16-byte handles here) grows the heap
    instead of overflowing it.

    The level's own types must fit the shapes below; the level states it
    next to them:

        static_assert(sizeof(cCellList) <= cWorldDataBudget::CELL_LIST_BYTES);
        static_assert(alignof(cCellList) <= cWorldDataBudget::CELL_LIST_ALIGNMENT);

===============================================================================
*/
struct cWorldDataBudget {
    static constexpr size_t SCRIPT_BYTES = 409600;
    static constexpr size_t SCRIPT_ALIGNMENT = 8;
    static constexpr size_t GRID_BYTES = 262144;
    static constexpr size_t GRID_ALIGNMENT = 16;
    static constexpr size_t MAX_CELLS = 1024;
    static constexpr size_t CELL_LIST_ENTRIES = 128;

    // One cell's entity list: 128 handles and a count.
    struct CellListShape {
        cPoolHandle<void> entries[CELL_LIST_ENTRIES];
        int32_t count;
    };
    static constexpr size_t CELL_LIST_BYTES = sizeof(CellListShape);
    static constexpr size_t CELL_LIST_ALIGNMENT = alignof(CellListShape);
    static constexpr size_t CELL_CENTRE_BYTES = 16;     // x, y, z and a spare word
    static constexpr size_t CELL_CENTRE_ALIGNMENT = 16;

    static constexpr size_t AlignUp(size_t offset, size_t alignment) {
        return (offset + alignment - 1) & ~(alignment - 1);
    }
    // Bytes used from a 128-aligned base after the four blocks of the largest level.
    static constexpr size_t WorstLevelBytes() {
        size_t offset = SCRIPT_BYTES;
        offset = AlignUp(offset, GRID_ALIGNMENT) + GRID_BYTES;
        offset = AlignUp(offset, CELL_LIST_ALIGNMENT) + MAX_CELLS * CELL_LIST_BYTES;
        offset = AlignUp(offset, CELL_CENTRE_ALIGNMENT) + MAX_CELLS * CELL_CENTRE_BYTES;
        return offset;
    }
};

// The size of "World Data": the worst level, rounded up to the heaps' 128-byte step.
inline constexpr uint32_t WORLD_DATA_HEAP_BYTES =
    (uint32_t)cWorldDataBudget::AlignUp(cWorldDataBudget::WorstLevelBytes(), cHeapManager::HEAP_ALIGNMENT);

static_assert(cWorldDataBudget::CELL_LIST_BYTES >= 2052, "128 handles of 16 bytes and a count");
static_assert(WORLD_DATA_HEAP_BYTES >= cWorldDataBudget::WorstLevelBytes());

// The game's heap table, one row per eGameHeap. "Characters" holds every model and effect pool the first
// level's load makes (players, props, weapons, zombies, projectiles; the props' 123 character items alone
// take about 430 KB): 8 MiB, where 4 MiB cut the zombies' hat, giblet and effect pools short.
extern const cHeapConfig kGameHeaps[HEAP_COUNT];
