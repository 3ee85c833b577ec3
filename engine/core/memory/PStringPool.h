#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/platform/PArray.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

/*
===============================================================================

    PStringPool

    The engine's allocator for small texts (object ids, names, link texts).
    Blocks come first-fit from 10240-byte chunks kept in address order; each
    handed-out block is preceded by one size byte counting 4-byte units, so a
    pooled block holds at most 1020 bytes. Larger requests go to the engine
    heap with a size byte of 0. The first chunk that can serve a request is
    found through a max-tree over each chunk's largest free block, and the
    chunk of a freed block by a binary search of the chunk addresses, so
    neither walks the chunks. One spin lock guards every operation, so any
    thread may use the pool. While the pool is disabled (before initialize,
    after terminate) allocate answers null and free does nothing.

    Usage: PStringPool::get().copyText(text), or allocate(bytes) and fill
    the block; later free().

    A TextRun copies many short texts on one thread with the lock taken
    once per pooled block instead of once per text: it takes a whole
    1020-byte block and carves the texts from it, each a block of its own
    with its size byte, which free() takes back as any other; the part
    not carved goes back when the run ends. A run is used by one thread
    at a time; other threads use the pool meanwhile as usual.

        PStringPool::TextRun run(PStringPool::get());
        char* id = run.copyText(text);         // later PStringPool::get().free(id)

===============================================================================
*/
class PStringPool {
public:
    class TextRun;

    static PStringPool& get();                  // the one engine-wide pool

    // Engine initialise: 10240. Rounded down to 4-byte units, and at least 1032 so that a fresh chunk
    // serves every pooled request.
    void initialize(uint32_t chunkSize);
    void terminate();                           // frees every chunk, disables the pool

    void* allocate(size_t bytes);               // null when no memory
    char* copyText(const char* text);           // with its terminator; null for null or without memory
    void free(void* block);                     // null is ignored
    // Null entries are skipped. The blocks are sorted in place, lowest address first, so that each free walks
    // on from where the last one ended.
    void freeArray(void** blocks, uint32_t count);
    void trim();                                // frees every chunk that is entirely free

    bool isEnabled() const { return enabled; }

    // For the pool's own tests.
    uint32_t getChunkCount() const;
    uint32_t getFreeBlockCount() const;
    // Chunks and free blocks ordered, in range, merged; each chunk's largest free block and the search
    // tree over them up to date.
    bool isConsistent() const;

private:
    struct Chunk;

    uint32_t addChunk();                        // its index, or NO_CHUNK without memory
    void* takeFrom(uint32_t index, uint32_t need); // null when no free block of the chunk fits
    // largestBefore: the largest of the chunk's free blocks before the one at offset.
    void* take(uint32_t index, uint32_t previous, uint32_t offset, uint32_t need, uint32_t largestBefore);
    void release(uint8_t* block, uint32_t index);  // index: findChunk's answer for the block
    uint32_t findChunk(const uint8_t* block) const; // the chunk whose data holds it, or NO_CHUNK
    bool holds(uint32_t index, const uint8_t* block) const; // whether chunk index's data holds the block
    uint32_t firstChunkWith(uint32_t need) const;   // lowest chunk with a free block of need, or NO_CHUNK
    void setLargest(uint32_t index, uint32_t largest);
    bool rebuildSearchTree();                   // false without memory
    void freeAllChunks();
    void dropHint() { hintChunk = NO_CHUNK; }

    static const uint32_t NO_CHUNK = 0xffffffff;

    uint32_t chunkSize = 0;
    bool enabled = false;
    PArray<Chunk*> chunks;                      // ascending address order
    // A max-tree over the chunks' largest free blocks, each capped at the size that serves any pooled
    // request: node n has children 2n and 2n + 1, chunk i is the leaf leafBase + i; leaves past the last
    // chunk hold 0.
    PArray<uint32_t> searchTree;
    uint32_t leafBase = 0;
    // No free block of the chunks before hintChunk fits a request of hintNeed bytes, nor so any larger
    // request: the first fit for those is hintChunk's when it has room, without a search. Made by each
    // allocation, dropped when the chunks change or a chunk before hintChunk gains room.
    uint32_t hintChunk = NO_CHUNK;
    uint32_t hintNeed = 0;
    mutable PSpinLock lock;
};

class PStringPool::TextRun {
public:
    explicit TextRun(PStringPool& pool) : pool(pool) {}
    ~TextRun() { finish(); }
    TextRun(const TextRun&) = delete;
    TextRun& operator=(const TextRun&) = delete;

    char* copyText(const char* text);           // as PStringPool::copyText
    void finish();                              // gives the part not carved back; the run may go on after

private:
    PStringPool& pool;
    uint8_t* next = nullptr;                    // the size byte of the next text's block
    uint8_t* end = nullptr;                     // the end of the block taken
};

} // namespace VRDX
