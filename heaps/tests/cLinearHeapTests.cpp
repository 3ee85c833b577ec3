#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "heaps/cLinearHeap.h"

namespace {

// A region with room for the base to round up to 128, as the heap table gives each heap.
struct Region {
    explicit Region(size_t size) : bytes(size + 128) {}
    std::vector<uint8_t> bytes;
};

uintptr_t offsetOf(const cLinearHeap& heap, const void* block) {
    return (uintptr_t)block - (uintptr_t)heap.GetBase();
}

TEST(cLinearHeapTest, InitAlignsTheBaseAndSetsTheDefaultAlignment) {
    Region region(1024);
    cLinearHeap heap;
    EXPECT_FALSE(heap.IsInitialised());
    EXPECT_EQ(heap.Alloc(0), nullptr);          // nothing to hand out before Init
    heap.Init(region.bytes.data() + 1, 1024, 128);
    EXPECT_TRUE(heap.IsInitialised());
    EXPECT_EQ((uintptr_t)heap.GetBase() % 128, 0u);
    EXPECT_GE((uintptr_t)heap.GetBase(), (uintptr_t)region.bytes.data() + 1);
    EXPECT_EQ(heap.Size(), 1024u);
    EXPECT_EQ(heap.Used(), 0u);
    EXPECT_EQ(heap.GetDefaultAlign(), 4u);
}

// Each step allocates from the same heap of 256 bytes; the expected offset is from the base, -1 for null.
TEST(cLinearHeapTest, AllocationsFollowTheCursor) {
    const struct {
        size_t size;
        uint32_t alignment;                     // 0: Alloc at the default alignment
        intptr_t offset;
        size_t used;
    } steps[] = {
        {0, 0, 0, 0},                           // Alloc(0) answers the aligned cursor
        {3, 0, 0, 3},
        {0, 0, 4, 4},                           // only the padding
        {5, 16, 16, 21},
        {1, 1, 21, 22},
        {8, 64, 64, 72},
        {200, 0, -1, 72},                       // 72 + 200 > 256: refused, cursor kept
        {184, 0, 72, 256},                      // fills the heap exactly
        {0, 0, 256, 256},                       // an empty block at the end still fits
        {1, 0, -1, 256},
        {1, 3, -1, 256},                        // not a power of two
        {1, 0x80000000u, -1, 256},
        {SIZE_MAX, 1, -1, 256},                 // no wrap-around
    };
    Region region(256);
    cLinearHeap heap;
    heap.Init(region.bytes.data(), 256, 128);
    for (const auto& step : steps) {
        void* block = step.alignment == 0 ? heap.Alloc(step.size) : heap.AllocAligned(step.size, step.alignment);
        SCOPED_TRACE(testing::Message() << "size " << step.size << ", alignment " << step.alignment);
        if (step.offset < 0) {
            EXPECT_EQ(block, nullptr);
        } else {
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(offsetOf(heap, block), (uintptr_t)step.offset);
        }
        EXPECT_EQ(heap.Used(), step.used);
    }
}

TEST(cLinearHeapTest, ZeroSizedHeapRefusesEveryNonEmptyRequest) {
    Region region(0);
    cLinearHeap heap;
    heap.Init(region.bytes.data(), 0, 128);
    EXPECT_EQ(heap.Alloc(1), nullptr);
    EXPECT_EQ(heap.AllocAligned(4, 4), nullptr);
    EXPECT_EQ(heap.Alloc(0), heap.GetBase());
    EXPECT_EQ(heap.Used(), 0u);
}

TEST(cLinearHeapTest, DefaultAlignmentStaysUntilChanged) {
    Region region(512);
    cLinearHeap heap;
    heap.Init(region.bytes.data(), 512, 128);
    heap.SetDefaultAlign(16);
    ASSERT_NE(heap.Alloc(1), nullptr);
    EXPECT_EQ(offsetOf(heap, heap.Alloc(1)), 16u);
    EXPECT_EQ(offsetOf(heap, heap.Alloc(1)), 32u);
    EXPECT_EQ(heap.GetDefaultAlign(), 16u);
}

TEST(cLinearHeapTest, ResetHandsOutTheBaseAgainAndFreeDoesNothing) {
    Region region(128);
    cLinearHeap heap;
    heap.Init(region.bytes.data(), 128, 128);
    void* first = heap.Alloc(100);
    ASSERT_NE(first, nullptr);
    heap.Free(first);
    EXPECT_EQ(heap.Used(), 100u);
    EXPECT_EQ(heap.Alloc(100), nullptr);
    heap.Prepare();
    heap.Reset();
    EXPECT_EQ(heap.Used(), 0u);
    EXPECT_EQ(heap.Alloc(100), first);
}

TEST(cLinearHeapTest, OwnsItsRegionOnly) {
    Region region(64);
    cLinearHeap heap;
    heap.Init(region.bytes.data(), 64, 128);
    const uint8_t* base = (const uint8_t*)heap.GetBase();
    EXPECT_TRUE(heap.Owns(base));
    EXPECT_TRUE(heap.Owns(base + 63));
    EXPECT_FALSE(heap.Owns(base + 64));
    EXPECT_FALSE(heap.Owns(base - 1));
    EXPECT_FALSE(heap.Owns(nullptr));
}

} // namespace
