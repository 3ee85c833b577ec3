#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/scene/nodes/PTraversal.h"

namespace VRDX {

// Traversals are made on the main thread and on workers alike: no id is handed out twice.
TEST(PTraversalThreadTest, IdsAreUniqueAcrossThreads) {
    constexpr uint32_t THREADS = 4;
    constexpr uint32_t EACH = 20000;
    std::vector<std::vector<uint32_t>> ids(THREADS);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < THREADS; t++) {
        threads.emplace_back([&ids, t] {
            for (uint32_t i = 0; i < EACH; i++) {
                ids[t].push_back(PTraversal().getId());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<uint32_t> all;
    for (const auto& list : ids) {
        all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), THREADS * EACH);
    // Consecutive from the first id handed out here: traversals made earlier in the process took the ones before.
    for (uint32_t i = 0; i < all.size(); i++) {
        ASSERT_EQ(all[i], all[0] + i);
    }
}

} // namespace VRDX
