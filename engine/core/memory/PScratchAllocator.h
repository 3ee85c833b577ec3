#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PScratchAllocator

    The engine's per-frame memory. Blocks are rounded up to 16 bytes and
    bumped from a ring of pages (16384 bytes, or a request plus the page
    header when that is larger); every frame starts on a page of its own,
    and a page is taken again only when it was last used three or more
    frames earlier. A block taken in frame f therefore stays valid during
    frames f, f + 1 and f + 2. Nothing is freed block by block; the ring only
    grows until terminate. Main thread only.

    Usage: PScratchAllocator::get().allocate(bytes) anywhere in a frame; the
    frame loop calls newFrame once per frame.

===============================================================================
*/
class PScratchAllocator {
public:
    static PScratchAllocator& get();            // the one engine-wide allocator

    PScratchAllocator();
    PScratchAllocator(const PScratchAllocator&) = delete;
    PScratchAllocator& operator=(const PScratchAllocator&) = delete;

    void initialize(size_t pageSize);           // engine initialise: 16384
    void terminate();                           // frees every page

    void* allocate(size_t bytes);               // 16-byte aligned; null when out of memory
    PResult newFrame();                         // PE_OUT_OF_MEMORY when the frame's page cannot be made
    // Makes a page with room for bytes the current page; PE_OUT_OF_MEMORY without memory.
    PResult addPage(uint32_t frame, size_t bytes);

    uint32_t getFrameNumber() const { return frameNumber; }
    uint32_t getPageCount() const;              // pages in the ring
    size_t getCurrentPageSize() const;          // with its header; 0 before the first page

private:
    static const size_t PAGE_HEADER = 32;

    // The header at the start of each page; blocks follow it.
    struct Page {
        Page* previous;
        Page* next;
        uint8_t* end;
        uint32_t frameLastUsed;
    };

    size_t pageSize = 0;
    Page ring;                                  // sentinel: its end is null, so it is never used
    Page* current;
    uint8_t* cursor = nullptr;                  // next free byte of the current page
    uint32_t frameNumber = 0;
};

} // namespace VRDX
