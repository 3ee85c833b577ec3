// One frame of 100, 200 and 400 zombies on a grid of ARENA1's size (16 x 12 cells): every zombie moves into
// another cell (SetPosition keeps the cell lists) and then sums the three flocking terms (separation,
// cohesion, alignment; one walk of each list for the three) over the lists of the 3 x 3 cells around it. The
// peer does the same frame without cell lists: it stores the positions and, for each zombie, walks all the
// others and keeps those in the 3 x 3 cells around it, with the same sums. The two run in interleaved rounds
// and the ratio of their medians is printed last for each size (the target for a frame of 100 is below
// 0.2 ms).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/entity/cZombieSteering.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;

namespace {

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

PVector3 MotionOf(int i) {
    return PVector3(0.1f * (float)(i % 7), 0.0f, 0.1f);
}

struct Sums {
    PVector3 apart = PVector3(0.0f);
    PVector3 centre = PVector3(0.0f);
    PVector3 heading = PVector3(0.0f);
    int32_t neighbours = 0;
};

// A grid of ARENA1's size (its cells without their scenes: the lists are all the frame uses), the entities'
// level bound to it, and the zombies listed.
struct Arena {
    explicit Arena(int count) : zombies(new cEntity[count]), count(count) {
        test.files.files["arena"] = VRDX::Tools::GridWriter(16, 12).bytes();
        VRDX::Bench::mustSucceed(test.LoadAll("arena"));
        binding.level = &test.level;
        cEntity::Bind(&binding);
        for (int i = 0; i < count; ++i) {
            VRDX::Bench::mustSucceed(
                zombies[i].Init(zombies.get(), (uint16_t)(i + 1), (uint16_t)i, PositionOf(i, 0)));
            zombies[i].SetKindFlags(cEntity::KIND_ZOMBIE);
            zombies[i].SetMotion(MotionOf(i));
        }
    }
    ~Arena() { cEntity::Bind(nullptr); }

    cTestLevel test;
    cEntityBinding binding;
    std::unique_ptr<cEntity[]> zombies;
    int count;
};

// The peer: the positions stored, and for each zombie all the others walked for those in the 3 x 3 cells.
Sums AllPairsFrame(std::vector<PVector3>& positions, const std::vector<PVector3>& motions, int frame) {
    const int count = (int)positions.size();
    for (int i = 0; i < count; ++i) {
        positions[i] = PositionOf(i, frame);
    }
    Sums total;
    for (int i = 0; i < count; ++i) {
        const int column = (int)(positions[i].x * 0.5f);
        const int row = (int)(positions[i].z * 0.5f);
        Sums sums;
        for (int j = 0; j < count; ++j) {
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
    return total;
}

// The frame over the cell lists: each zombie moved (SetPosition keeps the lists), then its terms summed over
// the 3 x 3 cells around it.
Sums CellListFrame(Arena& arena, int frame) {
    cLevel& level = arena.test.level;
    for (int i = 0; i < arena.count; ++i) {
        arena.zombies[i].SetPosition(PositionOf(i, frame));
    }
    Sums total;
    for (int i = 0; i < arena.count; ++i) {
        const cEntity& zombie = arena.zombies[i];
        cFlockSums sums;
        for (int32_t direction : {8, 0, 1, 2, 3, 4, 5, 6, 7}) {
            cZombieSteering::Flock(zombie, level.GetCellList(level.NeighbourCell(direction, zombie.GetCell())), sums);
        }
        total.apart = total.apart + sums.apart;
        total.neighbours += sums.neighbours;
    }
    return total;
}

const int FRAMES_A_ROUND = 32;

// Both frames in interleaved rounds for that many zombies; the two must find the same neighbours.
void Compare(int count) {
    Arena arena(count);
    std::vector<PVector3> positions(count);
    std::vector<PVector3> motions(count);
    for (int i = 0; i < count; ++i) {
        motions[i] = MotionOf(i);
    }
    int pairsFrame = 1;
    int listFrame = 1;
    int32_t pairsNeighbours = 0;
    int32_t listNeighbours = 0;
    VRDX::Bench::Rounds rounds;
    rounds.add("all pairs", [&] {
        for (int f = 0; f < FRAMES_A_ROUND; ++f, pairsFrame = (pairsFrame + 1) % FRAMES) {
            const Sums total = AllPairsFrame(positions, motions, pairsFrame);
            pairsNeighbours += total.neighbours;
            benchmark::DoNotOptimize(total);
        }
    });
    rounds.add("cell lists", [&] {
        for (int f = 0; f < FRAMES_A_ROUND; ++f, listFrame = (listFrame + 1) % FRAMES) {
            const Sums total = CellListFrame(arena, listFrame);
            listNeighbours += total.neighbours;
            benchmark::DoNotOptimize(total);
        }
    });
    rounds.run(31);
    std::printf("a frame of %d zombies (%d frames a round):\n", count, FRAMES_A_ROUND);
    if (arena.test.level.GetRefusedAdds() != 0 || listNeighbours != pairsNeighbours) {
        std::printf("  the cell lists and all pairs found different neighbours\n");
        return;
    }
    rounds.printRatio("cell lists", "all pairs");
}

} // namespace

int main() {
    for (int count : {100, 200, 400}) {
        Compare(count);
    }
    return 0;
}
