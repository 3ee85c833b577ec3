/*
 * Checks how a heap manager cuts one block into heaps described by a table of kind, name and size,
 * and then hands out memory by heap index. Each test that needs heaps runs Setup on its own local
 * manager first, since allocation, reset and report work on the heaps that call creates. Linear
 * heaps move a cursor up and give memory back only when rewound, while a free-list heap takes
 * single blocks back. Failing requests are expected to answer null or false, with printed text
 * captured where the message matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"

namespace {

uintptr_t Address(const void* pointer) {
    return (uintptr_t)pointer;
}

TEST(cHeapManagerTest, CarvesTheEightHeapsFromOneBlock) {
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(kGameHeaps, HEAP_COUNT));
    ASSERT_EQ(heaps.GetCount(), 8);

    size_t sizes = 0;
    for (const cHeapConfig& row : kGameHeaps) {
        sizes += row.size;
    }
    // The total is the pointer table, 128 bytes of room per heap and the row sizes: with 8-byte
    // pointers, 64 + 1024 on top of the sizes. The room lets a base round up to 128 and still keep
    // its full size.
    EXPECT_EQ(heaps.GetTotalSize(), 8 * sizeof(void*) + 8 * 128 + sizes);

    const uintptr_t blockStart = Address(heaps.GetBlock());
    const uintptr_t blockEnd = blockStart + heaps.GetTotalSize();
    uintptr_t previousEnd = blockStart + 8 * sizeof(void*);
    for (int i = 0; i < HEAP_COUNT; ++i) {
        SCOPED_TRACE(kGameHeaps[i].name);
        cHeap* heap = heaps.GetHeap(i);
        ASSERT_NE(heap, nullptr);
        EXPECT_EQ(((cHeap* const*)heaps.GetBlock())[i], heap);     // the pointers open the block
        EXPECT_STREQ(heaps.GetName(i), kGameHeaps[i].name);
        const uintptr_t base = Address(heap->GetBase());
        EXPECT_EQ(base % 128, 0u);
        // A base may not fall inside the heap before it; previousEnd starts just past the pointer
        // table, so the first heap may not cover that either.
        EXPECT_GE(base, previousEnd);
        EXPECT_EQ(heap->Size(), kGameHeaps[i].size);
        EXPECT_LE(base + heap->Size(), blockEnd);
        EXPECT_EQ(heap->GetDefaultAlign(), 4u);
        previousEnd = base + heap->Size();
    }
    EXPECT_EQ(heaps.GetHeap(8), nullptr);
    EXPECT_EQ(heaps.GetHeap(-1), nullptr);
    EXPECT_EQ(heaps.Alloc(16, 8, 4), nullptr);
}

TEST(cHeapManagerTest, AllocationsFollowEachHeapsRules) {
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(kGameHeaps, HEAP_COUNT));
    // Heaps of size 0 refuse every non-empty request; an empty one answers the aligned cursor.
    for (int empty : {HEAP_STATIC, HEAP_ENTITIES}) {
        EXPECT_EQ(heaps.Alloc(1, empty, 4), nullptr);
        EXPECT_EQ(heaps.Alloc(0, empty, 4), heaps.GetHeap(empty)->GetBase());
    }

    cHeap* world = heaps.GetHeap(HEAP_WORLD_DATA);
    const uint8_t* base = (const uint8_t*)world->GetBase();
    EXPECT_EQ(heaps.Alloc(3, HEAP_WORLD_DATA, 4), base);
    EXPECT_EQ(heaps.Alloc(0, HEAP_WORLD_DATA, 16), base + 16);  // only the padding
    EXPECT_EQ(world->Used(), 16u);
    EXPECT_EQ(world->GetDefaultAlign(), 16u);                   // stays after the call
    EXPECT_EQ(world->Alloc(1), base + 16);
    // The block before ended at 17, which rounds up to 32; this one then leaves the cursor at 33.
    EXPECT_EQ(world->Alloc(1), base + 32);
    EXPECT_EQ(heaps.Alloc(1, HEAP_WORLD_DATA, 3), nullptr);     // not a power of two
    // From 33 the cursor rounds up to 40, and with 64-bit sizes 40 + SIZE_MAX - 8 wraps round to
    // 31, so a plain sum would seem to fit.
    EXPECT_EQ(heaps.Alloc(SIZE_MAX - 8, HEAP_WORLD_DATA, 8), nullptr);
    EXPECT_EQ(heaps.Alloc(world->Size(), HEAP_WORLD_DATA, 4), nullptr);
    EXPECT_EQ(world->Used(), 33u);

    heaps.PrepareAll();
    EXPECT_EQ(world->Used(), 33u);
    const uint32_t generation = world->GetGeneration();
    heaps.ResetAll();
    for (int i = 0; i < HEAP_COUNT; ++i) {
        EXPECT_EQ(heaps.GetHeap(i)->Used(), 0u);
    }
    EXPECT_EQ(world->GetGeneration(), generation + 1);
    EXPECT_EQ(heaps.Alloc(8, HEAP_WORLD_DATA, 8), base);        // the base again
    // Only 8 bytes are in use now; the high-water mark keeps the peak from before the rewind.
    EXPECT_EQ(world->HighWater(), 33u);
}

TEST(cHeapManagerTest, TheLargestLevelFitsWorldData) {
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(kGameHeaps, HEAP_COUNT));
    using Budget = cWorldDataBudget;
    EXPECT_GE(Budget::CELL_LIST_BYTES, 128 * 16 + 4u);
    // Twice, as one level after another: the world resets the heap before each level's script.
    for (int level = 0; level < 2; ++level) {
        cHeap* world = heaps.GetHeap(HEAP_WORLD_DATA);
        world->Reset();
        // A braced list is evaluated from left to right, so the blocks are carved in this order,
        // and each block's padding depends on where the one before it ended.
        void* blocks[] = {
            heaps.Alloc(Budget::SCRIPT_BYTES, HEAP_WORLD_DATA, Budget::SCRIPT_ALIGNMENT),
            heaps.Alloc(Budget::GRID_BYTES, HEAP_WORLD_DATA, Budget::GRID_ALIGNMENT),
            heaps.Alloc(Budget::MAX_CELLS * Budget::CELL_LIST_BYTES, HEAP_WORLD_DATA, Budget::CELL_LIST_ALIGNMENT),
            heaps.Alloc(Budget::MAX_CELLS * Budget::CELL_CENTRE_BYTES, HEAP_WORLD_DATA, Budget::CELL_CENTRE_ALIGNMENT),
        };
        for (void* block : blocks) {
            EXPECT_NE(block, nullptr);
        }
        EXPECT_LE(world->Used(), world->Size());
    }
}

TEST(cHeapManagerTest, AFreeListRowGivesAFreeListHeap) {
    const cHeapConfig table[] = {
        {HEAP_KIND_LINEAR, "First", 256},
        {HEAP_KIND_FREE_LIST, "Pieces", 1200},
    };
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(table, 2));
    cHeap* pieces = heaps.GetHeap(1);
    const uint8_t* base = (const uint8_t*)pieces->GetBase();
    void* small = heaps.Alloc(1, 1, 16);        // the alignment does not apply to this kind
    // 98 * 12 + 12 is 1188, so the block starts 12 bytes below the end of the 1200: this kind
    // serves from the top here, and 1188 is no multiple of 16.
    EXPECT_EQ((const uint8_t*)small, base + 98 * 12 + 12);
    heaps.Free(1, small);
    EXPECT_EQ(pieces->Used(), 0u);
    heaps.ResetAll();                           // does nothing to a free-list heap
    EXPECT_EQ(pieces->GetGeneration(), 0u);
}

void* NoBlock(size_t) {
    return nullptr;
}

TEST(cHeapManagerTest, SetupFailsVisiblyAndLeavesNoHeaps) {
    const cHeapConfig unknownKind[] = {{7, "Odd", 128}};
    const struct {
        const char* name;
        const cHeapConfig* table;
        int count;
        cHeapManager::BlockSource source;
        const char* message;
    } cases[] = {
        {"no block", kGameHeaps, HEAP_COUNT, NoBlock, "could not be had"},
        {"unknown kind", unknownKind, 1, nullptr, "unknown kind 7"},
        {"no rows", kGameHeaps, 0, nullptr, "cannot be set up"},
        {"no table", nullptr, 8, nullptr, "cannot be set up"},
        {"too many rows", kGameHeaps, cHeapManager::MAX_HEAPS + 1, nullptr, "cannot be set up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VRDX::Testing::PrintCapture capture;
        cHeapManager heaps;
        // A good Setup comes first so that the failing one has heaps to drop; the checks below
        // would otherwise pass on a manager that was never set up.
        ASSERT_TRUE(heaps.Setup(kGameHeaps, HEAP_COUNT));
        EXPECT_FALSE(heaps.Setup(c.table, c.count, c.source));
        EXPECT_NE(capture.output.find(c.message), std::string::npos) << capture.output;
        EXPECT_FALSE(heaps.IsSetUp());
        EXPECT_EQ(heaps.GetHeap(0), nullptr);
        EXPECT_EQ(heaps.Alloc(1, HEAP_GRAPHICS, 4), nullptr);
        heaps.ResetAll();
        heaps.PrepareAll();
    }
}

TEST(cHeapManagerTest, ReportShowsNameSizeUsedAndHighWater) {
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(kGameHeaps, HEAP_COUNT));
    heaps.Alloc(5000, HEAP_STRINGS, 4);
    heaps.ResetAll();
    // After the rewind 100 bytes are in use while the peak stays 5000, so the two columns differ.
    heaps.Alloc(100, HEAP_STRINGS, 4);
    VRDX::Testing::PrintCapture capture;
    heaps.Report();
    EXPECT_NE(capture.output.find("Strings          102400        100       5000\n"), std::string::npos)
        << capture.output;
    EXPECT_NE(capture.output.find("Audio          20971520          0          0\n"), std::string::npos);
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 9);
}

TEST(cHeapManagerTest, AStampedHolderIsToldWhenItAllocatesAfterARewind) {
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(kGameHeaps, HEAP_COUNT));
    cHeap* characters = heaps.GetHeap(HEAP_CHARACTERS);
    cHeapStamp stamp;
    VRDX::Testing::PrintCapture capture;
    void* first = stamp.AllocAligned(characters, 1000, 128, "cModelPool");
    EXPECT_NE(stamp.AllocAligned(characters, 1000, 128, "cModelPool"), nullptr);
    EXPECT_TRUE(stamp.IsCurrent());
    EXPECT_EQ(capture.output, "");

    heaps.ResetAll();
    EXPECT_FALSE(stamp.IsCurrent());
    // The stale stamp does not block the request: it is served from the rewound cursor, so it gets
    // the first address again, and the stamp then counts as current.
    EXPECT_EQ(stamp.AllocAligned(characters, 1000, 128, "cModelPool"), first);     // over the old block
#ifndef NDEBUG
    EXPECT_NE(capture.output.find("cModelPool allocates from a heap that was rewound"), std::string::npos);
#endif
    EXPECT_TRUE(stamp.IsCurrent());
    EXPECT_EQ(stamp.AllocAligned(nullptr, 1, 4, "cModelPool"), nullptr);
}

// The other tests here use local managers, so the global one is still without heaps, and Free and
// ResetAll on it must do nothing.
TEST(cHeapManagerTest, TheGlobalManagerStartsWithoutHeaps) {
    EXPECT_FALSE(gHeapManager.IsSetUp());
    EXPECT_EQ(gHeapManager.Alloc(16, HEAP_WORLD_DATA, 16), nullptr);
    gHeapManager.Free(HEAP_WORLD_DATA, nullptr);
    gHeapManager.ResetAll();
}

} // namespace
