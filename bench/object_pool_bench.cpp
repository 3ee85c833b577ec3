// The game's object pool against the plain alternative: 512 records with a used-bit mask walked slot by
// slot, and Alloc/Free through handles, against the same records with a vector of live indices (and a
// stack of free ones). Three fillings: full (512 live), half (256, scattered) and sparse (32, scattered).
// Pool and peer run in interleaved rounds; the last lines are the pool's times as ratios of the peer's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchRounds.h"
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

const int UPDATES = 2000;                        // updates of the whole pool a round
const int CHURNS = 20;                          // passes of the churn script a round

} // namespace

int main() {
    std::vector<VRDX::Bench::Rounds> all(3);
    const int fillings[3] = {CAPACITY, CAPACITY / 2, 32};
    std::vector<std::unique_ptr<IndexList>> lists;
    std::vector<std::unique_ptr<MoverPool>> pools;
    std::vector<std::vector<cPoolHandle<Mover>>> handles(3);
    const std::vector<uint32_t>& picks = churnScript();
    for (int f = 0; f < 3; ++f) {
        IndexList* list = lists.emplace_back(filledList(fillings[f])).get();
        MoverPool* pool = pools.emplace_back(filledPool(fillings[f])).get();
        for (int slot : liveSlots(fillings[f])) {
            handles[f].push_back(pool->GetHandle((uint16_t)slot));
        }
        std::vector<cPoolHandle<Mover>>* live = &handles[f];
        VRDX::Bench::Rounds& rounds = all[f];
        rounds.add("pool update", [pool] {
            for (int u = 0; u < UPDATES; ++u) {
                pool->Update(0.016f);
                benchmark::DoNotOptimize(pool);
            }
        });
        rounds.add("index list update", [list] {
            for (int u = 0; u < UPDATES; ++u) {
                for (int slot : list->live) {
                    list->records[slot].Update(0.016f);
                }
                benchmark::DoNotOptimize(list->records);
            }
        });
        rounds.add("pool churn", [pool, live, &picks] {
            for (int c = 0; c < CHURNS; ++c) {
                for (uint32_t pick : picks) {
                    cPoolHandle<Mover>& handle = (*live)[pick % live->size()];
                    pool->Free(handle.PackedId());
                    handle = pool->Alloc();
                    benchmark::DoNotOptimize(handle);
                }
            }
        });
        rounds.add("index list churn", [list, &picks] {
            for (int c = 0; c < CHURNS; ++c) {
                for (uint32_t pick : picks) {
                    list->release((int)(pick % list->live.size()));
                    benchmark::DoNotOptimize(list->alloc());
                }
            }
        });
        rounds.run(21);
    }
    for (int f = 0; f < 3; ++f) {
        std::printf("%d of %d records live (%d updates, %d Free and Alloc pairs a round):\n", fillings[f], CAPACITY,
                    UPDATES, CHURNS * CHURN_STEPS);
        all[f].printRatio("pool update", "index list update");
        all[f].printRatio("pool churn", "index list churn");
    }
    return 0;
}
