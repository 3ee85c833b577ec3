#pragma once

#include <cstddef>
#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PPageAllocator

    Hands out aligned blocks of any size from large pages and never frees
    them one by one. A page's size is a power of two (at least the page size
    given at construction); pages with free space sit in 32 buckets by
    ceil(log2(free bytes)) so a request looks only at buckets that can hold
    it. reset makes every page spare again without releasing memory, and the
    next allocations reuse the spare pages in list order before making new
    ones. Not locked.

    Usage: the scene traversals take their working memory from getGlobal()
    and reset it when they start over.

===============================================================================
*/
class PPageAllocator {
public:
    static PPageAllocator& getGlobal();        // page size 4096, alignment 16

    // alignment: a power of two no larger than the page size.
    PPageAllocator(size_t pageSize, size_t alignment);
    ~PPageAllocator();                          // releases every page
    PPageAllocator(const PPageAllocator&) = delete;
    PPageAllocator& operator=(const PPageAllocator&) = delete;

    void* allocate(size_t bytes);               // null when out of memory or above 2^31 bytes
    void reset();                               // every page becomes spare; nothing is released
    void freeAll();                             // releases every page
    bool validate() const;                      // every bucketed page has free bytes of its bucket's class

    uint32_t getPageCount() const;              // pages in use and spare

private:
    static const uint32_t BUCKET_COUNT = 32;

    // Sits right after the usable bytes of its page.
    struct Page {
        uint8_t* base;
        Page* nextInList;
        Page* nextInBucket;
        size_t used;
        size_t size;
    };

    Page* takeSparePage(size_t bytes);
    Page* addPage(uint32_t sizeBits);
    void removeFromBucket(Page* page, uint32_t bucket);

    size_t alignment;
    uint32_t pageClass;
    Page* buckets[BUCKET_COUNT] = {};
    Page* pageList = nullptr;
    Page** insertion = &pageList;               // pages before it are in use since the last reset
};

} // namespace VRDX
