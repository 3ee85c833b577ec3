#pragma once

#include "heaps/cHeap.h"

/*
===============================================================================

    cLinearHeap

    A bump heap: Alloc rounds the cursor up to the alignment and moves it
    past the block; nothing is given back one by one (Free does nothing),
    Reset rewinds the cursor to the base and so frees everything at once.
    Blocks handed out before a Reset keep their bytes until the same
    addresses are handed out again; each Reset advances the heap's
    generation (cHeapStamp).

    Init(p, size, a) puts the base at p rounded up to a, so the region
    given needs size + a - 1 bytes; the default alignment is then 4.

    A request that does not fit, or whose alignment is not a power of two,
    answers null and leaves the cursor where it was. Alloc(0) answers the
    aligned cursor. A heap never initialised answers null to everything.

===============================================================================
*/
class cLinearHeap : public cHeap {
public:
    void Init(void* base, size_t size, uint32_t alignment) override;
    void* AllocAligned(size_t size, uint32_t alignment) override;
    void* Alloc(size_t size) override;
    void Free(void* block) override;
    bool Owns(const void* pointer) const override;
    size_t Used() const override;
    size_t Size() const override;
    void Reset() override;

    bool IsInitialised() const { return mInitialised != 0; }

private:
    uint8_t mInitialised = 0;
    uint8_t* mpCursor = nullptr;
};
