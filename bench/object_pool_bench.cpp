// The game's object pool against the plain alternative: 512 records with a used-bit mask walked slot by
// slot, and Alloc/Free through handles, against the same records with a vector of live indices (and a
// stack of free ones). Three fillings: full (512 live), half (256, scattered) and sparse (32, scattered).
// "ns_per_live" is the time per live record walked, or per Free and Alloc pair in the churn; "vs_peer"
// is the pool's figure as a ratio of the peer's, measured just before it in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchTiming.h"
#include "heaps/cObjectPool.h"

namespace {

const int CAPACITY = 512;
const int CHURN_STEPS = 4096;

// A record about the size of a small game entity: a position moved by its velocity each update.
struct Mover {
    float position[3] = {};
    float velocity[3] = {1.0f, 0.5f, 0.25f};
    uint16_t serial = 0;
    uint8_t payload[36] = {};

    void Init(uint32_t packed) { serial = (uint16_t)packed; }
    void Release() {}
    void Update(float dt) {
        for (int i = 0; i < 3; ++i) {
            position[i] += velocity[i] * dt;
        }
    }
    uint16_t GetSerial() const { return serial; }
};

using MoverPool = cObjectPool<Mover, CAPACITY>;

// The slots live for a filling of `live` records, scattered by a fixed shuffle.
std::vector<int> liveSlots(int live) {
    std::vector<int> slots(CAPACITY);
    for (int i = 0; i < CAPACITY; ++i) {
        slots[i] = i;
    }
    std::mt19937 random(512);
    std::shuffle(slots.begin(), slots.end(), random);
    slots.resize(live);
    std::sort(slots.begin(), slots.end());
    return slots;
}

// The peer: the same records, a vector of live slots and a stack of free ones.
struct IndexList {
    Mover records[CAPACITY];
    std::vector<int> live;
    std::vector<int> free;

    int alloc() {
        const int slot = free.back();
        free.pop_back();
        records[slot].Init((uint32_t)slot << 16);
        live.push_back(slot);
        return (int)live.size() - 1;
    }
    void release(int at) {
        const int slot = live[at];
        records[slot].Release();
        live[at] = live.back();
        live.pop_back();
        free.push_back(slot);
    }
};

std::unique_ptr<MoverPool> filledPool(int live) {
    auto pool = std::make_unique<MoverPool>();
    std::vector<cPoolHandle<Mover>> handles;
    for (int i = 0; i < CAPACITY; ++i) {
        handles.push_back(pool->Alloc());
    }
    std::vector<int> keep = liveSlots(live);
    for (int i = 0; i < CAPACITY; ++i) {
        if (!std::binary_search(keep.begin(), keep.end(), i)) {
            pool->Free(handles[i]);
        }
    }
    return pool;
}

std::unique_ptr<IndexList> filledList(int live) {
    auto list = std::make_unique<IndexList>();
    list->live = liveSlots(live);
    for (int i = CAPACITY - 1; i >= 0; --i) {
        if (!std::binary_search(list->live.begin(), list->live.end(), i)) {
            list->free.push_back(i);
        }
    }
    return list;
}

const std::vector<uint32_t>& churnScript() {
    static std::vector<uint32_t> picks = [] {
        std::mt19937 random(7);
        std::vector<uint32_t> made(CHURN_STEPS);
        for (uint32_t& pick : made) {
            pick = random();
        }
        return made;
    }();
    return picks;
}

double peerNanoseconds = 0;

void report(benchmark::State& state, double seconds, int64_t perIteration, bool peer) {
    const double nanoseconds = seconds * 1e9 / ((double)state.iterations() * (double)perIteration);
    state.counters["ns_per_live"] = nanoseconds;
    if (peer) {
        peerNanoseconds = nanoseconds;
    } else if (peerNanoseconds > 0) {
        state.counters["vs_peer"] = nanoseconds / peerNanoseconds;
    }
}

void BM_IndexListUpdate(benchmark::State& state) {
    auto list = filledList((int)state.range(0));
    const double seconds = VRDX::Bench::timed(state, [&] {
        for (int slot : list->live) {
            list->records[slot].Update(0.016f);
        }
        benchmark::DoNotOptimize(list->records);
    });
    report(state, seconds, state.range(0), true);
}

void BM_PoolUpdate(benchmark::State& state) {
    auto pool = filledPool((int)state.range(0));
    const double seconds = VRDX::Bench::timed(state, [&] {
        pool->Update(0.016f);
        benchmark::DoNotOptimize(pool.get());
    });
    report(state, seconds, state.range(0), false);
}

void BM_IndexListChurn(benchmark::State& state) {
    auto list = filledList((int)state.range(0));
    const std::vector<uint32_t>& picks = churnScript();
    const double seconds = VRDX::Bench::timed(state, [&] {
        for (uint32_t pick : picks) {
            list->release((int)(pick % list->live.size()));
            benchmark::DoNotOptimize(list->alloc());
        }
    });
    report(state, seconds, CHURN_STEPS, true);
}

void BM_PoolChurn(benchmark::State& state) {
    const int live = (int)state.range(0);
    auto pool = filledPool(live);
    std::vector<cPoolHandle<Mover>> handles;
    for (int slot : liveSlots(live)) {
        handles.push_back(pool->GetHandle((uint16_t)slot));
    }
    const std::vector<uint32_t>& picks = churnScript();
    const double seconds = VRDX::Bench::timed(state, [&] {
        for (uint32_t pick : picks) {
            cPoolHandle<Mover>& handle = handles[pick % handles.size()];
            pool->Free(handle.PackedId());
            handle = pool->Alloc();
            benchmark::DoNotOptimize(handle);
        }
    });
    report(state, seconds, CHURN_STEPS, false);
}

} // namespace

BENCHMARK(BM_IndexListUpdate)->Arg(512);
BENCHMARK(BM_PoolUpdate)->Arg(512);
BENCHMARK(BM_IndexListUpdate)->Arg(256);
BENCHMARK(BM_PoolUpdate)->Arg(256);
BENCHMARK(BM_IndexListUpdate)->Arg(32);
BENCHMARK(BM_PoolUpdate)->Arg(32);
BENCHMARK(BM_IndexListChurn)->Arg(512);
BENCHMARK(BM_PoolChurn)->Arg(512);
BENCHMARK(BM_IndexListChurn)->Arg(256);
BENCHMARK(BM_PoolChurn)->Arg(256);
BENCHMARK(BM_IndexListChurn)->Arg(32);
BENCHMARK(BM_PoolChurn)->Arg(32);

BENCHMARK_MAIN();
