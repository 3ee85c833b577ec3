#include <gtest/gtest.h>

#include "engine/core/types/PHashName.h"

using namespace VRDX;

namespace {

TEST(HashName, StepsByThirtyThreeOverTheLowFiveBits) {
    EXPECT_EQ(1973u, hashName("", NAME_HASH_SEED, 0));
    EXPECT_EQ(1973u * 33 + 1, hashName("A", NAME_HASH_SEED, 0));
    EXPECT_EQ((1973u * 33 + 1) * 33 + 2, hashName("AB", NAME_HASH_SEED, 0));
    // Only the low five bits count: upper and lower case letters hash alike.
    EXPECT_EQ(hashName("TEXTURE", NAME_HASH_SEED, 0), hashName("texture", NAME_HASH_SEED, 0));
    EXPECT_EQ(1973u, hashName(nullptr, NAME_HASH_SEED, 0));
}

TEST(HashName, WrapsInThirtyTwoBits) {
    uint32_t expected = NAME_HASH_SEED;
    const char* text = "SHADERGROUPPASSWITHAVERYLONGNAME";
    for (const char* c = text; *c != '\0'; c++) {
        expected = expected * 33u + ((uint8_t)*c & 31u);
    }
    EXPECT_EQ(expected, hashName(text, NAME_HASH_SEED, 0));
}

TEST(HashName, LengthHashesExactlyThatManyBytes) {
    EXPECT_EQ(hashName("NODE", NAME_HASH_SEED, 0), hashName("NODEXYZ", NAME_HASH_SEED, 4));
    // Bytes past a zero are hashed too when a length is given.
    const char withZero[] = {'A', '\0', 'B'};
    EXPECT_EQ(((1973u * 33 + 1) * 33 + 0) * 33 + 2, hashName(withZero, NAME_HASH_SEED, 3));
}

TEST(HashName, ContinuesFromAnEarlierHash) {
    EXPECT_EQ(hashName("nodeB", NAME_HASH_SEED, 0), hashName("B", hashName("node", NAME_HASH_SEED, 0), 0));
}

} // namespace
