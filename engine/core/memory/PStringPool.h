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
    thread may use the pool. While the pool is disabled free does nothing.

    Usage: PStringPool::get().allocate(strlen(text) + 1), copy, later free().

===============================================================================
*/
class PStringPool {
public:
    static PStringPool& get();                  // the one engine-wide pool

    void initialize(uint32_t chunkSize);        // engine initialise: 10240
    void terminate();                           // frees every chunk, disables the pool

    void* allocate(size_t bytes);               // null when no memory
    void free(void* block);
    void freeArray(void* const* blocks, uint32_t count);   // null entries are skipped
    void trim();                                // frees every chunk that is entirely free

    bool isEnabled() const { return enabled; }

    uint32_t getChunkCount() const;             // for the pool's own tests

private:
    // Layout of chunks and free blocks: chosen by the implementation (see PStringPool.cpp).
    uint32_t chunkSize = 0;
    bool enabled = false;
    PSpinLock lock;
};

} // namespace VRDX
