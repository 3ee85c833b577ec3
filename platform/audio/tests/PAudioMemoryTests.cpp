#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/PAudioMemory.h"

namespace VRDX {
namespace {

class AudioMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(memory.init(block.data() + 3, block.size() - 3)); }

    std::vector<uint8_t> block = std::vector<uint8_t>(4096);
    PAudioMemory memory;
};

TEST_F(AudioMemoryTest, HandsOutAlignedPiecesInsideTheBlock) {
    EXPECT_EQ(memory.getSize() % 16, 0u);
    EXPECT_LE(memory.getSize(), 4093u);
    for (size_t size : {1u, 15u, 16u, 17u, 100u}) {
        uint8_t* piece = (uint8_t*)memory.alloc(size);
        ASSERT_NE(piece, nullptr) << size;
        EXPECT_EQ((uintptr_t)piece % 16, 0u);
        EXPECT_TRUE(memory.owns(piece) && memory.owns(piece + size - 1));
    }
    EXPECT_EQ(memory.alloc(memory.getSize()), nullptr);
    EXPECT_EQ(memory.alloc(SIZE_MAX), nullptr);
}

// Freed pieces merge with the free pieces around them, whatever the order they come back in, so the whole
// block is one piece again.
TEST_F(AudioMemoryTest, FreedPiecesMergeBackIntoOne) {
    const size_t whole = memory.getLargestFree();
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    for (const std::vector<int>& order : orders) {
        void* pieces[4];
        for (void*& piece : pieces) {
            piece = memory.alloc(500);
            ASSERT_NE(piece, nullptr);
        }
        EXPECT_EQ(memory.getUsed(), 4u * (512 + 16));
        for (int i : order) {
            memory.free(pieces[i]);
        }
        EXPECT_EQ(memory.getUsed(), 0u);
        EXPECT_EQ(memory.getLargestFree(), whole);
    }
}

// A hole left by a freed piece is reused first (first fit), and a larger request goes past it.
TEST_F(AudioMemoryTest, ReusesTheFirstHoleThatFits) {
    void* a = memory.alloc(64);
    void* b = memory.alloc(64);
    void* c = memory.alloc(64);
    memory.free(b);
    EXPECT_EQ(memory.alloc(48), b);
    void* large = memory.alloc(200);
    EXPECT_GT(large, c);
    memory.free(nullptr);
    memory.free(a);
    EXPECT_EQ(memory.alloc(64), a);
}

TEST(AudioMemory, RefusesBlocksTooSmallForOnePiece) {
    uint8_t tiny[40];
    PAudioMemory memory;
    EXPECT_FALSE(memory.init(nullptr, 1024));
    EXPECT_FALSE(memory.init(tiny + 1, 20));
    EXPECT_EQ(memory.alloc(1), nullptr);
}

} // namespace
} // namespace VRDX
