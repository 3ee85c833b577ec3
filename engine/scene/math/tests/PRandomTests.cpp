/*
 * Checks the range, evenness and repeatability of the thread's random generator, of PRandomStream
 * and of the functions built on them. The generator keeps its state between calls, so each test
 * that draws from it seeds it first and does not depend on which tests ran before. The helper draw
 * collects a run of values for comparing sequences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/tests/RandomDraws.h"

using namespace VRDX;
using VRDX::Testing::draw;

namespace {

TEST(PRandomTest, RawValuesCoverTheWholeRange) {
    seedRandom(12345);
    int32_t lowest = kRandomMax;
    int32_t highest = 0;
    // A million draws over 32768 possible values hit each about 30 times, so missing either end by
    // chance is very unlikely.
    for (int i = 0; i < 1000000; i++) {
        const int32_t r = random15();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kRandomMax);
        lowest = r < lowest ? r : lowest;
        highest = r > highest ? r : highest;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, kRandomMax);
}

// Callers take the value modulo small counts and its low eight bits, so both ends of the word must be even.
TEST(PRandomTest, CoarselyUniformInHighAndLowBits) {
    seedRandom(7);
    // Gives 16384 draws for each high bucket, 1024 for each low one and 131072 for each parity.
    // The smaller the count, the larger its relative scatter, hence limits of 10, 20 and 2
    // percent.
    const int draws = 256 * 1024;
    std::vector<int> high(16), low(256), parity(2);
    for (int i = 0; i < draws; i++) {
        const int32_t r = random15();
        high[r >> 11]++;
        low[r & 255]++;
        parity[r & 1]++;
    }
    for (int count : high) {
        EXPECT_NEAR(count, draws / 16, draws / 16 / 10);
    }
    for (int count : low) {
        EXPECT_NEAR(count, draws / 256, draws / 256 / 5);
    }
    EXPECT_NEAR(parity[0], draws / 2, draws / 100);
}

TEST(PRandomTest, SeedingRepeatsTheSequence) {
    seedRandom(99);
    const std::vector<int32_t> first = draw(200);
    seedRandom(99);
    EXPECT_EQ(draw(200), first);
    seedRandom(100);
    EXPECT_NE(draw(200), first);
}

// A stream is the thread generator's sequence for the same seed, and neither disturbs the other.
TEST(PRandomTest, StreamsRepeatTheThreadSequenceAndStayApart) {
    seedRandom(99);
    const std::vector<int32_t> thread = draw(200);
    PRandomStream stream(99);
    seedRandom(99);
    for (int i = 0; i < 200; i++) {
        // The thread generator is advanced between stream draws; if the two shared state, the
        // stream would skip values.
        ASSERT_EQ(stream.next15(), thread[i]) << i;
        (void)random15();
    }
    PRandomStream a(5), b(5);
    const uint32_t seed = a.nextSeed();
    // Two 15-bit draws are joined, so the seed stays below 2^30.
    EXPECT_LT(seed, 1u << 30);
    EXPECT_EQ(seed, (uint32_t)b.next15() << 15 | (uint32_t)b.next15());
}

TEST(PRandomTest, DerivedFunctionsStayInTheirRanges) {
    seedRandom(3);
    bool sawBase = false;
    bool sawTop = false;
    float largest = 0.0f;
    for (int i = 0; i < 100000; i++) {
        // The count comes first and the base second: five values from 10, so 10 to 14.
        const int32_t n = randomInt(5, 10);
        ASSERT_GE(n, 10);
        ASSERT_LE(n, 14);
        sawBase |= n == 10;
        sawTop |= n == 14;

        const float f = randomFloat(2.5f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 2.5f);
        largest = f > largest ? f : largest;

        const float between = randomBetween(-3.0f, 1.0f);
        ASSERT_GE(between, -3.0f);
        ASSERT_LE(between, 1.0f);

        const PVector3 v = randomVector(4.0f);
        ASSERT_GE(v.x, 0.0f);
        ASSERT_GE(v.y, 0.0f);
        ASSERT_GE(v.z, 0.0f);
        ASSERT_NEAR(v.length(), 4.0f, 1e-5f);
    }
    EXPECT_TRUE(sawBase && sawTop);
    EXPECT_GT(largest, 2.49f);

    // The largest raw value maps exactly onto the maximum, so the range stays closed.
    for (float max : {1.0f, 2.5f, 3.0f, 100.0f, 1e-3f, 12345.678f}) {
        // Tries the top raw value directly instead of waiting for it to be drawn.
        EXPECT_LE(static_cast<float>(kRandomMax) * max * kRandomScale, max) << max;
    }
}

// The product is rounded twice; whatever the maximum's mantissa, the top draw must not pass it.
TEST(PRandomTest, RandomFloatNeverExceedsItsMaximum) {
    seedRandom(11);
    const float maxima[] = {1.0f, 0.1f, 0.7f, 3.3333333f, 1.9999999f, 1e-20f, 6.02e23f};
    for (float max : maxima) {
        float largest = 0.0f;
        for (int i = 0; i < 1000000; i++) {
            const float f = randomFloat(max);
            largest = f > largest ? f : largest;
        }
        EXPECT_LE(largest, max) << max;
        // A relative limit, so it works for 1e-20 as well as for 6.02e23.
        EXPECT_GT(largest, max * 0.999f) << max;
    }
}

TEST(PRandomTest, RandomIntWithoutACountGivesTheBase) {
    seedRandom(5);
    // A count of zero or less must neither divide by zero nor move below the base.
    EXPECT_EQ(randomInt(0, 7), 7);
    EXPECT_EQ(randomInt(-3, -2), -2);
    EXPECT_EQ(randomInt(1, 4), 4);
}

} // namespace
