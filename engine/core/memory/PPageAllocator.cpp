/*
 * Looks for room in three steps: the buckets of pages in use, then a spare page left by reset,
 * then a new page. The page list is split by insertion: pages before it are in use, and the link
 * it points at starts the spare ones. Only pages in use sit in buckets, and a page changes bucket
 * when its free space drops to a lower class.
 */
#include "engine/core/memory/PPageAllocator.h"

#include "engine/core/platform/PMemory.h"

namespace VRDX {

static const size_t MAX_BLOCK = (size_t)1 << 31;

// ceil(log2(n)) without a loop: the bits of n - 1 smeared to the right, counted. 0 and 1 are class 0.
static uint32_t sizeClass(size_t n) {
    if (n <= 1) {
        return 0;
    }
    // For 100: 99 is 1100011 in binary, smears to 127, and its 7 set bits give class 7, which
    // covers 65 to 128.
    uint64_t bits = n - 1;
    bits |= bits >> 1;
    bits |= bits >> 2;
    bits |= bits >> 4;
    bits |= bits >> 8;
    bits |= bits >> 16;
    bits |= bits >> 32;
    return (uint32_t)__builtin_popcountll(bits);
}

PPageAllocator& PPageAllocator::getGlobal() {
    static PPageAllocator allocator(4096, 16);
    return allocator;
}

// Pages are at least 8 bytes so that the record after the usable bytes is pointer-aligned.
PPageAllocator::PPageAllocator(size_t pageSize, size_t alignment)
    : alignment(alignment), pageClass(umax(sizeClass(pageSize), 3u)) {}

PPageAllocator::~PPageAllocator() {
    freeAll();
}

void* PPageAllocator::allocate(size_t bytes) {
    if (bytes > MAX_BLOCK) {
        return nullptr;
    }
    uint32_t wanted = sizeClass(bytes);
    Page* page = nullptr;
    // Only the wanted bucket can hold pages that are too small: 100 bytes start at class 7, where
    // a page may have 80 left. From class 8 on the first page fits, having at least 129.
    for (uint32_t bucket = wanted; bucket < BUCKET_COUNT && page == nullptr; bucket++) {
        for (Page* candidate = buckets[bucket]; candidate != nullptr; candidate = candidate->nextInBucket) {
            if (candidate->size - candidate->used >= bytes) {
                page = candidate;
                break;
            }
        }
    }
    if (page == nullptr) {
        page = takeSparePage(bytes);
        if (page == nullptr) {
            page = addPage(umax(wanted, pageClass));
            if (page == nullptr) {
                return nullptr;
            }
        }
        insertion = &page->nextInList;
        uint32_t bucket = sizeClass(page->size);
        page->nextInBucket = buckets[bucket];
        buckets[bucket] = page;
    }

    // Worked out before used changes, because removeFromBucket walks this bucket until it meets
    // the page and has no other end.
    uint32_t oldBucket = sizeClass(page->size - page->used);
    uint8_t* block = page->base + page->used;
    // The fit test above can use the unrounded bytes: page size and used are multiples of
    // alignment, so the free space is too. With alignment 16, 100 bytes take 112 and leave 3984 of
    // 4096, still class 12.
    page->used += (bytes + alignment - 1) & ~(alignment - 1);
    size_t left = page->size - page->used;
    if (left == 0) {
        removeFromBucket(page, oldBucket);
    } else if (sizeClass(left) != oldBucket) {
        removeFromBucket(page, oldBucket);
        page->nextInBucket = buckets[sizeClass(left)];
        buckets[sizeClass(left)] = page;
    }
    return block;
}

// The spare page at the insertion point, or the first later spare page big enough, moved there.
PPageAllocator::Page* PPageAllocator::takeSparePage(size_t bytes) {
    Page* spare = *insertion;
    if (spare == nullptr) {
        return nullptr;
    }
    if (spare->size < bytes) {
        Page** link = &spare->nextInList;
        while (*link != nullptr && (*link)->size < bytes) {
            link = &(*link)->nextInList;
        }
        if (*link == nullptr) {
            return nullptr;
        }
        spare = *link;
        *link = spare->nextInList;
        spare->nextInList = *insertion;
        *insertion = spare;
    }
    // reset leaves the old fill count in place; it is cleared here, when the page comes back into
    // use.
    spare->used = 0;
    return spare;
}

PPageAllocator::Page* PPageAllocator::addPage(uint32_t sizeBits) {
    size_t size = (size_t)1 << sizeBits;
    uint8_t* base = (uint8_t*)PMemory::allocateAligned(size + sizeof(Page), alignment);
    if (base == nullptr) {
        return nullptr;
    }
    Page* page = (Page*)(base + size);
    page->base = base;
    page->used = 0;
    page->size = size;
    page->nextInBucket = nullptr;
    // Goes in front of the spare pages, which were all too small for this request.
    page->nextInList = *insertion;
    *insertion = page;
    return page;
}

void PPageAllocator::removeFromBucket(Page* page, uint32_t bucket) {
    Page** link = &buckets[bucket];
    while (*link != page) {
        link = &(*link)->nextInBucket;
    }
    *link = page->nextInBucket;
}

void PPageAllocator::reset() {
    for (Page*& bucket : buckets) {
        bucket = nullptr;
    }
    insertion = &pageList;
}

void PPageAllocator::freeAll() {
    while (pageList != nullptr) {
        Page* page = pageList;
        // Read before the free: the record lies inside the block being released.
        pageList = page->nextInList;
        PMemory::free(page->base);
    }
    reset();
}

bool PPageAllocator::validate() const {
    for (uint32_t bucket = 0; bucket < BUCKET_COUNT; bucket++) {
        for (const Page* page = buckets[bucket]; page != nullptr; page = page->nextInBucket) {
            size_t left = page->size - page->used;
            if (left == 0 || sizeClass(left) != bucket) {
                return false;
            }
        }
    }
    return true;
}

uint32_t PPageAllocator::getPageCount() const {
    uint32_t count = 0;
    for (const Page* page = pageList; page != nullptr; page = page->nextInList) {
        count++;
    }
    return count;
}

} // namespace VRDX
