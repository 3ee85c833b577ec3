/*
 * Blocks are taken from a PPageAllocator, and their addresses, the page count and validate() show
 * how it places them. Single blocks are never given back: reset makes the existing pages available
 * again and freeAll releases them. Expected values follow from rounding requests up to the
 * alignment and from page sizes that are powers of two, with 4096 as the smallest in most tests.
 * The last test mixes random sizes and resets and checks the contents as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/memory/PPageAllocator.h"

using namespace VRDX;

// A request of 10 bytes takes 16. This works on the engine-wide instance and expects it to be
// empty at the start, so freeAll at the end also matters to whatever uses it next.
TEST(PPageAllocator, SmallBlocksFollowEachOtherAtTheAlignment) {
    PPageAllocator& pages = PPageAllocator::getGlobal();
    uint8_t* a = (uint8_t*)pages.allocate(10);
    uint8_t* b = (uint8_t*)pages.allocate(10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b - a, 16);
    EXPECT_EQ((uintptr_t)a % 16, 0u);
    EXPECT_EQ(pages.getPageCount(), 1u);
    EXPECT_TRUE(pages.validate());
    pages.freeAll();
    EXPECT_EQ(pages.getPageCount(), 0u);
}

// 5000 bytes round up to 5008, which does not fit 4096, so the page becomes 8192 bytes. The second
// request takes exactly what is left, and even a single byte more needs a new page.
TEST(PPageAllocator, LargeRequestsMakeALargerPowerOfTwoPage) {
    PPageAllocator pages(4096, 16);
    uint8_t* large = (uint8_t*)pages.allocate(5000);
    ASSERT_NE(large, nullptr);
    std::memset(large, 1, 5000);
    // 8192 - 5008 = 3184 bytes are left on the same page.
    uint8_t* rest = (uint8_t*)pages.allocate(3184);
    EXPECT_EQ(rest, large + 5008);
    std::memset(rest, 2, 3184);
    EXPECT_EQ(pages.getPageCount(), 1u);
    EXPECT_NE(pages.allocate(1), nullptr);      // the page is full now
    EXPECT_EQ(pages.getPageCount(), 2u);
    EXPECT_TRUE(pages.validate());
}

// allocate(0) used to compute the class of -1, outside the 32 buckets, and ask for a 2^32-byte page.
TEST(PPageAllocator, EmptyRequestsTakeAnOrdinaryPage) {
    PPageAllocator pages(4096, 16);
    uint8_t* empty = (uint8_t*)pages.allocate(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(pages.getPageCount(), 1u);
    EXPECT_TRUE(pages.validate());
    // The page is 4096 bytes and still wholly free.
    uint8_t* whole = (uint8_t*)pages.allocate(4096);
    EXPECT_EQ(whole, empty);
    std::memset(whole, 3, 4096);
    // An empty request takes no room but still returns an address inside a page, so with the only
    // page full it has to make one.
    EXPECT_NE(pages.allocate(0), nullptr);      // no page has room left: a new one
    EXPECT_EQ(pages.getPageCount(), 2u);
    EXPECT_TRUE(pages.validate());
}

// A request of 4096 fills a page, giving three pages. After reset the same three addresses must
// come back in the same order, and only the fourth request adds a page.
TEST(PPageAllocator, ResetReusesPagesInListOrderBeforeMakingNewOnes) {
    PPageAllocator pages(4096, 16);
    void* first[3];
    for (void*& block : first) {
        block = pages.allocate(4096);
    }
    EXPECT_EQ(pages.getPageCount(), 3u);
    pages.reset();
    EXPECT_TRUE(pages.validate());
    for (void* block : first) {
        EXPECT_EQ(pages.allocate(4096), block);
    }
    EXPECT_EQ(pages.getPageCount(), 3u);
    void* fresh = pages.allocate(4096);
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(pages.getPageCount(), 4u);
}

// A second 4000 does not fit the 96 bytes left in the first page, so the three requests take three
// pages, the last of 8192. After reset the 8000 bytes must skip two pages that are too small. The
// 192 bytes then left there cannot serve 4000, so the small requests return to their old pages.
TEST(PPageAllocator, ResetFindsALaterSparePageBigEnough) {
    PPageAllocator pages(4096, 16);
    void* small1 = pages.allocate(4000);
    void* small2 = pages.allocate(4000);
    void* large = pages.allocate(8000);
    EXPECT_EQ(pages.getPageCount(), 3u);
    pages.reset();
    EXPECT_EQ(pages.allocate(8000), large);     // moved ahead of the smaller spare pages
    EXPECT_EQ(pages.allocate(4000), small1);
    EXPECT_EQ(pages.allocate(4000), small2);
    EXPECT_EQ(pages.getPageCount(), 3u);
    EXPECT_TRUE(pages.validate());
}

// One byte above 2^31 would need a page of 2^32 bytes, and SIZE_MAX would also wrap when rounded
// up to the alignment. Both answer null and leave no page behind.
TEST(PPageAllocator, RequestsBeyondTheLargestClassFail) {
    PPageAllocator pages(4096, 16);
    EXPECT_EQ(pages.allocate(((size_t)1 << 31) + 1), nullptr);
    EXPECT_EQ(pages.allocate(SIZE_MAX), nullptr);
    EXPECT_EQ(pages.getPageCount(), 0u);
}

// Random sizes and resets: blocks are aligned, never overlap between resets, and the buckets stay valid.
TEST(PPageAllocator, RandomUseKeepsTheBucketsValid) {
    for (size_t alignment : {16u, 64u}) {
        PPageAllocator pages(4096, alignment);
        std::mt19937 random(3);
        struct Block {
            uint8_t* data;
            size_t bytes;
            uint8_t fill;
        };
        std::vector<Block> live;
        for (int step = 0; step < 5000; step++) {
            // Happens about every 400 steps. The contents are compared before the reset, because
            // afterwards the same memory may be handed out again.
            if (random() % 400 == 0) {
                for (const Block& block : live) {
                    for (size_t i = 0; i < block.bytes; i++) {
                        ASSERT_EQ(block.data[i], block.fill);
                    }
                }
                live.clear();
                pages.reset();
            }
            uint32_t roll = random() % 100;
            // About 5 percent are empty, 85 percent below 300 bytes, and the rest up to 19999,
            // which goes well past a 4096-byte page and brings in larger page sizes.
            size_t bytes = roll < 5 ? 0 : roll < 90 ? random() % 300 : random() % 20000;
            uint8_t* data = (uint8_t*)pages.allocate(bytes);
            ASSERT_NE(data, nullptr);
            ASSERT_EQ((uintptr_t)data % alignment, 0u);
            uint8_t fill = (uint8_t)random();
            std::memset(data, fill, bytes);
            live.push_back({data, bytes, fill});
            // Validating after each allocation makes the reported step the one that broke the
            // buckets.
            ASSERT_TRUE(pages.validate()) << "step " << step;
        }
        // Covers the blocks taken since the last reset, which the check inside the loop has not
        // reached.
        for (const Block& block : live) {
            for (size_t i = 0; i < block.bytes; i++) {
                ASSERT_EQ(block.data[i], block.fill);
            }
        }
    }
}
