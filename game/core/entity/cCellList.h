#pragma once

#include <cstdint>
#include <type_traits>

#include "game/core/entity/cEntity.h"
#include "heaps/cHeapTable.h"
#include "heaps/cPoolHandle.h"

/*
===============================================================================

    cCellList

    The entities listed in one level cell: up to 128 self handles and a
    count. Entries 0 to count - 1 are in use, in no particular order. An
    entry is live while its record still carries the serial it was listed
    with; a released or re-used entity leaves a stale entry behind, which
    the walks skip and Remove clears when it meets it.

        const cCellList& list = *level.GetCellList(cell);
        list.ForEachLive([&](cEntity* entity) {
            ...
            return true;                        // false ends the walk
        });

    The level allocates one per cell from "World Data" and fills them with
    zero bytes: an all-zero list is an empty one (a plain aggregate of null
    handles and a count of 0). The entities list themselves in them
    (cEntity::AddToCell, Remove).

===============================================================================
*/
struct cCellList {
    static constexpr int32_t CAPACITY = 128;

    // Appends the handle; false, and nothing changed, when the list is full.
    bool Add(const cPoolHandle<cEntity>& handle) {
        if (count < 0 || count >= CAPACITY) {
            return false;
        }
        entries[count++] = handle;
        return true;
    }

    // Nothing when the entity is null or no longer carries serial. Otherwise the first entry that is stale
    // or is the entity's goes: the last entry moves into its place and its slot is cleared. The walk ends
    // there, so an entity listed after a stale entry stays until a later call.
    void Remove(const cEntity* entity, uint16_t serial) {
        if (entity == nullptr || entity->GetSerial() != serial) {
            return;
        }
        for (int32_t i = 0; i < count && i < CAPACITY; ++i) {
            if (!IsLive(i) || entries[i].record == entity) {
                entries[i] = entries[count - 1];
                entries[count - 1] = cPoolHandle<cEntity>();
                --count;
                return;
            }
        }
    }

    bool IsLive(int32_t i) const { return entries[i].IsValid(); }

    // Calls visit(entity) for each live entry in list order (entity is never null) until a call answers
    // false; answers false when a call ended the walk, true when it went through. The count is read again
    // each time round, so a visit may take its own entity out of the list (Remove moves the last entry into
    // its place, and that entry is then passed over).
    template <typename Visit>
    bool ForEachLive(Visit&& visit) const {
        for (int32_t i = 0; i < count && i < CAPACITY; ++i) {
            if (IsLive(i) && !visit(entries[i].Get())) {
                return false;
            }
        }
        return true;
    }

    cPoolHandle<cEntity> entries[CAPACITY];
    int32_t count;
};

static_assert(std::is_aggregate_v<cCellList> && std::is_trivially_copyable_v<cCellList>);
static_assert(sizeof(cCellList) <= cWorldDataBudget::CELL_LIST_BYTES);
static_assert(alignof(cCellList) <= cWorldDataBudget::CELL_LIST_ALIGNMENT);
