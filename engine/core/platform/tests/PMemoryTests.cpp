/*
 * Checks the engine's heap functions for alignment, refusal of oversized requests, construction
 * and destruction of objects, and ownership by a holder. Blocks are written over their full
 * requested size, so a block that is too short can show up under a memory checker.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/core/platform/PMemory.h"

using namespace VRDX;

TEST(PMemory, BlocksAreAlignedAndUsable) {
    for (size_t bytes : {0u, 1u, 15u, 16u, 17u, 4096u}) {
        void* block = PMemory::allocate(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ((uintptr_t)block % 16, 0u) << bytes;
        std::memset(block, 0xab, bytes);
        PMemory::free(block);
    }
    PMemory::free(nullptr);
}

// Requests below 8 are raised to 8, while 12 and 100, which are not powers of two, must be met as
// asked. Sizes from 24 to 31 bytes vary the block's length under each alignment.
TEST(PMemory, AllocateAlignedUsesAtLeastEight) {
    static const struct {
        size_t asked;
        size_t expected;
    } cases[] = {{0, 8}, {4, 8}, {8, 8}, {12, 12}, {16, 16}, {64, 64}, {100, 100}, {128, 128}, {4096, 4096}};
    for (const auto& c : cases) {
        for (int i = 0; i < 8; i++) {
            void* block = PMemory::allocateAligned(24 + i, c.asked);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ((uintptr_t)block % c.expected, 0u) << c.asked;
            std::memset(block, 0, 24 + i);
            PMemory::free(block);
        }
    }
}

// These sizes leave so little room below SIZE_MAX that adding padding could wrap round to a small
// number; the answer must be null.
TEST(PMemory, OverflowingSizesFailCleanly) {
    EXPECT_EQ(PMemory::allocate(SIZE_MAX), nullptr);
    EXPECT_EQ(PMemory::allocate(SIZE_MAX - 8), nullptr);
    EXPECT_EQ(PMemory::allocateAligned(SIZE_MAX - 100, 128), nullptr);
}

TEST(PMemory, CreateAndDestroyRunConstructorAndDestructor) {
    struct Counted {
        explicit Counted(int* counter) : counter(counter) { ++*counter; }
        ~Counted() { --*counter; }
        int* counter;
    };
    int live = 0;
    Counted* object = PMemory::create<Counted>(&live);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(live, 1);
    PMemory::destroy(object);
    EXPECT_EQ(live, 0);
}

TEST(PMemory, HolderFreesItsBlock) {
    PMemoryHolder holder(PMemory::allocate(32));
    EXPECT_NE(holder.get(), nullptr);
    holder.reset(PMemory::allocate(64));
    // release leaves the holder empty, so the 64-byte block is now the test's to free.
    void* kept = holder.release();
    EXPECT_EQ(holder.get(), nullptr);
    PMemory::free(kept);
}

TEST(PMemory, UnsignedMinMax) {
    EXPECT_EQ(umin(3u, 7u), 3u);
    EXPECT_EQ(umax(3u, 7u), 7u);
}
