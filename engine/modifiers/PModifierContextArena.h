#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PMNIContextArena

    Where the network instances' process contexts live: chunks of 32,768
    bytes (128-aligned) taken from the engine heap as needed and kept until
    terminate, cut into blocks of whole 128-byte granules. Free blocks form
    one list in address order, each starting with {next, previous, size};
    a block given back merges with the free neighbours it touches.

    allocate answers null for 0 and for more than a chunk holds; free takes
    the size the block was asked with and ignores a block that lies in no
    chunk of the arena (one that outlived terminate). initialize answers
    PE_OUT_OF_MEMORY when the chunk list cannot be made.

    One arena serves the engine (getContextArena); main thread only, no
    lock.

        void* block = getContextArena().allocate(contextSize);
        ...
        getContextArena().free(block, contextSize);

===============================================================================
*/
class PMNIContextArena {
public:
    static constexpr uint32_t CHUNK_SIZE = 32768;
    static constexpr uint32_t GRANULE = 128;

    PMNIContextArena() = default;
    ~PMNIContextArena() { terminate(); }
    PMNIContextArena(const PMNIContextArena&) = delete;
    PMNIContextArena& operator=(const PMNIContextArena&) = delete;

    PResult initialize();
    void terminate();
    void* allocate(uint32_t size);
    void free(void* block, uint32_t size);

    uint32_t getChunkCount() const { return chunkCount; }
    // The free blocks, for tests: count and the size of the one at position i (0 past the end).
    uint32_t getFreeBlockCount() const;
    uint32_t getFreeBlockSize(uint32_t i) const;

private:
    struct FreeBlock {
        FreeBlock* next;
        FreeBlock* previous;
        size_t size;
    };

    FreeBlock* takeFirstFit(size_t size);
    void insert(FreeBlock* block, size_t size);
    bool addChunk();
    bool ownsBlock(const void* block, size_t size) const;

    FreeBlock head = {nullptr, nullptr, 0}; // sentinel of size 0
    void** chunks = nullptr;                // the heap blocks as allocated (127 spare bytes each)
    uint32_t chunkCount = 0;
    uint32_t chunkCapacity = 0;
};

PMNIContextArena& getContextArena();

} // namespace VRDX
