#pragma once

#include <cstdint>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

/*
===============================================================================

    PAnimationNodeSet

    A set of object addresses for the network walks: which nodes are on
    the walk's path, which are listed already. Open addressing with linear
    probing in a power-of-two table of the engine heap that doubles at
    half load; erase shifts the following entries back, so lookups never
    meet a tombstone. insert answers false when the table cannot grow.

===============================================================================
*/
class PAnimationNodeSet {
public:
    PAnimationNodeSet() = default;
    ~PAnimationNodeSet() { PMemory::free(slots); }
    PAnimationNodeSet(const PAnimationNodeSet&) = delete;
    PAnimationNodeSet& operator=(const PAnimationNodeSet&) = delete;

    bool contains(const void* item) const {
        if (size == 0) {
            return false;
        }
        for (uint32_t i = home(item);; i = (i + 1) & mask) {
            if (slots[i] == item) {
                return true;
            }
            if (slots[i] == nullptr) {
                return false;
            }
        }
    }

    bool insert(const void* item) {
        if ((size + 1) * 2 > capacity && !grow()) {
            return false;
        }
        uint32_t i = home(item);
        while (slots[i] != nullptr) {
            if (slots[i] == item) {
                return true;
            }
            i = (i + 1) & mask;
        }
        slots[i] = item;
        size++;
        return true;
    }

    void erase(const void* item) {
        if (size == 0) {
            return;
        }
        uint32_t i = home(item);
        while (slots[i] != item) {
            if (slots[i] == nullptr) {
                return;
            }
            i = (i + 1) & mask;
        }
        // Every later entry of the run whose home does not lie in (i, j] moves back into the hole.
        for (uint32_t j = (i + 1) & mask; slots[j] != nullptr; j = (j + 1) & mask) {
            const uint32_t k = home(slots[j]);
            const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (!stays) {
                slots[i] = slots[j];
                i = j;
            }
        }
        slots[i] = nullptr;
        size--;
    }

private:
    uint32_t home(const void* item) const {
        const uint64_t bits = (uint64_t)(uintptr_t)item >> 4;
        return (uint32_t)((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }

    bool grow() {
        const uint32_t larger = capacity == 0 ? 64 : capacity * 2;
        if (larger == 0) {
            return false;
        }
        const void** fresh = (const void**)PMemory::allocate((size_t)larger * sizeof(void*));
        if (fresh == nullptr) {
            return false;
        }
        for (uint32_t i = 0; i < larger; i++) {
            fresh[i] = nullptr;
        }
        const void** old = slots;
        const uint32_t oldCapacity = capacity;
        slots = fresh;
        capacity = larger;
        mask = larger - 1;
        size = 0;
        for (uint32_t i = 0; i < oldCapacity; i++) {
            if (old[i] != nullptr) {
                insert(old[i]);
            }
        }
        PMemory::free(old);
        return true;
    }

    const void** slots = nullptr;
    uint32_t capacity = 0;
    uint32_t mask = 0;
    uint32_t size = 0;
};

} // namespace VRDX
