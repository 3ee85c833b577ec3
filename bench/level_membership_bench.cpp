// One frame of 100 zombies on ARENA1 (16 x 12 cells): every zombie moves into another cell (SetPosition keeps
// the cell lists) and then sums the three flocking terms (separation, cohesion, alignment) over the lists of
// the 3 x 3 cells around it. The peer does the same frame without cell lists: it stores the positions and,
// for each zombie, walks all the others and keeps those in the 3 x 3 cells around it, with the same sums.
// "ms_per_frame" is the time of one frame (the target is below 0.2 ms); "vs_peer" its ratio to the peer's,
// measured just before it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchCheck.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/entity/cZombieSteering.h"
#include "game/core/level/cCellList.h"
#include "game/core/level/cLevel.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/Arenas.h"

using VRDX::PVector3;

namespace {

const int ZOMBIES = 100;
const int FRAMES = 64;                          // positions cycle through this many frames

// Where zombie i stands in frame f: inside the arena's wall, one cell further along each frame.
PVector3 PositionOf(int i, int f) {
    const int columns = 14;
    const int rows = 10;
    const int cell = (i * 7 + f * 3) % (columns * rows);
    const float x = 2.0f * (float)(1 + cell % columns) + 0.25f + 0.015f * (float)(i % 100);
    const float z = 2.0f * (float)(1 + cell / columns) + 0.5f + 0.01f * (float)(f % 100);
    return PVector3(x, 0.0f, z);
}

struct Sums {
    PVector3 apart = PVector3(0.0f);
    PVector3 centre = PVector3(0.0f);
    PVector3 heading = PVector3(0.0f);
    int32_t neighbours = 0;
};

// ARENA1 loaded, the entities' level bound to it, and 100 zombies listed.
struct Arena {
    Arena() {
        test.files.files["arena"] = VRDX::Tools::Arenas::all()[0].second.bytes();
        VRDX::Bench::mustSucceed(test.LoadAll("arena"));
        binding.level = &test.level;
        cEntity::Bind(&binding);
        for (int i = 0; i < ZOMBIES; ++i) {
            VRDX::Bench::mustSucceed(zombies[i].Init(zombies, (uint16_t)(i + 1), (uint16_t)i, PositionOf(i, 0)));
            zombies[i].SetKindFlags(cEntity::KIND_ZOMBIE);
            zombies[i].SetMotion(PVector3(0.1f * (float)(i % 7), 0.0f, 0.1f));
        }
    }
    ~Arena() { cEntity::Bind(nullptr); }

    cTestLevel test;
    cEntityBinding binding;
    cEntity zombies[ZOMBIES];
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

void BM_AllPairsFrame(benchmark::State& state) {
    std::vector<PVector3> positions(ZOMBIES);
    std::vector<PVector3> motions(ZOMBIES);
    for (int i = 0; i < ZOMBIES; ++i) {
        motions[i] = PVector3(0.1f * (float)(i % 7), 0.0f, 0.1f);
    }
    int frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < ZOMBIES; ++i) {
            positions[i] = PositionOf(i, frame);
        }
        Sums total;
        for (int i = 0; i < ZOMBIES; ++i) {
            const int column = (int)(positions[i].x * 0.5f);
            const int row = (int)(positions[i].z * 0.5f);
            Sums sums;
            for (int j = 0; j < ZOMBIES; ++j) {
                const int dColumn = (int)(positions[j].x * 0.5f) - column;
                const int dRow = (int)(positions[j].z * 0.5f) - row;
                if (j == i || dColumn < -1 || dColumn > 1 || dRow < -1 || dRow > 1) {
                    continue;
                }
                const PVector3 d = positions[j] - positions[i];
                if (d.lengthSquared() < cZombieSteering::SEPARATION_DISTANCE_SQUARED) {
                    sums.apart = sums.apart - d;
                }
                sums.centre = sums.centre + positions[j];
                sums.heading = sums.heading + motions[j];
                ++sums.neighbours;
            }
            total.apart = total.apart + sums.apart;
            total.neighbours += sums.neighbours;
        }
        benchmark::DoNotOptimize(total);
        frame = (frame + 1) % FRAMES;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds, true);
}

void BM_CellListFrame(benchmark::State& state) {
    auto arena = std::make_unique<Arena>();
    cLevel& level = arena->test.level;
    int frame = 1;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < ZOMBIES; ++i) {
            arena->zombies[i].SetPosition(PositionOf(i, frame));
        }
        Sums total;
        for (int i = 0; i < ZOMBIES; ++i) {
            const cEntity& zombie = arena->zombies[i];
            Sums sums;
            for (int32_t direction : {8, 0, 1, 2, 3, 4, 5, 6, 7}) {
                const cCellList* list = level.GetCellList(level.NeighbourCell(direction, zombie.GetCell()));
                sums.apart = cZombieSteering::Separation(zombie, list, sums.apart);
                cZombieSteering::Cohesion(zombie, list, sums.neighbours, sums.centre);
                sums.heading = cZombieSteering::Alignment(zombie, list, sums.heading);
            }
            total.apart = total.apart + sums.apart;
            total.neighbours += sums.neighbours;
        }
        benchmark::DoNotOptimize(total);
        frame = (frame + 1) % FRAMES;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (level.GetRefusedAdds() != 0) {
        state.SkipWithError("a cell list refused a zombie");
    }
    report(state, seconds, false);
}

} // namespace

BENCHMARK(BM_AllPairsFrame);
BENCHMARK(BM_CellListFrame);

BENCHMARK_MAIN();
