/*
 * Aligned blocks built on malloc and calloc. Both allocating paths ask for the same overhead and
 * finish in placeBlock, which leaves the raw pointer that free later reads. A block must therefore
 * go back through PMemory::free, not std::free.
 */
#include "engine/core/platform/PMemory.h"

#include <cstdlib>
#include <cstring>

namespace VRDX {

static const size_t RAW_SLOT = sizeof(void*);

static void* placeBlock(void* raw, size_t alignment) {
    // Room for the slot comes first, then rounding down. With raw 1008 and alignment 16, 1031
    // becomes 1024 and the slot fills 1016 to 1023. The remainder also works for alignments that
    // are not powers of two.
    uintptr_t start = (uintptr_t)raw + RAW_SLOT + alignment - 1;
    start -= start % alignment;
    // An alignment that is not a multiple of 8 leaves the slot unaligned: copy, do not store.
    std::memcpy((char*)start - RAW_SLOT, &raw, RAW_SLOT);
    return (void*)start;
}

void* PMemory::allocate(size_t bytes) {
    return allocateAligned(bytes, 16);
}

void* PMemory::allocateAligned(size_t bytes, size_t alignment) {
    if (alignment < 8) {
        alignment = 8;
    }
    size_t overhead = alignment - 1 + RAW_SLOT;
    if (bytes > SIZE_MAX - overhead) {
        return nullptr;
    }
    void* raw = std::malloc(bytes + overhead);
    if (raw == nullptr) {
        return nullptr;
    }
    return placeBlock(raw, alignment);
}

void* PMemory::allocateZeroed(size_t bytes) {
    const size_t alignment = 16;
    const size_t overhead = alignment - 1 + RAW_SLOT;
    if (bytes > SIZE_MAX - overhead) {
        return nullptr;
    }
    void* raw = std::calloc(1, bytes + overhead);
    if (raw == nullptr) {
        return nullptr;
    }
    return placeBlock(raw, alignment);
}

void PMemory::free(void* block) {
    if (block != nullptr) {
        void* raw;
        std::memcpy(&raw, (char*)block - RAW_SLOT, RAW_SLOT);
        std::free(raw);
    }
}

void* PMemoryHolder::release() {
    void* held = block;
    block = nullptr;
    return held;
}

void PMemoryHolder::reset(void* newBlock) {
    // Resetting to the held block changes nothing; without this test it would be freed yet still
    // held.
    if (newBlock != block) {
        PMemory::free(block);
        block = newBlock;
    }
}

} // namespace VRDX
