/*
 * Serves blocks from the room between a moving cursor and a fixed end: Init sets both, Alloc
 * defers to AllocAligned, and Used is worked out from the cursor, padding included.
 */
#include "heaps/cLinearHeap.h"

static const uint32_t DEFAULT_ALIGNMENT = 4;

void cLinearHeap::Init(void* base, size_t size, uint32_t alignment) {
    uintptr_t start = (uintptr_t)base;
    if (IsPowerOfTwo(alignment)) {
        start = (start + alignment - 1) & ~(uintptr_t)(alignment - 1);
    }
    mpBase = (uint8_t*)start;
    mpEnd = mpBase + size;
    mpCursor = mpBase;
    mHighWater = 0;
    SetDefaultAlign(DEFAULT_ALIGNMENT);
    mInitialised = 1;
}

void* cLinearHeap::AllocAligned(size_t size, uint32_t alignment) {
    if (mpCursor == nullptr || !IsPowerOfTwo(alignment)) {
        return nullptr;
    }
    // Measured as room left, so that no size can wrap the address arithmetic.
    const size_t room = (size_t)(mpEnd - mpCursor);
    // Negating the address gives the distance up to the next multiple: a cursor ending in 0x14
    // with alignment 16 needs 12 bytes, an aligned one 0.
    const size_t padding = (size_t)(-(uintptr_t)mpCursor & (uintptr_t)(alignment - 1));
    // Padding is tested first, since room - padding would wrap to a huge value if padding were
    // larger.
    if (padding > room || size > room - padding) {
        return nullptr;
    }
    uint8_t* block = mpCursor + padding;
    mpCursor = block + size;
    NoteUsed(Used());
    return block;
}

void* cLinearHeap::Alloc(size_t size) {
    return AllocAligned(size, GetDefaultAlign());
}

void cLinearHeap::Free(void*) {
}

bool cLinearHeap::Owns(const void* pointer) const {
    const uintptr_t at = (uintptr_t)pointer;
    // Tests the whole region, so an address above the cursor counts as owned too.
    return at >= (uintptr_t)mpBase && at < (uintptr_t)mpEnd;
}

size_t cLinearHeap::Used() const {
    return (size_t)(mpCursor - mpBase);
}

size_t cLinearHeap::Size() const {
    return (size_t)(mpEnd - mpBase);
}

void cLinearHeap::Reset() {
    mpCursor = mpBase;
    ++mGeneration;
}
