// One frame of 100 zombies packed in the 4 cells of a 2 x 2 block (a 10 x 10 lattice, each reach covering all
// four cells): every zombie asks SweepMoveZombie for its step, which walks the cells' lists, reads each other
// zombie's body through the zombie role and sweeps the two passes of the slide. The peer runs the same circle
// tests (SweepBodies, both passes of the slide) in a tight loop over an array of the same positions.
// "ms_per_frame" is the time of one frame; "vs_peer" its ratio to the peer's, measured just before it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <chrono>
#include <memory>

#include "bench/BenchCheck.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/world/collision/cCollisionSweeps.h"
#include "game/world/collision/cGridQueries.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;

namespace {

const int ZOMBIES = 100;
const int FRAMES = 64;                          // steps cycle through this many frames

// Zombie i on the lattice in x and z from 3.05 to 4.76: the block of cells 1 and 2 of an 8 x 8 grid.
PVector3 PositionOf(int i) {
    return PVector3(3.05f + 0.19f * (float)(i % 10), 0.0f, 3.05f + 0.19f * (float)(i / 10));
}

PVector3 StepOf(int i, int f) {
    const float angle = 0.1f * (float)(i * 7 + f);
    return PVector3(0.05f * std::cos(angle), 0.0f, 0.05f * std::sin(angle));
}

// The zombie role over the bench's entities: every body answers its entity's position, none is skipped.
class cBenchZombies final : public cNullZombies {
public:
    explicit cBenchZombies(cEntity* entities) : mEntities(entities) {}
    cZombie* AsZombie(cEntity* entity) override {
        return entity >= mEntities && entity < mEntities + ZOMBIES ? (cZombie*)entity : nullptr;
    }
    PVector3 GetBodyPosition(const cZombie* zombie) override { return ((const cEntity*)zombie)->GetPosition(); }
    bool IsSweptThrough(const cZombie*) override { return false; }

private:
    cEntity* mEntities;
};

struct Block {
    Block() : role(zombies) {
        test.files.files["grid"] = VRDX::Tools::GridWriter(8, 8).bytes();
        VRDX::Bench::mustSucceed(test.LoadAll("grid"));
        binding.level = &test.level;
        cEntity::Bind(&binding);
        for (int i = 0; i < ZOMBIES; ++i) {
            VRDX::Bench::mustSucceed(zombies[i].Init(zombies, (uint16_t)(i + 1), (uint16_t)i, PositionOf(i)));
            zombies[i].SetKindFlags(cEntity::KIND_ZOMBIE);
        }
    }
    ~Block() { cEntity::Bind(nullptr); }

    cTestLevel test;
    cEntityBinding binding;
    cEntity zombies[ZOMBIES];
    cBenchZombies role;
};

double peerMilliseconds = 0;

void report(benchmark::State& state, double seconds, bool peer) {
    const double milliseconds = seconds * 1e3 / (double)state.iterations();
    state.counters["ms_per_frame"] = milliseconds;
    if (peer) {
        peerMilliseconds = milliseconds;
    } else if (peerMilliseconds > 0) {
        state.counters["vs_peer"] = milliseconds / peerMilliseconds;
    }
}

// The circle tests of one pass: every other body.
bool SweepOthers(const PVector3* positions, int self, const PVector3& start, const PVector3& delta,
                 cSweepContact& contact) {
    bool hit = false;
    for (int j = 0; j < ZOMBIES; ++j) {
        if (j != self) {
            hit |= SweepBodies(positions[j], 1.0f, start, delta, contact);
        }
    }
    return hit;
}

void BM_CircleTestsFrame(benchmark::State& state) {
    PVector3 positions[ZOMBIES];
    for (int i = 0; i < ZOMBIES; ++i) {
        positions[i] = PositionOf(i);
    }
    int frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PVector3 total(0.0f);
        for (int i = 0; i < ZOMBIES; ++i) {
            PVector3 position = positions[i];
            const PVector3 delta = StepOf(i, frame);
            cSweepContact contact;
            if (SweepOthers(positions, i, position, delta, contact)) {
                const float t = contact.time <= 1.0f ? contact.time : 1.0f;
                position = position + delta * t;
                const float along = (1.0f - t) * (delta.x * contact.slideX + delta.z * contact.slideZ);
                const PVector3 slide(contact.slideX * along, 0.0f, contact.slideZ * along);
                cSweepContact second;
                const bool hit = SweepOthers(positions, i, position, slide, second);
                position = position + slide * (hit && second.time <= 1.0f ? second.time : 1.0f);
            } else {
                position = position + delta;
            }
            total = total + position;
        }
        benchmark::DoNotOptimize(total);
        frame = (frame + 1) % FRAMES;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds, true);
}

void BM_SweepMoveZombieFrame(benchmark::State& state) {
    auto block = std::make_unique<Block>();
    int frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PVector3 total(0.0f);
        for (int i = 0; i < ZOMBIES; ++i) {
            PVector3 position = block->zombies[i].GetPosition();
            (void)SweepMoveZombie(block->test.level, &block->role, (const cZombie*)&block->zombies[i], position,
                                  position + StepOf(i, frame));
            total = total + position;
        }
        benchmark::DoNotOptimize(total);
        frame = (frame + 1) % FRAMES;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds, false);
}

} // namespace

BENCHMARK(BM_CircleTestsFrame);
BENCHMARK(BM_SweepMoveZombieFrame);

BENCHMARK_MAIN();
