#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PFreelist

    Fixed-size elements for small objects that come and go often (jobs, link
    requests, parameter values). Elements are carved from chunks of growCount
    elements taken from the engine heap when the list runs empty; a free
    element's first pointer-sized bytes link it to the next free one. Memory
    goes back to the heap only through trim (chunks with no element in use)
    or the destructor (every chunk, in use or not). Not locked: one thread at
    a time; PLockedFreelist is the variant for shared use.

    Usage: PFreelist list(sizeof(Job), 64, "Jobs"); p = list.allocate(); ...
    list.free(p);

===============================================================================
*/
class PFreelist {
public:
    // Elements are at least pointer-sized, whatever elementSize asks for.
    PFreelist(uint32_t elementSize, uint32_t growCount, const char* name);
    ~PFreelist();
    PFreelist(const PFreelist&) = delete;
    PFreelist& operator=(const PFreelist&) = delete;

    void* allocate();                           // grows by the grow count when empty; null when it cannot
    void free(void* element);                   // the element must come from this list
    bool grow(uint32_t count);                  // adds a chunk of count elements; false when it cannot
    void trim();                                // frees every chunk none of whose elements is in use
    uint32_t getInUseCount() const { return inUse; } // elements allocated and not freed

    uint32_t getElementSize() const { return elementSize; }
    uint32_t getGrowCount() const { return growCount; }
    const char* getName() const { return name; }
    uint32_t getChunkCount() const { return chunkCount; }
    uint32_t getCapacity() const;               // elements in all chunks, in use or free

private:
    struct Chunk {
        void* block;
        uint32_t elementCount;
    };

    // The free elements in the order allocate takes them: the freeHead chain, then the part of the newest
    // chunk not handed out yet [carveNext, carveEnd), then the carveTail chain. A chunk that comes while
    // nothing is left to carve is carved as allocate takes its elements, instead of writing every one of
    // them ahead of its use; trim links the carved part in to see the whole order.
    void linkUncarved();
    void* freeHead = nullptr;
    uint8_t* carveNext = nullptr;
    uint8_t* carveEnd = nullptr;
    void* carveTail = nullptr;                  // null whenever nothing is left to carve
    uint32_t elementSize;
    uint32_t growCount;
    const char* name;
    uint32_t chunkCount = 0;
    uint32_t chunkCapacity = 0;
    uint32_t inUse = 0;                         // elements handed out and not given back
    Chunk* chunks = nullptr;                    // one entry per chunk
};

} // namespace VRDX
