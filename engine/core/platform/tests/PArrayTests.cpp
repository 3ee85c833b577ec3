#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/platform/PArray.h"
#include "engine/core/containers/PClaimedCount.h"

using namespace VRDX;

namespace {

// Values 0, 1, 2, ... pushed one at a time keep their order through every growth; the block doubles, so a
// thousand pushes move it about ten times.
TEST(PArray, PushedValuesSurviveEveryGrowth) {
    PArray<uint32_t> values;
    EXPECT_TRUE(values.isEmpty());
    EXPECT_EQ(values.data(), nullptr);
    int moves = 0;
    const uint32_t* block = nullptr;
    for (uint32_t i = 0; i < 1000; i++) {
        ASSERT_TRUE(values.push(i));
        if (values.data() != block) {
            block = values.data();
            moves++;
        }
    }
    ASSERT_EQ(values.size(), 1000u);
    for (uint32_t i = 0; i < 1000; i++) {
        ASSERT_EQ(values[i], i);
    }
    EXPECT_LE(moves, 11);
    EXPECT_GE(values.getCapacity(), 1000u);
}

// A value of the array itself, pushed when the block is full, is read before the block moves and frees the
// old one.
TEST(PArray, AValueOfTheArrayItselfPushedWhenFullIsKept) {
    PArray<uint64_t> values;
    ASSERT_TRUE(values.push(0x0123456789abcdefull));
    for (int i = 0; i < 40; i++) {
        ASSERT_TRUE(values.push(values[values.size() - 1]));
    }
    for (const uint64_t value : values) {
        ASSERT_EQ(value, 0x0123456789abcdefull);
    }
}

TEST(PArray, ReserveTakesExactlyWhatItIsAskedForAndKeepsTheValues) {
    PArray<uint16_t> values;
    ASSERT_TRUE(values.reserve(0));
    EXPECT_NE(values.data(), nullptr) << "the first reserve makes the block";
    ASSERT_TRUE(values.reserve(5));
    EXPECT_EQ(values.getCapacity(), 5u);
    uint16_t* at = values.extend(3);
    ASSERT_NE(at, nullptr);
    at[0] = 7;
    at[1] = 8;
    at[2] = 9;
    const uint16_t* block = values.data();
    ASSERT_TRUE(values.reserve(4));
    EXPECT_EQ(values.data(), block) << "enough room already";
    ASSERT_TRUE(values.reserve(9));
    EXPECT_EQ(values.getCapacity(), 9u);
    EXPECT_EQ(std::vector<uint16_t>(values.begin(), values.end()), (std::vector<uint16_t>{7, 8, 9}));
}

// The block is aligned as asked and spare bytes after the capacity may be written.
TEST(PArray, TheBlockHasTheAlignmentAndTheSpareBytesAskedFor) {
    for (uint32_t alignment : {16u, 64u, 128u}) {
        PArray<uint8_t> bytes(alignment, 16);
        uint8_t* at = bytes.extend(100);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ((uintptr_t)at % alignment, 0u) << alignment;
        std::memset(at, 1, bytes.getCapacity() + 16); // sanitizers see a write past the spare bytes
    }
}

TEST(PArray, AGrowthTheHeapCannotMeetLeavesTheArrayAsItWas) {
    PArray<uint64_t> values;
    ASSERT_TRUE(values.push(42));
    EXPECT_EQ(values.extend(SIZE_MAX / 4), nullptr);
    EXPECT_FALSE(values.reserve(SIZE_MAX / 2));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], 42u);
}

TEST(PArray, ReleaseHandsTheBlockOnAndEmptiesTheArray) {
    PArray<uint32_t> values;
    ASSERT_TRUE(values.push(5));
    uint32_t* block = values.release();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 5u);
    EXPECT_TRUE(values.isEmpty());
    EXPECT_EQ(values.data(), nullptr);
    PMemory::free(block);

    PArray<uint32_t> moved(std::move(values));
    ASSERT_TRUE(moved.push(6));
    PArray<uint32_t> target(std::move(moved));
    EXPECT_EQ(moved.data(), nullptr);
    EXPECT_EQ(target[0], 6u);
}

// A source of values that ends after `available` of them, counting the pieces asked of it.
struct ClaimSource {
    size_t available;
    size_t unitBytes;
    size_t delivered = 0;
    std::vector<size_t> pieces;

    PResult read(uint8_t* into, size_t n) {
        pieces.push_back(n);
        if (delivered + n > available) {
            return PE_INSUFFICIENT_DATA;
        }
        for (size_t i = 0; i < n * unitBytes; i++) {
            into[i] = (uint8_t)(delivered * unitBytes + i);
        }
        delivered += n;
        return PE_NO_ERROR;
    }
};

// A claim is read whole when the data backs it; when the data ends first the read fails, and the array never
// held more than the first piece or twice what had arrived.
TEST(ClaimedCount, TheArrayGrowsOnlyAsTheClaimedValuesArrive) {
    struct Case {
        uint64_t claim;
        size_t available;
        size_t unitBytes;
        size_t first;
        PResult result;
        std::vector<size_t> pieces;
    };
    const Case cases[] = {
        {10, 10, 1, 64, PE_NO_ERROR, {10}},                       // no larger than the first piece: one read
        {100, 100, 1, 16, PE_NO_ERROR, {16, 16, 32, 36}},         // doubling, the last piece up to the claim
        {100, 100, 12, 16, PE_NO_ERROR, {16, 16, 32, 36}},        // the same in values of 12 bytes
        {1000000, 40, 4, 16, PE_INSUFFICIENT_DATA, {16, 16, 32}}, // a claim the data does not back
        {0, 0, 1, 16, PE_NO_ERROR, {}},
    };
    for (const Case& c : cases) {
        ClaimSource source{c.available, c.unitBytes, 0, {}};
        PArray<uint8_t> bytes;
        const PResult result =
            readClaimedCount(bytes, c.claim, c.unitBytes, c.first,
                             [&](uint8_t* into, size_t n) { return source.read(into, n); });
        const std::string label =
            std::to_string(c.claim) + " claimed, " + std::to_string(c.available) + " there";
        EXPECT_EQ(result, c.result) << label;
        EXPECT_EQ(source.pieces, c.pieces) << label;
        EXPECT_NE(bytes.data(), nullptr) << label << ": the block exists even for no values";
        EXPECT_LE(bytes.getCapacity(), std::max(c.first, 2 * source.delivered) * c.unitBytes) << label;
        ASSERT_EQ(bytes.size(), source.delivered * c.unitBytes) << label;
        for (size_t i = 0; i < bytes.size(); i++) {
            ASSERT_EQ(bytes[i], (uint8_t)i) << label << " at " << i;
        }
    }
}

TEST(ClaimedCount, AClaimLargerThanMemoryCanHoldIsRefusedBeforeAnyRead) {
    PArray<uint8_t> bytes;
    int reads = 0;
    const PResult result = readClaimedCount(bytes, UINT64_MAX / 2, 8, 16, [&](uint8_t*, size_t) {
        reads++;
        return PE_NO_ERROR;
    });
    EXPECT_EQ(result, PE_OUT_OF_MEMORY);
    EXPECT_EQ(reads, 0);
}

} // namespace
