#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "heaps/cHeap.h"

// The kinds of heap a configuration row can ask for.
enum eHeapKind : uint32_t {
    HEAP_KIND_LINEAR = 0,
    HEAP_KIND_FREE_LIST = 1,
};

// One row of a heap configuration table: its kind, its name (for reports only) and its size in bytes.
struct cHeapConfig {
    uint32_t kind;
    const char* name;
    uint32_t size;
};

/*
===============================================================================

    cHeapManager

    The game's named heaps, carved from one block. Setup takes a table of
    rows (kind, name, size) and obtains one block of
        rows x sizeof(void*) + for every row (128 + size)
    bytes: the heap-object pointers first, then one region per row, each
    heap's base rounded up to 128 inside its row's slack. Sizes that are
    multiples of 128 keep consecutive heaps apart.

    Heaps live until the manager goes. The level cycle rewinds them all at
    once (ResetAll); everything else goes to one heap by index.

        gHeapManager.Setup(kGameHeaps, HEAP_COUNT);
        void* script = gHeapManager.Alloc(409600, HEAP_WORLD_DATA, 8);
        ...
        gHeapManager.ResetAll();                // the world unloads
        gHeapManager.Report();                  // name, size, used, high water of each

    Alloc sets the heap's default alignment to the one given (it stays
    set) and answers the heap's Alloc; a heap that cannot fit the request,
    or an index that names no heap, answers null. Setup answers false, with
    one message, when the table is unusable or the block or a heap object
    cannot be had; the manager then has no heaps.

    Main thread only.

===============================================================================
*/
class cHeapManager {
public:
    static const int MAX_HEAPS = 16;
    static const uint32_t HEAP_ALIGNMENT = 128;

    // Where Setup obtains its block: the C runtime's allocator unless a test hands in another.
    using BlockSource = void* (*)(size_t);

    constexpr cHeapManager() = default;
    ~cHeapManager();
    cHeapManager(const cHeapManager&) = delete;
    cHeapManager& operator=(const cHeapManager&) = delete;

    bool Setup(const cHeapConfig* table, int count, BlockSource source = nullptr);
    void* Alloc(size_t size, int heap, uint32_t alignment);
    void Free(int heap, void* block);
    void PrepareAll();
    void ResetAll();

    // Prints one line per heap: name, size, bytes used and high water.
    void Report() const;

    cHeap* GetHeap(int heap) const;             // null for an index that names no heap
    const char* GetName(int heap) const;
    int GetCount() const { return mCount; }
    size_t GetTotalSize() const { return mTotalSize; }
    const void* GetBlock() const { return mpBlock.get(); }
    bool IsSetUp() const { return mCount > 0; }

    static size_t TotalSizeOf(const cHeapConfig* table, int count);

private:
    struct BlockRelease {
        void operator()(void* block) const;
    };
    void Release();

    const cHeapConfig* mpTable = nullptr;
    cHeap** mpHeaps = nullptr;                  // the start of the block
    cHeap* mpLast = nullptr;                    // the heap of the last Alloc or Free
    size_t mTotalSize = 0;
    int mCount = 0;
    std::unique_ptr<uint8_t, BlockRelease> mpBlock;
    std::unique_ptr<cHeap> mOwned[MAX_HEAPS];
};

// The game's one heap manager; cGame::Init sets it up from kGameHeaps.
extern cHeapManager gHeapManager;

/*
===============================================================================

    cHeapStamp

    A holder's note of the heap generation its memory came from. Pools that
    are made once and then kept (model pools and effect pools in
    "Characters") keep their blocks across ResetAll, which rewinds the heap
    under them; that holds only while nothing allocates from the heap again.
    A holder takes its blocks through its stamp, and in debug builds the
    stamp reports an allocation made after the heap was rewound since the
    holder's last one: the new block overlaps memory still in use.

        void* items = mStamp.AllocAligned(characters, bytes, 128, "cModelPool");

===============================================================================
*/
class cHeapStamp {
public:
    void* AllocAligned(cHeap* heap, size_t size, uint32_t alignment, const char* holder);
    // True until the heap the stamp last took from is rewound.
    bool IsCurrent() const { return mpHeap == nullptr || mpHeap->GetGeneration() == mGeneration; }

private:
    cHeap* mpHeap = nullptr;
    uint32_t mGeneration = 0;
};
