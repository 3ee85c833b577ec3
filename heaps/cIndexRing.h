#pragma once

#include <cstdint>

#include "engine/core/base/PPrint.h"

/*
===============================================================================

    cIndexRing

    The free list of a pool of ready-made items (model copies, particle
    effect instances): a first-in first-out ring of item pointers whose read
    and write indices move downwards. The owner allocates the array of
    `capacity` pointers (from a named heap), fills it with all its items
    and hands it to Init; the ring is then full. Pop takes the item at the
    read index, Push puts one back at the write index, so items leave from
    the last slot downwards and an item pushed back is handed out again only
    after every item that was free before it.

        items = (cModelItem**)heap->AllocAligned(count * sizeof(cModelItem*), 128);
        for (int32_t i = 0; i < count; ++i) items[i] = &block[i];
        mFree.Init(items, count);
        cModelItem* item = mFree.Pop();         // null when none is free
        ...
        mFree.Push(item);

    Only items that were popped come back: a Push into a full ring is a
    caller's fault and is refused (it would overwrite a free item).

===============================================================================
*/
template <typename T>
class cIndexRing {
public:
    // The ring over `items`, all of them free: count = capacity, read = write = capacity - 1.
    void Init(T** items, int32_t capacity) {
        mCapacity = capacity > 0 && items != nullptr ? capacity : 0;
        mCount = mCapacity;
        mWrite = mCapacity - 1;
        mRead = mCapacity - 1;
        mpItems = items;
    }

    T* Pop() {
        if (mCount < 1) {
            return nullptr;
        }
        T* item = mpItems[mRead];
        mRead = mRead == 0 ? mCapacity - 1 : mRead - 1;
        --mCount;
        return item;
    }

    // The item Pop would answer, left in the ring; null when none is free.
    T* Peek() const { return mCount < 1 ? nullptr : mpItems[mRead]; }

    // False (and nothing stored) when the ring is already full.
    bool Push(T* item) {
        VRDX_ASSERT(mCount < mCapacity);
        if (mCount >= mCapacity) {
            return false;
        }
        mpItems[mWrite] = item;
        ++mCount;
        mWrite = mWrite == 0 ? mCapacity - 1 : mWrite - 1;
        return true;
    }

    int32_t Capacity() const { return mCapacity; }
    int32_t Count() const { return mCount; }
    T** Items() const { return mpItems; }

private:
    int32_t mCapacity = 0;
    int32_t mCount = 0;
    int32_t mWrite = 0;
    int32_t mRead = 0;
    T** mpItems = nullptr;
};
