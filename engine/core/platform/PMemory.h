#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace VRDX {

/*
===============================================================================

    PMemory

    The engine heap. Blocks come from the runtime heap with room to align them;
    the raw pointer sits in the pointer-sized slot just before the block, and
    free hands it back. Blocks of allocate are 16-byte aligned; allocateAligned
    aligns to max(alignment, 8). Sizes that would overflow with the overhead
    answer null like an exhausted heap.

===============================================================================
*/
class PMemory {
public:
    static void* allocate(size_t bytes);
    static void* allocateAligned(size_t bytes, size_t alignment);
    // A block of allocate's alignment whose bytes read as zero. Large blocks come from the system already
    // zero, so nothing is written (nor a page touched) until the caller writes.
    static void* allocateZeroed(size_t bytes);
    static void free(void* block);              // null is ignored

    // Constructs a T in an engine-heap block; null when the heap is exhausted.
    template <typename T, typename... Args> static T* create(Args&&... args);
    // Destroys a T made by create and frees its block; null is ignored.
    template <typename T> static void destroy(T* object);
};

/*
===============================================================================

    PMemoryHolder

    Owns one engine-heap block and frees it when destroyed.

===============================================================================
*/
class PMemoryHolder {
public:
    explicit PMemoryHolder(void* block = nullptr) : block(block) {}
    ~PMemoryHolder() { PMemory::free(block); }
    PMemoryHolder(const PMemoryHolder&) = delete;
    PMemoryHolder& operator=(const PMemoryHolder&) = delete;

    void* get() const { return block; }
    void* release();                            // gives the block up without freeing it
    void reset(void* newBlock);                 // frees the held block, holds the new one

private:
    void* block;
};

template <typename T, typename... Args> T* PMemory::create(Args&&... args) {
    void* block = allocateAligned(sizeof(T), alignof(T) > 16 ? alignof(T) : 16);
    return block != nullptr ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}

template <typename T> void PMemory::destroy(T* object) {
    if (object != nullptr) {
        object->~T();
        free(object);
    }
}

// Asks the processor for the cache lines of [at, at + bytes), for reading ahead of their use: nothing is read
// or written, and a null start asks for nothing.
inline void prefetchLines(const void* at, size_t bytes) {
    for (size_t offset = 0; at != nullptr && offset < bytes; offset += 64) {
        __builtin_prefetch((const uint8_t*)at + offset);
    }
}

template <typename T> inline T umin(T a, T b) { return a < b ? a : b; }
template <typename T> inline T umax(T a, T b) { return a > b ? a : b; }

} // namespace VRDX
