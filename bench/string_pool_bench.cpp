// The string pool against the runtime heap for the same pattern: a fixed random script of a million steps, each
// freeing the block in one of 4096 slots or, when the slot is empty, filling it with a new block of 4 to 64
// bytes; then every block still held freed. Both run in interleaved rounds; the last line is the pool's time as
// a ratio of the heap's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/BenchRounds.h"
#include "engine/core/memory/PStringPool.h"

using namespace VRDX;

namespace {

const int OPERATION_COUNT = 1000000;
const int SLOT_COUNT = 4096;

// A fixed random script: each step frees the block in a slot or, when the slot is empty, fills it with a
// new block of 4 to 64 bytes. About half the slots hold a block at any time.
struct Step {
    uint32_t slot;
    uint32_t bytes;
};

const std::vector<Step>& script() {
    static std::vector<Step> steps = [] {
        std::mt19937 random(2024);
        std::vector<Step> made(OPERATION_COUNT);
        for (Step& step : made) {
            step.slot = random() % SLOT_COUNT;
            step.bytes = 4 + random() % 61;
        }
        return made;
    }();
    return steps;
}

// One pass of the script, then every block still held freed.
template <typename Allocate, typename Free> void run(Allocate allocate, Free release, std::vector<char*>& slots) {
    for (const Step& step : script()) {
        char*& slot = slots[step.slot];
        if (slot != nullptr) {
            release(slot);
            slot = nullptr;
        } else {
            slot = (char*)allocate(step.bytes);
            slot[0] = (char)step.bytes;
            benchmark::DoNotOptimize(slot);
        }
    }
    for (char*& slot : slots) {
        if (slot != nullptr) {
            release(slot);
            slot = nullptr;
        }
    }
}

} // namespace

int main() {
    script();
    PStringPool& pool = PStringPool::get();
    pool.initialize(10240);
    std::vector<char*> poolSlots(SLOT_COUNT, nullptr);
    std::vector<char*> heapSlots(SLOT_COUNT, nullptr);
    VRDX::Bench::Rounds rounds;
    rounds.add("string pool", [&] {
        run([&pool](size_t bytes) { return pool.allocate(bytes); }, [&pool](void* block) { pool.free(block); },
            poolSlots);
    });
    rounds.add("runtime heap", [&] {
        run([](size_t bytes) { return std::malloc(bytes); }, [](void* block) { std::free(block); }, heapSlots);
    });
    rounds.run(11);
    pool.terminate();
    std::printf("%d allocations and frees of 4 to 64 bytes over %d slots:\n", OPERATION_COUNT, SLOT_COUNT);
    rounds.printRatio("string pool", "runtime heap");
    return 0;
}
