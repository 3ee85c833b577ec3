#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/render/image/PHuffmanTable.h"

using namespace VRDX;

namespace {

struct Match {
    int32_t symbol;
    uint32_t length;
};

// The code read one bit at a time, first bit most significant, matched length by length.
Match walk(const PHuffmanTable& table, uint64_t bits, uint32_t available) {
    uint32_t code = 0;
    for (uint32_t length = 1; length <= PHuffmanTable::MAX_CODE_BITS; length++) {
        if (length > available) {
            return {PHuffmanTable::NEED_BITS, 0};
        }
        code = (code << 1) | (uint32_t)((bits >> (length - 1)) & 1);
        int32_t symbol = table.lookup(code, length);
        if (symbol != PHuffmanTable::NO_MATCH) {
            return {symbol, length};
        }
    }
    return {PHuffmanTable::NO_MATCH, 0};
}

// Complete, incomplete and over-subscribed codes with lengths on both sides of the look-up width: the
// look-up answers what the bit-by-bit walk answers for any bits and any number of them known. The first 32
// lengths as a distance code (an 8-bit main table, so deeper sub-tables) find the same codes.
TEST(PHuffmanTableTest, LookUpAgreesWithTheBitByBitWalk) {
    std::mt19937_64 random(31);
    auto table = std::make_unique<PHuffmanTable>();
    auto distances = std::make_unique<PHuffmanTable>();
    auto distanceSymbols = std::make_unique<PHuffmanTable>();
    for (int round = 0; round < 300; round++) {
        uint32_t count = 1 + (uint32_t)(random() % PHuffmanTable::MAX_SYMBOLS);
        uint32_t longest = 1 + (uint32_t)(random() % 15);
        std::vector<uint8_t> lengths(count);
        for (uint8_t& length : lengths) {
            // About a third unused; the rest spread over 1..longest.
            length = random() % 3 == 0 ? 0 : (uint8_t)(1 + random() % longest);
        }
        if (round % 5 == 0) {
            // A complete code: the fixed literal/length code.
            lengths.assign(288, 8);
            std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
            std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        }
        table->build(lengths.data(), (uint32_t)lengths.size());
        const uint32_t distanceCount = lengths.size() < 32 ? (uint32_t)lengths.size() : 32;
        distances->build(lengths.data(), distanceCount, PHuffmanTable::DISTANCES);
        distanceSymbols->build(lengths.data(), distanceCount);
        for (int sample = 0; sample < 400; sample++) {
            uint64_t bits = random();
            for (uint32_t available : {0u, 1u, 3u, 7u, 9u, 10u, 11u, 14u, 15u, 19u, 20u, 21u, 56u}) {
                uint64_t known = available >= 64 ? bits : bits & ((1ull << available) - 1);
                Match expected = walk(*table, known, available);
                uint32_t length = 0;
                int32_t symbol = table->decode(bits, available, &length);
                ASSERT_EQ(symbol, expected.symbol) << "round " << round << ", " << available << " bits";
                if (symbol >= 0) {
                    ASSERT_EQ(length, expected.length);
                }
                const Match distance = walk(*distanceSymbols, known, available);
                uint32_t entry = 0;
                const int32_t found = distances->find(bits, available, &entry);
                ASSERT_EQ(found, distance.symbol >= 0 ? PHuffmanTable::FOUND : distance.symbol)
                    << "round " << round << ", " << available << " bits";
                if (distance.symbol >= 0) {
                    ASSERT_EQ(PHuffmanTable::codeLength(entry), distance.length);
                    ASSERT_EQ((entry & PHuffmanTable::ENTRY_BAD) != 0, distance.symbol >= 30);
                }
            }
        }
    }
}

// A length whose code, extra bits and the distance code and extra bits after it fit in the main table's
// bits is one entry; every other entry stays as built. Read either way, any bits give the same length,
// distance and bits taken. Short codes on both sides make many whole matches, longer ones few or none.
TEST(PHuffmanTableTest, WholeMatchesReadAsLengthThenDistance) {
    typedef PHuffmanTable PH;
    std::mt19937_64 random(47);
    auto plain = std::make_unique<PH>();
    auto paired = std::make_unique<PH>();
    auto distances = std::make_unique<PH>();
    uint32_t wholeMatches = 0;
    for (int round = 0; round < 60; round++) {
        // Complete codes of 2^k symbols of k bits each, picked at random: the end of block, literals and
        // lengths of every kind of extra bits; distances near and far.
        const uint32_t literalBits = 2 + (uint32_t)(round % 6);
        const uint32_t distanceBits = 1 + (uint32_t)(round % 4);
        std::vector<uint8_t> lengths(288 + 32, 0);
        lengths[256] = (uint8_t)literalBits;
        for (uint32_t picked = 1; picked < (1u << literalBits);) {
            uint8_t& length = lengths[random() % 2 == 0 ? random() % 256 : 257 + random() % 29];
            picked += length == 0;
            length = (uint8_t)literalBits;
        }
        for (uint32_t picked = 0; picked < (1u << distanceBits);) {
            uint8_t& length = lengths[288 + random() % 30];
            picked += length == 0;
            length = (uint8_t)distanceBits;
        }
        plain->build(lengths.data(), 288, PH::LITERAL_LENGTHS);
        *paired = *plain;
        distances->build(lengths.data() + 288, 32, PH::DISTANCES);
        paired->pairMatches(*distances);
        for (int sample = 0; sample < 3000; sample++) {
            const uint64_t bits = random();
            const uint32_t entry = paired->entryOf(bits);
            const uint32_t expected = plain->entryOf(bits);
            if (!PH::isMatch(entry)) {
                ASSERT_EQ(entry, expected) << "round " << round;
                continue;
            }
            wholeMatches++;
            ASSERT_TRUE(expected != 0 && (expected & 0xF000) == 0) << "round " << round;
            const uint32_t length = PH::value(expected) +
                                    (uint32_t)((bits & ((1u << PH::dropBits(expected)) - 1)) >> PH::codeLength(expected));
            const uint64_t rest = bits >> PH::dropBits(expected);
            const uint32_t distanceEntry = distances->entryOf(rest);
            ASSERT_TRUE(distanceEntry != 0 && (distanceEntry & PH::ENTRY_BAD) == 0);
            const uint32_t distance =
                PH::value(distanceEntry) +
                (uint32_t)((rest & ((1u << PH::dropBits(distanceEntry)) - 1)) >> PH::codeLength(distanceEntry));
            ASSERT_EQ(PH::matchLength(entry), length) << "round " << round;
            ASSERT_EQ(PH::matchDistance(entry), distance) << "round " << round;
            const uint32_t taken = PH::dropBits(expected) + PH::dropBits(distanceEntry);
            ASSERT_LE(taken, PH::LITERAL_LENGTH_BITS);
            ASSERT_EQ(PH::dropBits(entry), taken);
            ASSERT_EQ(PH::codeLength(entry), taken);
        }
    }
    EXPECT_GT(wholeMatches, 10000u);
}

} // namespace
