#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

/*
===============================================================================

    PLinkList

    A list of link members of one target type, registered on their owner,
    kept in place while it holds at most one entry and in an engine-heap
    array otherwise: a render instance's stream slots and a stream
    instance's sources, which must not allocate for the common single
    entry.

    resize (count, owner, kept): the first `kept` entries move to the new
    storage with their pending requests; the other old entries are
    released on the owner; new entries are empty. PE_OUT_OF_MEMORY
    changes nothing. The owner calls releaseAll and freeStorage before the
    list goes.

        PLinkList<PRenderStream> streams;
        streams.resize(3, this, 0);
        PLinkHandler::setLink(handler, this, stream, streams.slot(1));

===============================================================================
*/
template <typename T> class PLinkList {
public:
    PLinkList() = default;
    PLinkList(const PLinkList&) = delete;
    PLinkList& operator=(const PLinkList&) = delete;

    uint32_t getCount() const { return count; }
    T* get(uint32_t index) const { return index < count ? entries()[index] : nullptr; }
    T** slot(uint32_t index) { return &entries()[index]; } // index below the count
    T* const* slot(uint32_t index) const { return &entries()[index]; }

    PResult resize(uint32_t newCount, PObject* owner, uint32_t kept) {
        if (newCount == count) {
            return PE_NO_ERROR;
        }
        kept = kept < newCount ? kept : newCount;
        kept = kept < count ? kept : count;
        T** grown = nullptr;
        if (newCount > 1) {
            grown = (T**)PMemory::allocate((size_t)newCount * sizeof(T*));
            if (grown == nullptr) {
                return PE_OUT_OF_MEMORY;
            }
            for (uint32_t i = 0; i < newCount; i++) {
                grown[i] = nullptr;
            }
        }
        T** old = entries();
        for (uint32_t i = kept; i < count; i++) {
            (void)PLinkResolver::releaseLink<T>(owner, &old[i]);
        }
        // Kept entries move with their pending requests. Into the single entry only from an array: a list
        // kept in place and staying so has no entry to move (the counts differ).
        for (uint32_t i = 0; i < kept; i++) {
            T** to = grown != nullptr ? &grown[i] : &single;
            (void)PLinkResolver::copyLink<T>(&old[i], to);
            if (&old[i] != to) {
                old[i] = nullptr;
            }
        }
        if (count > 1) {
            PMemory::free(array);
        }
        array = grown;
        if (grown != nullptr || kept == 0) {
            single = nullptr;
        }
        count = newCount;
        return PE_NO_ERROR;
    }

    void releaseAll(PObject* owner) {
        for (uint32_t i = 0; i < count; i++) {
            (void)PLinkResolver::releaseLink<T>(owner, slot(i));
        }
    }

    // Frees the storage (its links released first); the list is empty afterwards.
    void freeStorage() {
        if (count > 1) {
            PMemory::free(array);
        }
        array = nullptr;
        single = nullptr;
        count = 0;
    }

private:
    T** entries() const { return count <= 1 ? const_cast<T**>(&single) : array; }

    T* single = nullptr;
    T** array = nullptr;
    uint32_t count = 0;
};

} // namespace VRDX
