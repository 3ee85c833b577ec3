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

} // namespace
