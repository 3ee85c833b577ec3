#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "heaps/cFreeListHeap.h"

namespace {

struct Heap {
    explicit Heap(size_t size) : bytes(size) { heap.Init(bytes.data(), size, 128); }
    intptr_t OffsetOf(const void* block) const { return block == nullptr ? -1 : (const uint8_t*)block - bytes.data(); }
    std::vector<uint8_t> bytes;
    cFreeListHeap heap;
};

TEST(cFreeListHeapTest, TakesTailEndsFirstFitAndAnExactFitEmptiesTheHeap) {
    Heap h(1200);                               // 100 units
    void* small = h.heap.Alloc(1);
    EXPECT_EQ(h.OffsetOf(small), 98 * 12 + 12); // the last 2 units; the data follows the header
    EXPECT_EQ(h.heap.Used(), 1u);
    void* rest = h.heap.Alloc(1164);            // (1164 + 11) / 12 + 1 = 98 units, all that is left
    EXPECT_EQ(h.OffsetOf(rest), 12);
    EXPECT_EQ(h.heap.Used(), 1165u);
    EXPECT_EQ(h.heap.Alloc(1), nullptr);
    EXPECT_EQ(h.heap.Alloc(0), nullptr);

    h.heap.Free(small);                         // the heap had no free block: this one is it
    EXPECT_EQ(h.heap.Used(), 1164u);
    EXPECT_EQ(h.OffsetOf(h.heap.Alloc(12)), 98 * 12 + 12);
}

TEST(cFreeListHeapTest, FreedNeighboursMergeBackIntoOneBlock) {
    // Freed in every order, three blocks that fill the heap come back as the whole heap.
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        Heap h(1200);
        // 34 units from the end, 34 before them, and the 32 left at the base (an exact fit).
        void* blocks[3] = {h.heap.Alloc(388), h.heap.Alloc(388), h.heap.Alloc(372)};
        EXPECT_EQ(h.OffsetOf(blocks[2]), 12);
        for (void* block : blocks) {
            ASSERT_NE(block, nullptr);
        }
        for (int i : order) {
            h.heap.Free(blocks[i]);
        }
        EXPECT_EQ(h.heap.Used(), 0u);
        EXPECT_EQ(h.OffsetOf(h.heap.Alloc(1188)), 12);          // 100 units: the whole heap again
        EXPECT_EQ(h.heap.Alloc(0), nullptr);
    }
}

TEST(cFreeListHeapTest, RandomChurnKeepsBlocksApartAndTheirBytesIntact) {
    Heap h(64 * 1024);
    std::mt19937 random(7);
    struct Live {
        uint8_t* data;
        size_t size;
        uint8_t fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step) {
        if (live.empty() || random() % 3 != 0) {
            const size_t size = random() % 700;
            uint8_t* data = (uint8_t*)h.heap.Alloc(size);
            if (data == nullptr) {
                continue;
            }
            ASSERT_TRUE(h.heap.Owns(data));
            ASSERT_LE(data + size, h.bytes.data() + h.bytes.size());
            const uint8_t fill = (uint8_t)random();
            std::memset(data, fill, size);
            live.push_back({data, size, fill});
        } else {
            const size_t pick = random() % live.size();
            const Live block = live[pick];
            for (size_t i = 0; i < block.size; ++i) {
                ASSERT_EQ(block.data[i], block.fill) << "step " << step;
            }
            h.heap.Free(block.data);
            live[pick] = live.back();
            live.pop_back();
        }
        size_t used = 0;
        for (const Live& block : live) {
            used += block.size;
        }
        ASSERT_EQ(h.heap.Used(), used);
    }
    EXPECT_GT(h.heap.HighWater(), 0u);
    for (const Live& block : live) {
        h.heap.Free(block.data);
    }
    EXPECT_EQ(h.heap.Used(), 0u);
    EXPECT_NE(h.heap.Alloc(64 * 1024 - 12 - 11), nullptr);     // all of it merged back
}

TEST(cFreeListHeapTest, FreeIgnoresWhatItDidNotHandOut) {
    Heap h(1200);
    uint8_t* a = (uint8_t*)h.heap.Alloc(100);
    uint8_t* b = (uint8_t*)h.heap.Alloc(100);
    int outside = 0;
    h.heap.Free(nullptr);
    h.heap.Free(&outside);
    h.heap.Free(a + 1);                         // off the unit grid
    h.heap.Free(h.bytes.data());                // the base holds the first header, no block
    EXPECT_EQ(h.heap.Used(), 200u);
    h.heap.Free(a);
    h.heap.Free(a);                             // a second time: it lies in a free block now
    EXPECT_EQ(h.heap.Used(), 100u);
    h.heap.Free(b);
    EXPECT_EQ(h.heap.Used(), 0u);
    EXPECT_EQ(h.OffsetOf(h.heap.Alloc(1188)), 12);
}

TEST(cFreeListHeapTest, RefusesWhatCannotFit) {
    Heap h(1200);
    EXPECT_EQ(h.heap.AllocAligned(16, 16), nullptr);
    EXPECT_EQ(h.heap.Alloc(1189), nullptr);
    EXPECT_EQ(h.heap.Alloc(SIZE_MAX), nullptr);
    EXPECT_EQ(h.heap.Alloc((size_t)UINT32_MAX + 1), nullptr);
    EXPECT_EQ(h.heap.Used(), 0u);

    // Too small for one header: no block, and nothing is written.
    Heap tiny(11);
    EXPECT_EQ(tiny.heap.Alloc(0), nullptr);
    EXPECT_EQ(tiny.heap.Size(), 11u);
    tiny.heap.Reset();
    EXPECT_EQ(tiny.heap.Alloc(0), nullptr);
}

} // namespace
