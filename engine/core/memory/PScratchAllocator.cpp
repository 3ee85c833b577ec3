/*
 * Bumps a cursor through the current page and asks addPage for another when the page is full or
 * newFrame starts a frame. addPage tries only the page after the current one in the ring, and
 * links a new page in before it when it cannot be taken. initialize must run before the first
 * allocation to set the page size; it frees nothing, terminate does.
 */
#include "engine/core/memory/PScratchAllocator.h"

#include "engine/core/platform/PMemory.h"

namespace VRDX {

PScratchAllocator& PScratchAllocator::get() {
    static PScratchAllocator allocator;
    return allocator;
}

PScratchAllocator::PScratchAllocator() : ring{&ring, &ring, nullptr, 0}, current(&ring) {
    static_assert(sizeof(Page) <= PAGE_HEADER && PAGE_HEADER % 16 == 0);
}

void PScratchAllocator::initialize(size_t bytes) {
    pageSize = bytes;
    current = &ring;
    cursor = nullptr;
    frameNumber = 0;
}

void PScratchAllocator::terminate() {
    Page* page = ring.next;
    while (page != &ring) {
        Page* next = page->next;
        PMemory::free(page);
        page = next;
    }
    ring.previous = ring.next = &ring;
    current = &ring;
    cursor = nullptr;
}

void* PScratchAllocator::allocate(size_t bytes) {
    // Rounding up would wrap past zero for the 15 largest sizes.
    if (bytes > SIZE_MAX - 15) {
        return nullptr;
    }
    size_t rounded = (bytes + 15) & ~(size_t)15;
    // The sentinel has no cursor: even an empty block must come from a real page.
    if (cursor == nullptr || rounded > (size_t)(current->end - cursor)) {
        if (addPage(frameNumber, rounded) != PE_NO_ERROR) {
            return nullptr;
        }
    }
    uint8_t* block = cursor;
    cursor += rounded;
    return block;
}

PResult PScratchAllocator::newFrame() {
    frameNumber++;
    return addPage(frameNumber, 0);
}

PResult PScratchAllocator::addPage(uint32_t frame, size_t bytes) {
    if (bytes > SIZE_MAX - PAGE_HEADER) {
        return PE_OUT_OF_MEMORY;
    }
    // Steps over the sentinel when wrapping round; in an empty ring the candidate stays the
    // sentinel. In frame 5 a page last used in frame 3 is still held (5 - 3 = 2), one from frame 2
    // can be taken again.
    Page* candidate = current->next;
    if (candidate == &ring) {
        candidate = candidate->next;
    }
    // Frame numbers wrap; the difference stays right as long as pages are not idle for 2^32 frames.
    if (candidate == &ring || frame - candidate->frameLastUsed <= 2 ||
        (size_t)(candidate->end - (uint8_t*)candidate) < PAGE_HEADER + bytes) {
        // With a page size of 16384, blocks get 16352 bytes of it; a request of 20000 gets a page
        // of 20032.
        size_t size = umax(bytes + PAGE_HEADER, pageSize);
        Page* page = (Page*)PMemory::allocate(size);
        if (page == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        page->end = (uint8_t*)page + size;
        page->next = candidate;
        page->previous = candidate->previous;
        candidate->previous->next = page;
        candidate->previous = page;
        candidate = page;
    }
    candidate->frameLastUsed = frame;
    cursor = (uint8_t*)candidate + PAGE_HEADER;
    current = candidate;
    return PE_NO_ERROR;
}

uint32_t PScratchAllocator::getPageCount() const {
    uint32_t count = 0;
    for (const Page* page = ring.next; page != &ring; page = page->next) {
        count++;
    }
    return count;
}

size_t PScratchAllocator::getCurrentPageSize() const {
    return current == &ring ? 0 : (size_t)(current->end - (const uint8_t*)current);
}

} // namespace VRDX
