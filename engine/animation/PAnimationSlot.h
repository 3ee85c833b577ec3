#pragma once

#include <cstdint>

#include "engine/core/startup/PAnimationKeyType.h"

namespace VRDX {

/*
===============================================================================

    PAnimationSlot

    One slot of an animation set's slot table: a (target name, key type)
    pair that some animation of the set animates, with a copy of the key
    type's flags and the per-target order field (see
    PAnimationSet::buildSlotTable). A slot's index in the table is its
    slot index everywhere else.

    The key type is kept as its id plus one, so that a record of zeros is
    an empty slot (no key type); getKeyType finds the record. That keeps
    the record at 16 bytes on 64-bit builds as well, and the evaluated
    slot (PAnimationSlotValue) at 32.

===============================================================================
*/
struct PAnimationSlot {
    uint32_t keyTypeRef;  // key type id + 1; 0 for an empty slot
    uint32_t targetIndex; // into the set's target names
    uint32_t flags;       // the key type's flags
    uint32_t order;

    PAnimationKeyType* getKeyType() const {
        return keyTypeRef != 0 ? PAnimationKeyType::findKeyTypeById(keyTypeRef - 1) : nullptr;
    }
    void setKeyType(const PAnimationKeyType* type) { keyTypeRef = type != nullptr ? type->getId() + 1 : 0; }
    bool isEmpty() const { return keyTypeRef == 0; }
    bool hasKeyTypeId(uint32_t id) const { return keyTypeRef == id + 1; }
    uint32_t getKeyTypeId() const { return keyTypeRef - 1; } // for a slot that is not empty
};
static_assert(sizeof(PAnimationSlot) == 16, "a slot record is 16 bytes");

/*
===============================================================================

    PAnimationSlotValue

    The unit of every slot buffer: a value of four floats (those beyond the
    key type's component count are don't-care) and a copy of the slot's
    record, so that a consumer applies the slot without the table. A slot
    buffer is S of them (S the set's slot count), 16-byte aligned, cleared
    to zero before a data source writes it, so an untouched slot is empty.

===============================================================================
*/
struct alignas(16) PAnimationSlotValue {
    float value[4];
    PAnimationSlot slot;
};
static_assert(sizeof(PAnimationSlotValue) == 32, "slot memory is sized in 32-byte entries");

// What a kernel learns of the set's slot table.
struct PAnimationSlotInfo {
    const PAnimationSlot* slots;
    uint32_t slotCount;
    uint32_t reserved[2];
};

// The packed sort key of a slot: key type id in the high byte, target index below it.
inline uint32_t slotKey(uint32_t keyTypeId, uint32_t targetIndex) {
    return (keyTypeId << 24) | targetIndex;
}

} // namespace VRDX
