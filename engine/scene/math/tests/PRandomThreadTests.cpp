#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/tests/RandomDraws.h"

using namespace VRDX;
using VRDX::Testing::draw;

namespace {

// Each thread has its own sequence: a new thread starts as if seeded with 1, and seeding or drawing on
// one thread leaves the others' sequences as they were.
TEST(PRandomThreadTest, ThreadsHaveTheirOwnSequences) {
    seedRandom(1);
    const std::vector<int32_t> fromOne = draw(1000);
    seedRandom(42);
    const std::vector<int32_t> from42 = draw(1000);

    seedRandom(42);
    const std::vector<int32_t> before = draw(500);
    std::vector<std::vector<int32_t>> fresh(4), seeded(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            fresh[t] = draw(1000);
            seedRandom(42);
            seeded[t] = draw(1000);
            seedRandom(1000 + t);
            draw(5000);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<int32_t> after = draw(500);

    for (int t = 0; t < 4; t++) {
        EXPECT_EQ(fresh[t], fromOne) << "thread " << t;
        EXPECT_EQ(seeded[t], from42) << "thread " << t;
    }
    std::vector<int32_t> joined = before;
    joined.insert(joined.end(), after.begin(), after.end());
    EXPECT_EQ(joined, from42);
}

} // namespace
