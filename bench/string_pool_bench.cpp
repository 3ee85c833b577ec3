#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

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

template <typename Allocate, typename Free>
void run(benchmark::State& state, Allocate allocate, Free release) {
    const std::vector<Step>& steps = script();
    std::vector<char*> slots(SLOT_COUNT, nullptr);
    for (auto _ : state) {
        for (const Step& step : steps) {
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
    state.SetItemsProcessed(state.iterations() * OPERATION_COUNT);
}

void stringPool(benchmark::State& state) {
    PStringPool& pool = PStringPool::get();
    pool.initialize(10240);
    auto allocate = [&pool](size_t bytes) { return pool.allocate(bytes); };
    auto release = [&pool](void* block) { pool.free(block); };
    run(state, allocate, release);
    pool.terminate();
}

void runtimeHeap(benchmark::State& state) {
    auto allocate = [](size_t bytes) { return std::malloc(bytes); };
    auto release = [](void* block) { std::free(block); };
    run(state, allocate, release);
}

} // namespace

BENCHMARK(stringPool)->Unit(benchmark::kMillisecond);
BENCHMARK(runtimeHeap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
