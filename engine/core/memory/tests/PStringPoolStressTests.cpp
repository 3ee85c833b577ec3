#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/memory/PStringPool.h"

using namespace VRDX;

// Four threads allocate and free random sizes, pooled and heap, writing a pattern into each block and
// checking it before freeing. An overlap between blocks of different threads breaks a pattern; a broken
// free list shows in the consistency check or in chunks that trim cannot release.
TEST(PStringPoolStress, FourThreadsRandomAllocateAndFree) {
    PStringPool& pool = PStringPool::get();
    pool.initialize(10240);
    const int threadCount = 4;
    std::vector<int> failures(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; t++) {
        threads.emplace_back([&pool, &failures, t] {
            struct Live {
                uint8_t* block;
                size_t bytes;
                uint8_t fill;
            };
            std::mt19937 random(99 + t);
            std::vector<Live> live;
            auto release = [&](Live& entry) {
                for (size_t i = 0; i < entry.bytes; i++) {
                    if (entry.block[i] != entry.fill) {
                        failures[t]++;
                        break;
                    }
                }
                pool.free(entry.block);
            };
            for (int step = 0; step < 20000; step++) {
                if (live.size() < 8 || (live.size() < 400 && random() % 2 == 0)) {
                    size_t bytes = random() % 16 == 0 ? random() % 1400 : random() % 48;
                    uint8_t* block = (uint8_t*)pool.allocate(bytes);
                    if (block == nullptr) {
                        failures[t]++;
                        continue;
                    }
                    uint8_t fill = (uint8_t)(t * 64 + random() % 64);
                    std::memset(block, fill, bytes);
                    live.push_back({block, bytes, fill});
                } else {
                    size_t index = random() % live.size();
                    release(live[index]);
                    live[index] = live.back();
                    live.pop_back();
                }
            }
            for (Live& entry : live) {
                release(entry);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < threadCount; t++) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
    EXPECT_TRUE(pool.isConsistent());
    pool.trim();
    EXPECT_EQ(pool.getChunkCount(), 0u);
    pool.terminate();
}
