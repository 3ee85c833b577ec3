#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

/*
===============================================================================

    PStringPool

    The engine's allocator for small texts (object ids, names, link texts).
    Blocks come first-fit from 10240-byte chunks kept in address order; each
    handed-out block is preceded by one size byte counting 4-byte units, so a
    pooled block holds at most 1020 bytes. Larger requests go to the engine
    heap with a size byte of 0. One spin lock guards every operation, so any
    thread may use the pool. While the pool is disabled (before initialize,
    after terminate) allocate answers null and free does nothing.

    Usage: PStringPool::get().copyText(text), or allocate(bytes) and fill
    the block; later free().

===============================================================================
*/
class PStringPool {
public:
    static PStringPool& get();                  // the one engine-wide pool

    // Engine initialise: 10240. Rounded down to 4-byte units, and at least 1032 so that a fresh chunk
    // serves every pooled request.
    void initialize(uint32_t chunkSize);
    void terminate();                           // frees every chunk, disables the pool

    void* allocate(size_t bytes);               // null when no memory
    char* copyText(const char* text);           // with its terminator; null for null or without memory
    void free(void* block);                     // null is ignored
    void freeArray(void* const* blocks, uint32_t count);   // null entries are skipped
    void trim();                                // frees every chunk that is entirely free

    bool isEnabled() const { return enabled; }

    // For the pool's own tests.
    uint32_t getChunkCount() const;
    uint32_t getFreeBlockCount() const;
    bool isConsistent() const;                  // chunks and free blocks ordered, in range, merged

private:
    struct Chunk;

    Chunk* addChunk();
    void* take(Chunk* chunk, uint32_t previous, uint32_t offset, uint32_t need);
    void release(uint8_t* block);

    uint32_t chunkSize = 0;
    bool enabled = false;
    Chunk* firstChunk = nullptr;                // chunks in ascending address order
    mutable PSpinLock lock;
};

} // namespace VRDX
