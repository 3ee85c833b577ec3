#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

class PObject;

/*
===============================================================================

    PSmallArray / PLinkArray

    The small arrays of the animation objects: a count and one element in
    place while the count is below 2, else a block of the engine heap.
    They live inside database objects, which never move, so the in-place
    element is addressed directly.

    PSmallArray holds plain values (weights, pooled texts): resize keeps
    the first min(old, new) values and zeroes the new ones; what the
    dropped values own is the owner's business.

    PLinkArray holds link members of one target type. A link member is
    known to the link resolver by its address, so an entry that changes
    place on a resize is moved with PLinkResolver::copyLink (its target
    and any request still pending for it follow); entries cut off are
    released. Taking entries out (removeAt, releaseAll) allocates nothing
    and cannot fail. The owner releases them all before it goes
    (releaseAll).

        PLinkArray<PAnimation> animations;
        if (animations.resize(this, 3) != PE_NO_ERROR) { ... }  // PE_OUT_OF_MEMORY: nothing changed
        handler->setLink(this, animation, PLinkProxy<PAnimation>(animations.getMember(2)));
        animations.releaseAll(this);            // destructor

===============================================================================
*/
template <typename T> class PSmallArray {
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved with memcpy");

public:
    PSmallArray() = default;
    ~PSmallArray() { freeBlock(); }
    PSmallArray(const PSmallArray&) = delete;
    PSmallArray& operator=(const PSmallArray&) = delete;

    uint32_t getCount() const { return count; }
    T* getData() { return items; }
    const T* getData() const { return items; }
    T& operator[](uint32_t index) { return items[index]; }
    const T& operator[](uint32_t index) const { return items[index]; }

    // PE_OUT_OF_MEMORY when the block cannot be had: nothing changes then.
    PResult resize(uint32_t newCount) {
        T* fresh = &inlineItem;
        T kept = {};
        if (newCount > 1) {
            if ((size_t)newCount > SIZE_MAX / sizeof(T)) {
                return PE_OUT_OF_MEMORY;
            }
            fresh = (T*)PMemory::allocate((size_t)newCount * sizeof(T));
            if (fresh == nullptr) {
                return PE_OUT_OF_MEMORY;
            }
            const uint32_t keep = umin(count, newCount);
            std::memcpy((void*)fresh, (const void*)items, (size_t)keep * sizeof(T));
            std::memset((void*)(fresh + keep), 0, (size_t)(newCount - keep) * sizeof(T));
        } else if (newCount == 1 && count != 0) {
            kept = items[0];
        }
        freeBlock();
        inlineItem = kept;
        items = fresh;
        count = newCount;
        return PE_NO_ERROR;
    }

    // Keeps the first newCount values (no more than there are); nothing is allocated, so it cannot fail.
    void shrink(uint32_t newCount) {
        if (newCount >= count) {
            return;
        }
        if (newCount < 2 && items != &inlineItem) {
            const T kept = newCount == 1 ? items[0] : T{};
            freeBlock();
            inlineItem = kept;
        } else if (newCount == 0) {
            inlineItem = T{};
        }
        count = newCount;
    }

    // Exchanges the contents of two arrays; nothing is allocated.
    void swap(PSmallArray& other) {
        const bool inlineHere = items == &inlineItem;
        const bool inlineThere = other.items == &other.inlineItem;
        const uint32_t countHere = count;
        const T itemHere = inlineItem;
        T* const itemsHere = items;
        count = other.count;
        inlineItem = other.inlineItem;
        items = inlineThere ? &inlineItem : other.items;
        other.count = countHere;
        other.inlineItem = itemHere;
        other.items = inlineHere ? &other.inlineItem : itemsHere;
    }

private:
    void freeBlock() {
        if (items != &inlineItem) {
            PMemory::free(items);
        }
        items = &inlineItem;
    }

    uint32_t count = 0;
    T inlineItem = {};
    T* items = &inlineItem;
};

template <typename T> class PLinkArray {
public:
    PLinkArray() = default;
    ~PLinkArray() { freeBlock(); }
    PLinkArray(const PLinkArray&) = delete;
    PLinkArray& operator=(const PLinkArray&) = delete;

    uint32_t getCount() const { return count; }
    T* get(uint32_t index) const { return index < count ? items[index] : nullptr; }
    T** getMember(uint32_t index) { return &items[index]; } // index below the count
    const T* const* getMember(uint32_t index) const { return &items[index]; }
    int32_t find(const T* target) const {
        for (uint32_t i = 0; i < count; i++) {
            if (items[i] == target) {
                return (int32_t)i;
            }
        }
        return -1;
    }

    // See above; PE_OUT_OF_MEMORY when the block cannot be had (nothing changes then).
    PResult resize(PObject* owner, uint32_t newCount) {
        if (newCount == count) {
            return PE_NO_ERROR;
        }
        T** fresh = &inlineItem;
        if (newCount > 1) {
            if ((size_t)newCount > SIZE_MAX / sizeof(T*)) {
                return PE_OUT_OF_MEMORY;
            }
            fresh = (T**)PMemory::allocate((size_t)newCount * sizeof(T*));
            if (fresh == nullptr) {
                return PE_OUT_OF_MEMORY;
            }
            for (uint32_t i = 0; i < newCount; i++) {
                fresh[i] = nullptr;
            }
        }
        for (uint32_t i = newCount; i < count; i++) {
            (void)PLinkResolver::releaseLink<T>(owner, &items[i]); // cleared whatever the answer
        }
        if (fresh != items) {
            const uint32_t keep = umin(count, newCount);
            for (uint32_t i = 0; i < keep; i++) {
                moveLink(&items[i], &fresh[i]);
            }
            freeBlock();
            items = fresh;
        }
        count = newCount;
        return PE_NO_ERROR;
    }

    // Takes the entry out (its link released); the last entry moves into its place. Nothing is allocated
    // (a block keeps its size until the next resize), so it cannot fail.
    void removeAt(PObject* owner, uint32_t index) {
        if (index >= count) {
            return;
        }
        (void)PLinkResolver::releaseLink<T>(owner, &items[index]); // cleared whatever the answer
        if (index != count - 1) {
            moveLink(&items[count - 1], &items[index]);
        }
        count--;
        if (count < 2 && items != &inlineItem) {
            if (count == 1) {
                moveLink(&items[0], &inlineItem);
            }
            freeBlock();
        }
    }

    void releaseAll(PObject* owner) { (void)resize(owner, 0); } // no entries need no block: it cannot fail

private:
    // The link, and any request still pending for it, follows the entry whatever the answer: PE_NOT_FOUND
    // only says that link tracking kept no record of it (an empty entry).
    static void moveLink(T** from, T** to) {
        (void)PLinkResolver::copyLink<T>(from, to);
        *from = nullptr;
    }
    void freeBlock() {
        if (items != &inlineItem) {
            PMemory::free(items);
        }
        items = &inlineItem;
    }

    uint32_t count = 0;
    T* inlineItem = nullptr; // null while a block holds the entries
    T** items = &inlineItem;
};

} // namespace VRDX
