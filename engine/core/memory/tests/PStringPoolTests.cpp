#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/memory/PStringPool.h"

using namespace VRDX;

namespace {

uint8_t sizeByte(const void* block) {
    return ((const uint8_t*)block)[-1];
}

class PStringPoolTest : public ::testing::Test {
protected:
    void SetUp() override { pool.initialize(10240); }
    void TearDown() override { pool.terminate(); }

    PStringPool pool;
};

} // namespace

TEST(PStringPoolGlobal, BlockSizesFollowTheRequest) {
    static const struct {
        size_t bytes;
        uint8_t units;                          // the size byte: 4-byte units, 0 for an engine-heap block
    } cases[] = {{0, 3}, {1, 3}, {11, 3}, {12, 4}, {15, 4}, {16, 5}, {1015, 254}, {1018, 255}, {1019, 255},
                 {1020, 0}, {5000, 0}};
    PStringPool& pool = PStringPool::get();
    pool.initialize(10240);
    std::vector<void*> blocks;
    for (const auto& c : cases) {
        void* block = pool.allocate(c.bytes);
        ASSERT_NE(block, nullptr) << c.bytes;
        EXPECT_EQ(sizeByte(block), c.units) << c.bytes;
        std::memset(block, 0x5a, c.bytes);
        blocks.push_back(block);
    }
    EXPECT_EQ(pool.getChunkCount(), 1u);
    EXPECT_TRUE(pool.isConsistent());
    for (void* block : blocks) {
        pool.free(block);
    }
    EXPECT_EQ(pool.getFreeBlockCount(), 1u);
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 0u);
    pool.terminate();
}

TEST_F(PStringPoolTest, FreedNeighboursMerge) {
    void* top = pool.allocate(20);
    void* upper = pool.allocate(40);
    void* lower = pool.allocate(8);
    void* bottom = pool.allocate(100);
    ASSERT_TRUE(bottom < lower && lower < upper && upper < top);
    EXPECT_EQ(pool.getFreeBlockCount(), 1u);

    pool.free(top);
    EXPECT_EQ(pool.getFreeBlockCount(), 2u);
    pool.free(lower);                           // between two blocks in use
    EXPECT_EQ(pool.getFreeBlockCount(), 3u);
    pool.free(upper);                           // joins the free blocks on both sides
    EXPECT_EQ(pool.getFreeBlockCount(), 2u);
    EXPECT_TRUE(pool.isConsistent());
    pool.free(bottom);                          // the whole chunk is one free block again
    EXPECT_EQ(pool.getFreeBlockCount(), 1u);
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 0u);
}

TEST_F(PStringPoolTest, FirstFitTakesTheLowestFreeBlock) {
    std::vector<void*> blocks;
    do {
        blocks.push_back(pool.allocate(11));
    } while (pool.getFreeBlockCount() != 0);
    ASSERT_GT(blocks.size(), 10u);
    void* lowHole = blocks[blocks.size() - 3];  // blocks come from the top of the chunk downwards
    void* highHole = blocks[2];
    pool.free(highHole);
    pool.free(lowHole);
    EXPECT_EQ(pool.getFreeBlockCount(), 2u);
    EXPECT_EQ(pool.allocate(11), lowHole);
    EXPECT_EQ(pool.allocate(5), highHole);
    EXPECT_EQ(pool.getChunkCount(), 1u);
    void* next = pool.allocate(11);
    EXPECT_EQ(pool.getChunkCount(), 2u);
    pool.free(next);
    pool.free(lowHole);
    pool.free(highHole);
    for (void* block : blocks) {
        if (block != lowHole && block != highHole) {
            pool.free(block);
        }
    }
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 0u);
}

// Across many chunks the lowest hole that fits wins: a larger request passes over smaller holes in lower
// chunks, and a hole that grows by a neighbour's release is found again.
TEST_F(PStringPoolTest, FirstFitSpansChunksInAddressOrder) {
    std::vector<uint8_t*> blocks;
    while (pool.getChunkCount() < 6) {
        blocks.push_back((uint8_t*)pool.allocate(27)); // 28-byte blocks
    }
    blocks.pop_back();                          // the one block of the sixth chunk stays in use
    std::sort(blocks.begin(), blocks.end());
    ASSERT_TRUE(pool.isConsistent());
    // Every other block of the first five chunks becomes a 28-byte hole; high up, the block between two
    // holes goes too, which leaves one 84-byte hole.
    std::vector<uint8_t*> holes;
    for (size_t i = 0; i + 1 < blocks.size(); i += 2) {
        pool.free(blocks[i]);
        holes.push_back(blocks[i]);
    }
    const size_t wide = holes.size() * 3 / 4;
    ASSERT_EQ(holes[wide] + 56, holes[wide + 1]);
    pool.free(blocks[2 * wide + 1]);
    ASSERT_TRUE(pool.isConsistent());

    EXPECT_EQ(pool.allocate(27), holes[0]);
    EXPECT_EQ(pool.allocate(50), holes[wide] + 84 - 52); // 52 bytes: only the merged hole fits; its tail
    EXPECT_EQ(pool.allocate(20), holes[1]);
    EXPECT_TRUE(pool.isConsistent());
    pool.terminate();
    pool.initialize(10240);
}

TEST_F(PStringPoolTest, TrimReleasesOnlyEntirelyFreeChunks) {
    std::vector<void*> big;
    while (pool.getChunkCount() < 2) {
        big.push_back(pool.allocate(1000));
    }
    void* last = big.back();                    // the only block of the second chunk
    void* small = pool.allocate(10);            // fits the rest of the first chunk
    EXPECT_EQ(pool.getChunkCount(), 2u);
    for (void* block : big) {
        if (block != last) {
            pool.free(block);
        }
    }
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 2u);        // each chunk still holds a block
    pool.free(last);
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 1u);
    std::memcpy(small, "survives!", 10);
    EXPECT_STREQ((char*)small, "survives!");
    pool.free(small);
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 0u);
}

// A free block a little larger than the request used to be handed out whole even past 1020 bytes, where
// its size no longer fits the size byte; freeing it then corrupted the pool.
TEST(PStringPoolLimits, WholeBlocksNeverOutgrowTheSizeByte) {
    PStringPool pool;
    pool.initialize(1032);                      // one free block of 1032 = 1020 + 12
    uint8_t* large = (uint8_t*)pool.allocate(1019);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(sizeByte(large), 255);
    std::memset(large, 0x77, 1019);
    void* rest = pool.allocate(7);              // the 12 bytes split off stay usable
    EXPECT_EQ(pool.getChunkCount(), 1u);
    pool.free(large);
    pool.free(rest);
    EXPECT_TRUE(pool.isConsistent());
    EXPECT_EQ(pool.getFreeBlockCount(), 1u);
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 0u);

    // 1036 bytes: after a 12-byte block, 1024 are left, which neither fits the size byte whole nor splits
    // into 1020 and a whole free block; the request goes to a new chunk.
    pool.initialize(1036);
    void* small = pool.allocate(11);
    uint8_t* other = (uint8_t*)pool.allocate(1019);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(sizeByte(other), 255);
    EXPECT_EQ(pool.getChunkCount(), 2u);
    std::memset(other, 0x66, 1019);
    pool.free(other);
    pool.free(small);
    EXPECT_TRUE(pool.isConsistent());
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 0u);
    pool.terminate();
}

TEST(PStringPoolLimits, SmallChunkSizesStillServeEveryPooledRequest) {
    PStringPool pool;
    pool.initialize(64);
    void* block = pool.allocate(1019);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(sizeByte(block), 255);
    pool.free(block);
    pool.terminate();
}

// The size byte and the heap overhead come on top of the request: sizes near the top must not wrap.
TEST_F(PStringPoolTest, OverflowingSizesFailCleanly) {
    for (size_t bytes : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - 20}) {
        EXPECT_EQ(pool.allocate(bytes), nullptr) << bytes;
    }
    EXPECT_EQ(pool.getChunkCount(), 0u);
}

TEST_F(PStringPoolTest, FreeArraySkipsNullsAndFreesBothKinds) {
    void* blocks[] = {pool.allocate(30), nullptr, pool.allocate(4000), pool.allocate(1), nullptr};
    EXPECT_EQ(sizeByte(blocks[2]), 0);
    pool.freeArray(blocks, 5);
    EXPECT_EQ(pool.getFreeBlockCount(), 1u);
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 0u);
    pool.free(nullptr);
}

// One call frees blocks of several chunks, whose address order the array does not follow: each goes back to
// its own chunk, the next chunk's first block included.
TEST_F(PStringPoolTest, FreeArrayReturnsBlocksOfManyChunksToTheirOwn) {
    std::vector<void*> blocks;
    while (pool.getChunkCount() < 4) {
        void* block = pool.allocate(200);
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
    }
    std::vector<void*> shuffled;
    for (size_t step : {3u, 1u, 2u, 0u}) { // every fourth block from each start, in a mixed order
        for (size_t i = step; i < blocks.size(); i += 4) {
            shuffled.push_back(blocks[i]);
        }
    }
    pool.freeArray(shuffled.data(), (uint32_t)shuffled.size());
    EXPECT_TRUE(pool.isConsistent());
    EXPECT_EQ(pool.getFreeBlockCount(), pool.getChunkCount()) << "each chunk one free block again";
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 0u);
}

// A copy is a block of its own with the terminator, pooled or from the heap by its length.
TEST_F(PStringPoolTest, CopyTextCopiesWithTheTerminator) {
    const std::string longText(3000, 'x');
    for (const char* text : {"", "abc", longText.c_str()}) {
        char* copy = pool.copyText(text);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, text);
        EXPECT_STREQ(copy, text);
        EXPECT_EQ(sizeByte(copy) == 0, std::strlen(text) + 1 >= 1020) << std::strlen(text);
        pool.free(copy);
    }
    EXPECT_EQ(pool.copyText(nullptr), nullptr);
    EXPECT_TRUE(pool.isConsistent());
}

TEST(PStringPoolLifecycle, DisabledPoolAllocatesNothingAndIgnoresFree) {
    PStringPool pool;
    EXPECT_FALSE(pool.isEnabled());
    EXPECT_EQ(pool.allocate(5), nullptr);
    EXPECT_EQ(pool.allocate(2000), nullptr);

    pool.initialize(10240);
    EXPECT_TRUE(pool.isEnabled());
    void* block = pool.allocate(5);
    ASSERT_NE(block, nullptr);
    pool.terminate();
    EXPECT_FALSE(pool.isEnabled());
    EXPECT_EQ(pool.getChunkCount(), 0u);
    // The chunk is gone; freeing must not touch it (the address sanitizer would catch a read).
    pool.free(block);
    pool.freeArray(&block, 1);
    EXPECT_EQ(pool.allocate(5), nullptr);
}

TEST_F(PStringPoolTest, RandomUseKeepsThePoolConsistent) {
    struct Live {
        uint8_t* block;
        size_t bytes;
        uint8_t fill;
    };
    std::mt19937 random(42);
    std::vector<Live> live;
    for (int step = 0; step < 20000; step++) {
        if (live.empty() || random() % 100 < 55) {
            size_t bytes = random() % 8 == 0 ? random() % 1100 : random() % 64;
            uint8_t* block = (uint8_t*)pool.allocate(bytes);
            ASSERT_NE(block, nullptr);
            uint8_t fill = (uint8_t)random();
            std::memset(block, fill, bytes);
            live.push_back({block, bytes, fill});
        } else {
            size_t index = random() % live.size();
            Live& entry = live[index];
            for (size_t i = 0; i < entry.bytes; i++) {
                ASSERT_EQ(entry.block[i], entry.fill) << "step " << step;
            }
            pool.free(entry.block);
            entry = live.back();
            live.pop_back();
        }
        if (step % 1000 == 0) {
            ASSERT_TRUE(pool.isConsistent()) << "step " << step;
        }
    }
    for (const Live& entry : live) {
        pool.free(entry.block);
    }
    EXPECT_TRUE(pool.isConsistent());
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 0u);
}

// A run carves 1020-byte blocks: each text gets a block of its own that free() takes back, a rest too small
// to be a block goes with the last text, long texts get pool blocks of their own, and the part not carved
// goes back when the run finishes, so freeing every text leaves the chunks entirely free.
TEST_F(PStringPoolTest, TextRunCarvesBlocksThatFreeTakesBack) {
    static const struct {
        const char* name;
        std::vector<std::pair<uint32_t, size_t>> texts; // count, length
        bool freeOneEarly;                              // a text freed while the run still carves
    } cases[] = {
        {"one short text", {{1, 5}}, false},
        {"blocks filled exactly (85 of 12 bytes)", {{85, 10}, {1, 10}}, false},
        {"a rest of 8 joins the last text", {{83, 10}, {1, 14}}, false},
        {"a rest of 4 joins the last text", {{82, 10}, {1, 30}}, false},
        {"a rest too small for the next text is freed", {{31, 30}, {1, 30}}, false},
        {"several refills", {{200, 10}}, false},
        {"long texts between short ones", {{3, 10}, {1, 100}, {2, 63}, {1, 64}, {3, 10}}, false},
        {"empty texts", {{20, 0}}, false},
        {"a text freed during the run", {{40, 10}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        for (const auto& [count, length] : c.texts) {
            for (uint32_t i = 0; i < count; i++) {
                texts.push_back(std::string(length, (char)('a' + texts.size() % 26)));
            }
        }
        std::vector<char*> copies;
        {
            PStringPool::TextRun run(pool);
            for (const std::string& text : texts) {
                copies.push_back(run.copyText(text.c_str()));
                ASSERT_NE(copies.back(), nullptr);
                if (c.freeOneEarly && copies.size() == 5) {
                    pool.free(copies[2]);
                    copies[2] = nullptr;
                }
            }
            EXPECT_EQ(run.copyText(nullptr), nullptr);
            EXPECT_TRUE(pool.isConsistent());
        }
        EXPECT_TRUE(pool.isConsistent());
        std::vector<std::pair<uintptr_t, uintptr_t>> spans; // [start, end) of each block with its size byte
        for (size_t i = 0; i < copies.size(); i++) {
            if (copies[i] == nullptr) {
                continue;
            }
            EXPECT_STREQ(copies[i], texts[i].c_str());
            const size_t bytes = sizeByte(copies[i]) * 4u;
            EXPECT_GE(bytes, texts[i].size() + 2) << i;
            spans.push_back({(uintptr_t)copies[i] - 1, (uintptr_t)copies[i] - 1 + bytes});
        }
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); i++) {
            EXPECT_LE(spans[i - 1].second, spans[i].first) << "blocks overlap";
        }
        // Freed from the last to the first, against the order of the address walk.
        for (size_t i = copies.size(); i-- > 0;) {
            pool.free(copies[i]);
        }
        EXPECT_TRUE(pool.isConsistent());
        EXPECT_EQ(pool.getFreeBlockCount(), pool.getChunkCount());
        pool.trim();
        EXPECT_EQ(pool.getChunkCount(), 0u);
    }
}

// Before the pool is enabled, and after it is terminated in the middle of a run (its chunks gone: the address
// sanitizer would catch a write into the block the run was carving).
TEST(PStringPoolLifecycle, TextRunOnADisabledPoolCopiesNothing) {
    PStringPool pool;
    {
        PStringPool::TextRun run(pool);
        EXPECT_EQ(run.copyText("abc"), nullptr);
        EXPECT_EQ(run.copyText(std::string(100, 'x').c_str()), nullptr);
    }
    for (const bool copyAfter : {false, true}) {
        pool.initialize(10240);
        PStringPool::TextRun run(pool);
        EXPECT_NE(run.copyText("abc"), nullptr);
        pool.terminate();
        if (copyAfter) {
            EXPECT_EQ(run.copyText("def"), nullptr);
        } else {
            run.finish();
        }
    }
}
