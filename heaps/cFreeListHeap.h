#pragma once

#include "heaps/cHeap.h"

/*
===============================================================================

    cFreeListHeap

    A first-fit heap with a roving pointer over a circular list of free
    blocks kept in address order. Memory is counted in 12-byte units from
    the base; every block, free or handed out, starts with a 12-byte header
    of three 32-bit words:

        next        the next free block, as a unit index from the base
        units       the block's size in units, header included
        requested   the bytes asked for (while the block is handed out)

    Alloc(size) needs (size + 11) / 12 + 1 units. The walk starts after
    the rover and takes the first free block that is large enough: an exact
    fit leaves the list (the last free block leaves the heap with none), a
    larger block gives its tail end. Free puts a block back in address order
    and merges it with free neighbours that touch it. So in a heap of 1,200
    bytes (100 units) Alloc(1) takes the last 2 units, Alloc(1164) the
    remaining 98, and the next Alloc answers null.

    Init does not align the base, and AllocAligned always answers null:
    blocks are 4-aligned when the base is. Used is the sum of the requested
    sizes of the live blocks; Reset does nothing.

    Free ignores what it did not hand out: a pointer outside the heap or off
    the unit grid, a header whose size runs past the end, and a block that
    lies inside a free block (a second Free of the same block).

===============================================================================
*/
class cFreeListHeap : public cHeap {
public:
    static const size_t UNIT = 12;

    void Init(void* base, size_t size, uint32_t alignment) override;
    void* AllocAligned(size_t size, uint32_t alignment) override;
    void* Alloc(size_t size) override;
    void Free(void* block) override;
    bool Owns(const void* pointer) const override;
    size_t Used() const override;
    size_t Size() const override;
    void Reset() override;

private:
    static const uint32_t NONE = UINT32_MAX;

    // Header words of the block at unit u.
    uint32_t Next(uint32_t u) const { return Word(u, 0); }
    uint32_t Units(uint32_t u) const { return Word(u, 1); }
    uint32_t Requested(uint32_t u) const { return Word(u, 2); }
    void SetNext(uint32_t u, uint32_t value) { SetWord(u, 0, value); }
    void SetUnits(uint32_t u, uint32_t value) { SetWord(u, 1, value); }
    void SetRequested(uint32_t u, uint32_t value) { SetWord(u, 2, value); }
    uint32_t Word(uint32_t u, int word) const;
    void SetWord(uint32_t u, int word, uint32_t value);

    uint32_t mRover = NONE;                     // a free block, NONE when there is none
    size_t mUsed = 0;
    uint32_t mTotalUnits = 0;
};
