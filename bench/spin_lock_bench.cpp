#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>

#include "engine/core/platform/PSpinLock.h"

using namespace VRDX;

namespace {

// A short critical section: a counter and a few words of a small shared record.
struct Shared {
    uint64_t counter = 0;
    uint64_t words[4] = {};

    void update() {
        counter++;
        for (uint64_t& word : words) {
            word += counter;
        }
    }
};

PSpinLock spinLock;
std::mutex standardMutex;
Shared spinShared;
Shared mutexShared;

void spinLockSection(benchmark::State& state) {
    for (auto _ : state) {
        PSpinLockScope scope(spinLock);
        spinShared.update();
    }
    state.SetItemsProcessed(state.iterations());
}

void stdMutexSection(benchmark::State& state) {
    for (auto _ : state) {
        std::lock_guard<std::mutex> hold(standardMutex);
        mutexShared.update();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(spinLockSection)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(stdMutexSection)->Threads(1)->Threads(8)->UseRealTime();

BENCHMARK_MAIN();
