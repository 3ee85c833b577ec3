// A frame of the fire manager with its pool full: 512 burning fires on a 32 x 32 grid of flammable cells
// (every other cell alight, a checkerboard), each trying its four edge neighbours every frame. The game's
// lookup answers "does a fire hold this cell" from a per-cell entry; its peer walks the 512 slots for each
// ignite test, as the pool alone would. The two run in interleaved rounds on managers of their own, must end
// every round with the same burning cells, active count and loudness, and the ratio of their medians is
// printed last.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/world/effects/cFire.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;

namespace {

const int SIDE = 32;
const int FRAMES_A_ROUND = 16;
const float FRAME_SECONDS = 1.0f / 60.0f;

// What a frame leaves behind, to compare the two lookups.
struct Outcome {
    uint32_t cells = 0;                         // a hash of the cells that burn
    int32_t active = 0;
    float loudness = 0.0f;
    bool operator==(const Outcome&) const = default;
};

// The flammable grid and a full pool of burning fires over it.
struct Field {
    explicit Field(cFireManager::eLookup lookup) {
        VRDX::Tools::GridWriter grid(SIDE, SIDE);
        for (int row = 0; row < SIDE; ++row) {
            for (int column = 0; column < SIDE; ++column) {
                grid.cell(column, row).flammable = true;
                grid.cell(column, row).burnTime = 1.0e6f;
                grid.cell(column, row).spreadDelay = 0.0f;
            }
        }
        test.files.files["field"] = grid.bytes();
        VRDX::Bench::mustSucceed(test.LoadAll("field"));
        listener = PVector3(32.0f, 0.0f, 32.0f);
        cFireManager::cBinding binding;
        binding.level = &test.level;
        binding.cameras = &cameras;
        binding.listener = &listener;
        fires.Bind(binding);
        fires.SetLookup(lookup);
        fires.Clear();
    }

    void Light() {
        cEntityBinding* bound = &entities;
        entities.level = &test.level;
        cEntity::Bind(bound);
        fires.Clear();
        for (int row = 0; row < SIDE; ++row) {
            for (int column = (row & 1); column < SIDE; column += 2) {
                VRDX::Bench::mustSucceed(fires.Ignite(row * SIDE + column));
            }
        }
        VRDX::Bench::mustSucceed(fires.GetPool().Count() == cFireManager::FIRE_COUNT);
    }

    Outcome Frames(int frames) {
        cEntity::Bind(&entities);
        for (int f = 0; f < frames; ++f) {
            fires.Update(FRAME_SECONDS);
        }
        Outcome outcome;
        for (int cell = 0; cell < SIDE * SIDE; ++cell) {
            if (fires.FindCellFire(cell) != nullptr) {
                outcome.cells = outcome.cells * 31u + (uint32_t)cell;
            }
        }
        outcome.active = fires.GetActiveFires();
        outcome.loudness = fires.GetLoudness();
        return outcome;
    }

    cTestLevel test;
    cEntityBinding entities;
    cCameraSystem cameras;
    PVector3 listener;
    cFireManager fires;
};

} // namespace

int main() {
    static Field table(cFireManager::LOOKUP_CELL_TABLE);
    static Field scan(cFireManager::LOOKUP_SCAN);
    table.Light();
    scan.Light();
    Outcome tableOutcome;
    Outcome scanOutcome;
    VRDX::Bench::Rounds rounds;
    rounds.add("per-cell entry", [&] {
        tableOutcome = table.Frames(FRAMES_A_ROUND);
        benchmark::DoNotOptimize(tableOutcome);
    });
    rounds.add("slot scan", [&] {
        scanOutcome = scan.Frames(FRAMES_A_ROUND);
        benchmark::DoNotOptimize(scanOutcome);
    });
    rounds.run(31);
    std::printf("512 burning fires, %d frames a round:\n", FRAMES_A_ROUND);
    if (!(scanOutcome == tableOutcome) || tableOutcome.active != cFireManager::FIRE_COUNT) {
        std::printf("  the two lookups left different fires\n");
        return 1;
    }
    rounds.printRatio("per-cell entry", "slot scan");
    cEntity::Bind(nullptr);
    return 0;
}
