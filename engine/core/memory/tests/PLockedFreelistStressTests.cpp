/*
 * Several threads work on one PLockedFreelist at once and look for elements that were lost or
 * given to two holders. A thread writes a stamp into an element it takes and checks the stamp
 * before giving the element back, so a second holder's write is noticed. Once the threads are
 * joined, the main thread reads the failure counts and trims the list, which must end without
 * chunks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/memory/PLockedFreelist.h"

using namespace VRDX;

namespace {

struct Stamp {
    uint32_t thread;
    uint32_t serial;
    uint64_t check;
};

// Thread and serial fill separate halves of the 64 bits, and multiplying by an odd number modulo
// 2^64 maps different values to different results. Two different stamps thus never share a check
// value.
uint64_t checkOf(uint32_t thread, uint32_t serial) {
    return ((uint64_t)thread << 32 | serial) * 0x9e3779b97f4a7c15ull;
}

} // namespace

// Eight threads take, stamp, check and give back elements while trimming now and then. A lost or doubly
// handed-out element shows as a broken stamp or as a chunk that trim cannot release at the end.
TEST(PLockedFreelist, StaysConsistentUnderContention) {
    PLockedFreelist list(sizeof(Stamp), 32, "Contended");
    const int threadCount = 8;
    const int steps = 20000;
    std::vector<std::thread> threads;
    // One counter per thread needs no lock, as a thread writes only its own and the main thread
    // reads them after the joins.
    std::vector<int> failures(threadCount, 0);
    for (int t = 0; t < threadCount; t++) {
        threads.emplace_back([&list, &failures, t] {
            // A fixed seed repeats a thread's random numbers from run to run, though the
            // interleaving of the threads still varies.
            std::mt19937 random(1234 + t);
            std::vector<Stamp*> held;
            uint32_t serial = 0;
            for (int step = 0; step < steps; step++) {
                uint32_t roll = random() % 100;
                // Rolls below 55 allocate, 55 to 98 free, and 99 trims, so the elements held grow
                // over time. Holding nothing forces an allocation, which also keeps the modulo
                // below from dividing by zero.
                if (roll < 55 || held.empty()) {
                    Stamp* stamp = (Stamp*)list.allocate();
                    if (stamp == nullptr) {
                        failures[t]++;
                        continue;
                    }
                    *stamp = {(uint32_t)t, serial, checkOf(t, serial)};
                    serial++;
                    held.push_back(stamp);
                } else if (roll < 99) {
                    size_t index = random() % held.size();
                    Stamp* stamp = held[index];
                    if (stamp->thread != (uint32_t)t || stamp->check != checkOf(t, stamp->serial)) {
                        failures[t]++;
                    }
                    // Fills the gap with the last entry, which removes from the middle without
                    // shifting; it also works when index is the last one.
                    held[index] = held.back();
                    held.pop_back();
                    list.free(stamp);
                } else {
                    list.trim();
                }
            }
            // Gives back what is still held, because a single element in use would keep its chunk
            // through the final trim.
            for (Stamp* stamp : held) {
                if (stamp->check != checkOf(t, stamp->serial)) {
                    failures[t]++;
                }
                list.free(stamp);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < threadCount; t++) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
    list.trim();
    EXPECT_EQ(list.getChunkCount(), 0u);
}
