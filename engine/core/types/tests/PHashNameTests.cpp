#include <gtest/gtest.h>

#include <random>
#include <string>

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

// Every length, so that each remainder after whole four-byte steps is met, with bytes above 127.
TEST(HashName, EveryPrefixMatchesTheByteByByteSum) {
    const char text[] = "Object\xE9\xFF_12345/abcdefghijklmnopqrstuvwxyz";
    std::string prefix;
    uint32_t expected = NAME_HASH_SEED;
    for (size_t length = 1; length < sizeof(text); length++) {
        expected = expected * 33u + ((uint8_t)text[length - 1] & 31u);
        prefix.assign(text, length);
        EXPECT_EQ(expected, hashName(text, NAME_HASH_SEED, (uint32_t)length)) << length;
        EXPECT_EQ(expected, hashName(prefix.c_str(), NAME_HASH_SEED, 0)) << length;
    }
}

// Random texts of every length from 0 to 80, so that the sixteen-byte steps, every remainder after them
// and every byte value (zeros included when a length is given) are met, each against h = h * 33 + (c & 31)
// one byte at a time, from the name seed and from an arbitrary one.
TEST(HashName, RandomTextsOfEveryLengthMatchTheByteByByteSum) {
    std::mt19937 generator(20261217u);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> nonZeroByte(1, 255);
    for (uint32_t seed : {NAME_HASH_SEED, 0xFFFFFFFFu, 0x9E3779B9u}) {
        for (uint32_t length = 0; length <= 80; length++) {
            for (int round = 0; round < 4; round++) {
                std::string text(length, '\0');
                std::string terminated(length, '\0');
                for (uint32_t i = 0; i < length; i++) {
                    text[i] = (char)anyByte(generator);
                    terminated[i] = (char)nonZeroByte(generator);
                }
                uint32_t expected = seed;
                uint32_t expectedTerminated = seed;
                for (uint32_t i = 0; i < length; i++) {
                    expected = expected * 33u + ((uint8_t)text[i] & 31u);
                    expectedTerminated = expectedTerminated * 33u + ((uint8_t)terminated[i] & 31u);
                }
                if (length != 0) {
                    EXPECT_EQ(expected, hashName(text.data(), seed, length)) << length;
                }
                EXPECT_EQ(expectedTerminated, hashName(terminated.c_str(), seed, 0)) << length;
            }
        }
    }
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
