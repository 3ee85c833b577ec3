/*
 * Carves one memory block into the heaps a table describes and routes requests to them by index.
 * Setup must succeed first; until then the count is zero, so lookups give null and the loops over
 * the heaps do nothing. The block starts with the array of heap pointers, and the heaps' regions
 * follow in table order. A separate stamp remembers which heap a holder last used and at what
 * generation.
 */
#include "heaps/cHeapManager.h"

#include <cstdlib>
#include <new>

#include "engine/core/base/PPrint.h"
#include "heaps/cFreeListHeap.h"
#include "heaps/cLinearHeap.h"

// Constant initialisation makes this usable from other objects' static constructors.
constinit cHeapManager gHeapManager;

void cHeapManager::BlockRelease::operator()(void* block) const {
    // A BlockSource must therefore return memory that std::free accepts.
    std::free(block);
}

cHeapManager::~cHeapManager() {
    Release();
}

void cHeapManager::Release() {
    for (std::unique_ptr<cHeap>& heap : mOwned) {
        heap.reset();
    }
    mpBlock.reset();
    mpTable = nullptr;
    mpHeaps = nullptr;
    mpLast = nullptr;
    mTotalSize = 0;
    mCount = 0;
}

// Two heaps of 1000 and 500 bytes with 8-byte pointers need 16 + 1500 + 2 * HEAP_ALIGNMENT bytes.
size_t cHeapManager::TotalSizeOf(const cHeapConfig* table, int count) {
    size_t total = (size_t)count * sizeof(cHeap*);
    for (int i = 0; i < count; ++i) {
        total += HEAP_ALIGNMENT + table[i].size;
    }
    return total;
}

bool cHeapManager::Setup(const cHeapConfig* table, int count, BlockSource source) {
    // The old heaps go before the table is checked, so a failed Setup leaves the manager empty.
    Release();
    if (table == nullptr || count < 1 || count > MAX_HEAPS) {
        VRDX::printf("cHeapManager::Setup: a table of %d heaps cannot be set up (1 to %d)\n", count, MAX_HEAPS);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (table[i].kind != HEAP_KIND_LINEAR && table[i].kind != HEAP_KIND_FREE_LIST) {
            VRDX::printf("cHeapManager::Setup: heap %d (\"%s\") has the unknown kind %u\n", i,
                         table[i].name != nullptr ? table[i].name : "", table[i].kind);
            return false;
        }
    }

    const size_t total = TotalSizeOf(table, count);
    void* block = source != nullptr ? source(total) : std::malloc(total);
    if (block == nullptr) {
        VRDX::printf("cHeapManager::Setup: the %zu bytes of the game's heaps could not be had\n", total);
        return false;
    }
    mpBlock.reset((uint8_t*)block);
    mpHeaps = (cHeap**)block;

    uint8_t* cursor = (uint8_t*)block + (size_t)count * sizeof(cHeap*);
    for (int i = 0; i < count; ++i) {
        if (table[i].kind == HEAP_KIND_FREE_LIST) {
            mOwned[i].reset(new (std::nothrow) cFreeListHeap);
        } else {
            mOwned[i].reset(new (std::nothrow) cLinearHeap);
        }
        if (!mOwned[i]) {
            VRDX::printf("cHeapManager::Setup: no memory for the object of heap %d (\"%s\")\n", i,
                         table[i].name != nullptr ? table[i].name : "");
            Release();
            return false;
        }
        mpHeaps[i] = mOwned[i].get();
        mpHeaps[i]->Init(cursor, table[i].size, HEAP_ALIGNMENT);
        cursor += table[i].size;
    }
    // The table is kept by pointer, not copied: it must outlive the heaps, since GetName reads it.
    mpTable = table;
    mTotalSize = total;
    mCount = count;
    return true;
}

cHeap* cHeapManager::GetHeap(int heap) const {
    return heap >= 0 && heap < mCount ? mpHeaps[heap] : nullptr;
}

const char* cHeapManager::GetName(int heap) const {
    return heap >= 0 && heap < mCount && mpTable[heap].name != nullptr ? mpTable[heap].name : "";
}

void* cHeapManager::Alloc(size_t size, int heap, uint32_t alignment) {
    cHeap* target = GetHeap(heap);
    if (target == nullptr) {
        return nullptr;
    }
    mpLast = target;
    // The alignment stays on the heap as its default after this call; a free-list heap's Alloc
    // ignores it.
    target->SetDefaultAlign(alignment);
    return target->Alloc(size);
}

// The index must be that of the heap which gave the block; an index out of range is ignored.
void cHeapManager::Free(int heap, void* block) {
    cHeap* target = GetHeap(heap);
    if (target == nullptr) {
        return;
    }
    mpLast = target;
    target->Free(block);
}

void cHeapManager::PrepareAll() {
    for (int i = 0; i < mCount; ++i) {
        mpHeaps[i]->Prepare();
    }
}

// Free-list heaps keep their blocks, because their Reset does nothing.
void cHeapManager::ResetAll() {
    for (int i = 0; i < mCount; ++i) {
        mpHeaps[i]->Reset();
    }
}

void cHeapManager::Report() const {
    VRDX::printf("%-12s %10s %10s %10s\n", "heap", "size", "used", "high water");
    for (int i = 0; i < mCount; ++i) {
        const cHeap* heap = mpHeaps[i];
        VRDX::printf("%-12s %10zu %10zu %10zu\n", GetName(i), heap->Size(), heap->Used(), heap->HighWater());
    }
}

void* cHeapStamp::AllocAligned(cHeap* heap, size_t size, uint32_t alignment, const char* holder) {
    if (heap == nullptr) {
        return nullptr;
    }
#ifndef NDEBUG
    // Only a repeat request to the same heap is checked, and the allocation still goes ahead after
    // the message.
    if (mpHeap == heap && !IsCurrent()) {
        VRDX::printf("%s allocates from a heap that was rewound under its earlier blocks\n",
                     holder != nullptr ? holder : "a pool");
    }
#endif
    // The stamp is renewed before allocating, so it changes even when the result is null.
    mpHeap = heap;
    mGeneration = heap->GetGeneration();
    return heap->AllocAligned(size, alignment);
}
