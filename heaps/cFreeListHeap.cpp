#include "heaps/cFreeListHeap.h"

#include <cstring>

// Header words are copied rather than read in place: the base need not be 4-aligned.
uint32_t cFreeListHeap::Word(uint32_t u, int word) const {
    uint32_t value;
    std::memcpy(&value, mpBase + (size_t)u * UNIT + (size_t)word * 4, 4);
    return value;
}

void cFreeListHeap::SetWord(uint32_t u, int word, uint32_t value) {
    std::memcpy(mpBase + (size_t)u * UNIT + (size_t)word * 4, &value, 4);
}

void cFreeListHeap::Init(void* base, size_t size, uint32_t) {
    mpBase = (uint8_t*)base;
    mpEnd = mpBase + size;
    mUsed = 0;
    mHighWater = 0;
    const size_t units = size / UNIT;
    // Unit indices are 32 bits and NONE is kept apart; a region too small for one header has no block.
    mTotalUnits = units >= NONE ? NONE - 1 : (uint32_t)units;
    if (mTotalUnits == 0 || base == nullptr) {
        mTotalUnits = 0;
        mRover = NONE;
        return;
    }
    SetNext(0, 0);
    SetUnits(0, mTotalUnits);
    SetRequested(0, 0);
    mRover = 0;
}

void* cFreeListHeap::AllocAligned(size_t, uint32_t) {
    return nullptr;
}

void* cFreeListHeap::Alloc(size_t size) {
    if (mRover == NONE || size > UINT32_MAX || size / UNIT >= mTotalUnits) {
        return nullptr;
    }
    const uint32_t need = (uint32_t)((size + UNIT - 1) / UNIT + 1);
    uint32_t previous = mRover;
    for (uint32_t block = Next(previous);; previous = block, block = Next(block)) {
        const uint32_t units = Units(block);
        if (units >= need) {
            if (units == need) {
                if (block == previous) {
                    mRover = NONE;              // the last free block goes
                } else {
                    SetNext(previous, Next(block));
                }
            } else {
                SetUnits(block, units - need);
                block += units - need;
                SetUnits(block, need);
            }
            SetRequested(block, (uint32_t)size);
            mUsed += size;
            NoteUsed(mUsed);
            if (mRover != NONE) {
                mRover = previous;
            }
            return mpBase + (size_t)block * UNIT + UNIT;
        }
        if (block == mRover) {
            return nullptr;
        }
    }
}

void cFreeListHeap::Free(void* pointer) {
    if (pointer == nullptr || !Owns(pointer) || (size_t)((uint8_t*)pointer - mpBase) < UNIT) {
        return;
    }
    const size_t offset = (size_t)((uint8_t*)pointer - mpBase) - UNIT;
    if (offset % UNIT != 0) {
        return;
    }
    const uint32_t freed = (uint32_t)(offset / UNIT);
    const uint32_t units = Units(freed);
    if (units < 1 || units > mTotalUnits - freed) {
        return;
    }
    const size_t requested = Requested(freed);

    if (mRover == NONE) {
        SetNext(freed, freed);
        mRover = freed;
    } else {
        // The free block after which the freed one belongs in address order, or the wrap point.
        uint32_t before = mRover;
        for (;;) {
            const uint32_t after = Next(before);
            if (freed > before && freed < after) {
                break;
            }
            if (before >= after && (freed > before || freed < after)) {
                break;
            }
            before = after;
            if (before == mRover) {
                return;                         // no place found: left out of the list
            }
        }
        const uint32_t after = Next(before);
        // A block inside or across a free block is not one handed out now.
        const bool overlapsBefore = before < freed && freed < before + Units(before);
        const bool overlapsAfter = freed < after && after < freed + units;
        if (freed == before || overlapsBefore || overlapsAfter) {
            return;
        }
        if (after == before) {
            // One free block: the freed one joins it on either side or becomes the second.
            if (freed + units == before) {
                SetUnits(freed, units + Units(before));
                SetNext(freed, freed);
                mRover = freed;
            } else if (before + Units(before) == freed) {
                SetUnits(before, Units(before) + units);
            } else {
                SetNext(freed, before);
                SetNext(before, freed);
            }
        } else {
            if (freed + units == after) {
                SetUnits(freed, units + Units(after));
                SetNext(freed, Next(after));
            } else {
                SetNext(freed, after);
            }
            if (before + Units(before) == freed) {
                SetUnits(before, Units(before) + Units(freed));
                SetNext(before, Next(freed));
            } else {
                SetNext(before, freed);
            }
            mRover = before;
        }
    }
    mUsed -= requested < mUsed ? requested : mUsed;
}

bool cFreeListHeap::Owns(const void* pointer) const {
    const uintptr_t at = (uintptr_t)pointer;
    return at >= (uintptr_t)mpBase && at < (uintptr_t)mpEnd;
}

size_t cFreeListHeap::Used() const {
    return mUsed;
}

size_t cFreeListHeap::Size() const {
    return (size_t)(mpEnd - mpBase);
}

void cFreeListHeap::Reset() {
}
