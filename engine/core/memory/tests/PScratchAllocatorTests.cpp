/*
 * Memory that lasts for a few frames is taken from a PScratchAllocator: allocate moves a cursor
 * through a page, newFrame starts the next frame, and a block must stay untouched through the two
 * frames after its own. The tests fix the step of 16 bytes, the 32 bytes a page needs besides its
 * blocks, and the reuse of pages after three frames. Most use an instance of their own with
 * 16384-byte pages, set up and terminated by the fixture; the last one uses the shared instance.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "engine/core/memory/PScratchAllocator.h"

using namespace VRDX;

namespace {

class PScratchAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.initialize(16384); }
    void TearDown() override { scratch.terminate(); }

    PScratchAllocator scratch;
};

} // namespace

// A request of 0 returns the cursor without moving it, so calling it after each block measures how
// far that block advanced: 17 bytes take 32, 100 take 112. All cases together take 192 bytes and
// stay on one page.
TEST_F(PScratchAllocatorTest, BlocksAdvanceInSixteenByteSteps) {
    static const struct {
        size_t bytes;
        ptrdiff_t advance;
    } cases[] = {{1, 16}, {16, 16}, {0, 0}, {17, 32}, {0, 0}, {100, 112}, {15, 16}};
    uint8_t* cursor = (uint8_t*)scratch.allocate(0);
    ASSERT_NE(cursor, nullptr);                 // even before the first frame, from a real page
    for (const auto& c : cases) {
        uint8_t* block = (uint8_t*)scratch.allocate(c.bytes);
        EXPECT_EQ(block, cursor) << c.bytes;
        EXPECT_EQ((uintptr_t)block % 16, 0u);
        uint8_t* after = (uint8_t*)scratch.allocate(0);
        EXPECT_EQ(after - block, c.advance) << c.bytes;
        cursor = after;
    }
    EXPECT_EQ(scratch.getPageCount(), 1u);
}

// 16384 - 32 bytes plus the 32 of the page's own fill a page exactly. The 20000 bytes, already a
// multiple of 16, get a page of 20032, and the next small request returns to the normal size
// instead of keeping the large one.
TEST_F(PScratchAllocatorTest, LargeRequestsGetAPageOfTheirOwnSize) {
    ASSERT_NE(scratch.allocate(16384 - 32), nullptr);   // exactly fills a normal page
    EXPECT_EQ(scratch.getCurrentPageSize(), 16384u);
    uint8_t* large = (uint8_t*)scratch.allocate(20000);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(scratch.getCurrentPageSize(), 20000u + 32);
    std::memset(large, 0xcd, 20000);
    EXPECT_EQ(scratch.getPageCount(), 2u);
    ASSERT_NE(scratch.allocate(1), nullptr);    // the large page is full
    EXPECT_EQ(scratch.getCurrentPageSize(), 16384u);
    EXPECT_EQ(scratch.getPageCount(), 3u);
}

// Rounding to 16 and the page header come on top of the request: sizes near the top must not wrap into a
// small block.
TEST_F(PScratchAllocatorTest, OverflowingSizesFailCleanly) {
    uint8_t* cursor = (uint8_t*)scratch.allocate(0);
    // With 64-bit sizes, SIZE_MAX wraps when rounded up to 16. SIZE_MAX - 15 is already a multiple
    // of 16 and wraps when 32 is added, and SIZE_MAX - 40 rounds to 2^64 - 32, which then wraps to
    // 0. SIZE_MAX - 48 just fits the arithmetic, at 2^64 - 16 in total, and must fail for want of
    // memory.
    for (size_t bytes : {SIZE_MAX, SIZE_MAX - 15, SIZE_MAX - 40, SIZE_MAX - 48}) {
        EXPECT_EQ(scratch.allocate(bytes), nullptr) << bytes;
        EXPECT_EQ(scratch.addPage(scratch.getFrameNumber(), bytes), PE_OUT_OF_MEMORY) << bytes;
    }
    EXPECT_EQ(scratch.getPageCount(), 1u);
    // The failed requests moved neither the cursor nor the current page.
    EXPECT_EQ(scratch.allocate(16), cursor);
}

// The page of frame 1 serves again in frame 4, that of frame 2 in frame 5, and so on. The page
// count thus goes 1, 2, 3 and stays there, while a block differs from those of the two frames
// before it.
TEST_F(PScratchAllocatorTest, OneBlockPerFrameSettlesAtThreePages) {
    std::vector<void*> blocks;
    for (uint32_t frame = 1; frame <= 30; frame++) {
        ASSERT_EQ(scratch.newFrame(), PE_NO_ERROR);
        EXPECT_EQ(scratch.getFrameNumber(), frame);
        blocks.push_back(scratch.allocate(64));
        EXPECT_EQ(scratch.getPageCount(), frame < 3 ? frame : 3u);
        size_t f = blocks.size() - 1;
        if (f >= 1) {
            EXPECT_NE(blocks[f], blocks[f - 1]);
        }
        if (f >= 2) {
            EXPECT_NE(blocks[f], blocks[f - 2]);
        }
        if (f >= 3) {
            EXPECT_EQ(blocks[f], blocks[f - 3]) << "frame " << frame;
        }
    }
}

// Random frames of random blocks, some larger than a page: every block keeps its pattern through the two
// frames after its own, so no block is handed out again too early.
TEST_F(PScratchAllocatorTest, BlocksStayValidForTwoMoreFrames) {
    struct Block {
        uint8_t* data;
        size_t bytes;
        uint8_t fill;
    };
    std::mt19937 random(7);
    std::deque<std::vector<Block>> frames;      // the current frame and the two before it
    for (int frame = 1; frame <= 300; frame++) {
        ASSERT_EQ(scratch.newFrame(), PE_NO_ERROR);
        frames.emplace_back();
        // Drops the blocks from three frames back, whose memory the new frame may already reuse.
        // The two frames before the current one stay under test.
        if (frames.size() > 3) {
            frames.pop_front();
        }
        int count = random() % 12;
        for (int i = 0; i < count; i++) {
            // About one block in ten has 16000 to 45999 bytes, mostly too much for a normal page;
            // the others stay below 3000. A size of 0 is possible too and leaves nothing to
            // compare.
            size_t bytes = random() % 10 == 0 ? 16000 + random() % 30000 : random() % 3000;
            uint8_t* data = (uint8_t*)scratch.allocate(bytes);
            ASSERT_NE(data, nullptr);
            ASSERT_EQ((uintptr_t)data % 16, 0u);
            uint8_t fill = (uint8_t)random();
            std::memset(data, fill, bytes);
            frames.back().push_back({data, bytes, fill});
        }
        // Runs after the current frame's blocks are written, so a page reused too early shows as a
        // broken pattern in an older block.
        for (const auto& blocks : frames) {
            for (const Block& block : blocks) {
                for (size_t i = 0; i < block.bytes; i++) {
                    ASSERT_EQ(block.data[i], block.fill) << "frame " << frame;
                }
            }
        }
    }
}

// After initialize no page exists until the first request, hence the current page size of 0.
// Terminate brings the page count to 0, and the second initialize must restart the frame number
// and use the new page size of 4096 instead of 16384. The closing terminate leaves the shared
// instance without pages.
TEST(PScratchAllocatorGlobal, InitializeStartsAfreshAndTerminateFreesThePages) {
    PScratchAllocator& scratch = PScratchAllocator::get();
    scratch.initialize(16384);
    EXPECT_EQ(scratch.getCurrentPageSize(), 0u);
    for (int i = 0; i < 5; i++) {
        (void)scratch.newFrame();
        // Two blocks of 10000 bytes do not fit one 16384-byte page, and a frame's page is not
        // reused within the next two frames, so at least three pages exist after five frames.
        scratch.allocate(10000);
    }
    EXPECT_EQ(scratch.getFrameNumber(), 5u);
    EXPECT_GE(scratch.getPageCount(), 3u);
    scratch.terminate();
    EXPECT_EQ(scratch.getPageCount(), 0u);
    scratch.initialize(4096);
    EXPECT_EQ(scratch.getFrameNumber(), 0u);
    ASSERT_NE(scratch.allocate(8), nullptr);
    EXPECT_EQ(scratch.getCurrentPageSize(), 4096u);
    scratch.terminate();
}
