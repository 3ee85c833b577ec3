/*
 * Serves blocks of varying size out of large chunks, through a doubly linked free list stored
 * inside the free memory itself and sorted by address. allocate takes the first free block that is
 * large enough and adds a chunk when there is none; free puts the range back and joins it with
 * touching neighbours. No header precedes a block, so the caller must give free the size it asked
 * for. initialize has to succeed first, since without the chunk table no chunk can be added.
 */
#include "engine/modifiers/PModifierContextArena.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

namespace {

constexpr uint32_t INITIAL_CHUNK_CAPACITY = 10;

// Rounds up to a multiple of GRANULE, which the mask requires to be a power of two. With a granule
// of 16, 0x1009 becomes 0x1010. The table keeps the raw pointer, as that is what must be freed.
uint8_t* chunkStart(void* raw) {
    return (uint8_t*)(((uintptr_t)raw + (PMNIContextArena::GRANULE - 1)) &
                      ~(uintptr_t)(PMNIContextArena::GRANULE - 1));
}

} // namespace

PMNIContextArena& getContextArena() {
    static PMNIContextArena arena;
    return arena;
}

// Starting with terminate makes a repeated call drop every earlier chunk and the blocks in it.
PResult PMNIContextArena::initialize() {
    terminate();
    chunks = (void**)PMemory::allocate(sizeof(void*) * INITIAL_CHUNK_CAPACITY);
    if (chunks == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    chunkCapacity = INITIAL_CHUNK_CAPACITY;
    return PE_NO_ERROR;
}

void PMNIContextArena::terminate() {
    for (uint32_t i = 0; i < chunkCount; i++) {
        PMemory::free(chunks[i]);
    }
    PMemory::free(chunks);
    chunks = nullptr;
    chunkCount = 0;
    chunkCapacity = 0;
    // The free list lived in the chunks just freed, so the head must let go of it.
    head = {nullptr, nullptr, 0};
}

bool PMNIContextArena::addChunk() {
    if (chunks == nullptr) {
        return false;
    }
    // The table grows before the chunk is allocated, so a failure here leaves the arena as it was.
    if (chunkCount == chunkCapacity) {
        void** grown = (void**)PMemory::allocate(sizeof(void*) * (size_t)chunkCapacity * 2);
        if (grown == nullptr) {
            return false;
        }
        std::memcpy(grown, chunks, sizeof(void*) * chunkCount);
        PMemory::free(chunks);
        chunks = grown;
        chunkCapacity *= 2;
    }
    // The extra GRANULE - 1 bytes cover the largest shift chunkStart can make, leaving CHUNK_SIZE
    // usable bytes.
    void* raw = PMemory::allocate(CHUNK_SIZE + GRANULE - 1);
    if (raw == nullptr) {
        return false;
    }
    chunks[chunkCount++] = raw;
    insert((FreeBlock*)chunkStart(raw), CHUNK_SIZE);
    return true;
}

// The whole range must lie within a single chunk.
bool PMNIContextArena::ownsBlock(const void* block, size_t size) const {
    for (uint32_t i = 0; i < chunkCount; i++) {
        const uint8_t* start = chunkStart(chunks[i]);
        if ((const uint8_t*)block >= start && (const uint8_t*)block + size <= start + CHUNK_SIZE) {
            return true;
        }
    }
    return false;
}

PMNIContextArena::FreeBlock* PMNIContextArena::takeFirstFit(size_t size) {
    for (FreeBlock* block = head.next; block != nullptr; block = block->next) {
        if (block->size < size) {
            continue;
        }
        // The head is a list node too, so previous is set even for the first block. The block is
        // unlinked before its tail is inserted: 256 bytes taken for 64 give back 192 at offset 64.
        block->previous->next = block->next;
        if (block->next != nullptr) {
            block->next->previous = block->previous;
        }
        if (block->size > size + 12) {
            insert((FreeBlock*)((uint8_t*)block + size), block->size - size);
        }
        return block;
    }
    return nullptr;
}

void* PMNIContextArena::allocate(uint32_t size) {
    if (size == 0) {
        return nullptr;
    }
    const size_t rounded = ((size_t)size + GRANULE - 1) & ~(size_t)(GRANULE - 1);
    FreeBlock* block = takeFirstFit(rounded);
    // A fresh chunk enters the list as free space of CHUNK_SIZE bytes, so the second search serves
    // any request up to that size.
    if (block == nullptr && addChunk()) {
        block = takeFirstFit(rounded);
    }
    return block;
}

// In address order, before the first free block above it; then merged with the block after it and the block
// before it when they touch.
void PMNIContextArena::insert(FreeBlock* block, size_t size) {
    block->size = size;
    FreeBlock* before = &head;
    while (before->next != nullptr && before->next < block) {
        before = before->next;
    }
    block->previous = before;
    block->next = before->next;
    if (block->next != nullptr) {
        block->next->previous = block;
    }
    before->next = block;
    // Address order means only the two list neighbours can touch the block. The one after is
    // merged first, so that the one before takes over the combined size: with 0-64 and 128-192
    // free, returning 64-128 gives 64-192, then 0-192.
    FreeBlock* after = block->next;
    if (after != nullptr && (uint8_t*)block + block->size == (uint8_t*)after) {
        block->size += after->size;
        block->next = after->next;
        if (after->next != nullptr) {
            after->next->previous = block;
        }
    }
    // The head is excluded because it is a member of the arena, not chunk memory.
    if (before != &head && (uint8_t*)before + before->size == (uint8_t*)block) {
        before->size += block->size;
        before->next = block->next;
        if (block->next != nullptr) {
            block->next->previous = before;
        }
    }
}

// Repeats the rounding of allocate to recover the same span. Null, a zero size and ranges outside
// the chunks are ignored.
void PMNIContextArena::free(void* block, uint32_t size) {
    const size_t rounded = ((size_t)size + GRANULE - 1) & ~(size_t)(GRANULE - 1);
    if (block == nullptr || rounded == 0 || !ownsBlock(block, rounded)) {
        return;
    }
    insert((FreeBlock*)block, rounded);
}

uint32_t PMNIContextArena::getFreeBlockCount() const {
    uint32_t count = 0;
    for (const FreeBlock* block = head.next; block != nullptr; block = block->next) {
        count++;
    }
    return count;
}

// Counts in address order from 0 and answers 0 past the last free block.
uint32_t PMNIContextArena::getFreeBlockSize(uint32_t i) const {
    const FreeBlock* block = head.next;
    for (; block != nullptr && i > 0; i--) {
        block = block->next;
    }
    return block != nullptr ? (uint32_t)block->size : 0;
}

} // namespace VRDX
