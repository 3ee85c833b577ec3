// A frame of the fire manager with its pool full: 512 burning fires on a 32 x 32 grid of flammable cells
// (every other cell alight, a checkerboard), each trying its four edge neighbours every frame. The game's
// manager (its pool of fire records, the per-cell entry that says which fire holds a cell, the level's cell
// records) runs against a peer written for this one job as a good engineer would: the cells' fields copied
// into flat arrays, the fires as structure-of-arrays slots with a bit mask of the live ones (the first free
// slot found by a bit scan, as the pool takes the first free one), and a per-cell table of the fire on each
// cell, so an ignite test reads one entry and the neighbours come from the cell index without any world
// position. It follows the same rules (the state from the age before the age grows, smouldering fires keep
// their cell, out fires are freed, spreading to edge neighbours whose delay is below the fire's age, the
// loudness from the listener), so it is the work the manager must do without its generality. The two run in
// interleaved rounds on fields of their own, must end every round with the same burning cells and active
// count and the same loudness, and the ratio of their medians is printed last.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/core/level/cLevel.h"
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

// The peer: the same frame over flat arrays and a per-cell table of the fire on each cell.
class PeerFires {
public:
    static constexpr int32_t SLOTS = cFireManager::FIRE_COUNT;
    static constexpr int32_t CELLS = SIDE * SIDE;

    // The cells' fields and centres copied from the level the manager's field loaded.
    explicit PeerFires(const cLevel& level) {
        for (int32_t cell = 0; cell < CELLS; ++cell) {
            const cGridCell* record = level.GetCell(cell);
            VRDX::Bench::mustSucceed(record != nullptr);
            flammable[cell] = record->flammable != 0;
            burnTime[cell] = record->burnTime;
            spreadDelay[cell] = record->spreadDelay;
            smoulderTime[cell] = record->smoulderTime;
            const cLevel::cCellCentre* centre = level.GetCellCentre(cell);
            centres[cell] = centre != nullptr ? PVector3(centre->x, centre->y, centre->z)
                                              : level.CellToWorld(cell % SIDE, cell / SIDE);
        }
    }

    void Clear() {
        std::fill(std::begin(live), std::end(live), 0ull);
        std::fill(std::begin(cellFire), std::end(cellFire), (int16_t)-1);
    }

    bool Ignite(int32_t cell) {
        if (cell < 0 || cell >= CELLS || !flammable[cell] || cellFire[cell] >= 0) {
            return false;
        }
        int32_t slot = -1;
        for (int32_t word = 0; word < SLOTS / 64; ++word) {
            if (live[word] != ~0ull) {
                slot = word * 64 + __builtin_ctzll(~live[word]);
                break;
            }
        }
        if (slot < 0) {
            return false;
        }
        live[slot / 64] |= 1ull << (slot % 64);
        age[slot] = 0.0f;
        intensity[slot] = 0.0f;
        state[slot] = cFire::STATE_IGNITING;
        fireCell[slot] = cell;
        cellFire[cell] = (int16_t)slot;
        return true;
    }

    void Light() {
        Clear();
        for (int row = 0; row < SIDE; ++row) {
            for (int column = (row & 1); column < SIDE; column += 2) {
                VRDX::Bench::mustSucceed(Ignite(row * SIDE + column));
            }
        }
    }

    Outcome Frames(int frames, const PVector3& listener) {
        for (int f = 0; f < frames; ++f) {
            Frame(FRAME_SECONDS, listener);
        }
        Outcome outcome;
        for (int32_t cell = 0; cell < CELLS; ++cell) {
            if (cellFire[cell] >= 0) {
                outcome.cells = outcome.cells * 31u + (uint32_t)cell;
            }
        }
        outcome.active = active;
        outcome.loudness = loudness;
        return outcome;
    }

private:
    template <typename Visit> void ForEachLive(Visit visit) {
        for (int32_t word = 0; word < SLOTS / 64; ++word) {
            for (uint64_t bits = live[word]; bits != 0; bits &= bits - 1) {
                visit(word * 64 + __builtin_ctzll(bits));
            }
        }
    }

    void Frame(float dt, const PVector3& listener) {
        ForEachLive([&](int32_t slot) {
            const int32_t cell = fireCell[slot];
            const float burn = burnTime[cell];
            const float a = age[slot];
            if (a < cFire::IGNITE_SECONDS) {
                state[slot] = cFire::STATE_IGNITING;
                intensity[slot] = 4.0f * a;
            } else if (burn <= 0.0f || a < burn + cFire::IGNITE_SECONDS) {
                state[slot] = cFire::STATE_BURNING;
                intensity[slot] = 1.0f;
            } else if (a < burn + cFire::IGNITE_SECONDS + cFire::DYING_SECONDS) {
                state[slot] = cFire::STATE_DYING;
                intensity[slot] = 1.0f - (a - cFire::IGNITE_SECONDS - burn) * 0.5f;
            } else if (a < burn + cFire::IGNITE_SECONDS + cFire::DYING_SECONDS + smoulderTime[cell]) {
                state[slot] = cFire::STATE_SMOULDERING;
                intensity[slot] = 0.0f;
            } else {
                state[slot] = cFire::STATE_OUT;
                intensity[slot] = 0.0f;
            }
            age[slot] = a + dt;
        });
        active = 0;
        float sum = 0.0f;
        ForEachLive([&](int32_t slot) {
            if (state[slot] == cFire::STATE_SMOULDERING) {
                return;
            }
            const int32_t cell = fireCell[slot];
            if (state[slot] == cFire::STATE_OUT) {
                live[slot / 64] &= ~(1ull << (slot % 64));
                cellFire[cell] = -1;
                return;
            }
            const int32_t column = cell % SIDE;
            const int32_t row = cell / SIDE;
            const int32_t next[4] = {std::max(row - 1, 0) * SIDE + column, row * SIDE + std::min(column + 1, SIDE - 1),
                                     std::min(row + 1, SIDE - 1) * SIDE + column, row * SIDE + std::max(column - 1, 0)};
            for (const int32_t neighbour : next) {
                if (flammable[neighbour] && spreadDelay[neighbour] < age[slot]) {
                    (void)Ignite(neighbour);
                }
            }
            const float near = cFireManager::HEARING_DISTANCE - (listener - centres[cell]).length();
            if (near > 0.0f) {
                sum += near * intensity[slot] / cFireManager::HEARING_DISTANCE;
            }
            ++active;
        });
        loudness = std::min(sum, 1.0f);
    }

    // Per cell.
    bool flammable[CELLS] = {};
    float burnTime[CELLS] = {};
    float spreadDelay[CELLS] = {};
    float smoulderTime[CELLS] = {};
    PVector3 centres[CELLS];
    int16_t cellFire[CELLS] = {};               // the slot of the fire on the cell, -1 none
    // Per fire slot.
    uint64_t live[SLOTS / 64] = {};
    float age[SLOTS] = {};
    float intensity[SLOTS] = {};
    int32_t state[SLOTS] = {};
    int32_t fireCell[SLOTS] = {};
    int32_t active = 0;
    float loudness = 0.0f;
};

} // namespace

int main() {
    static Field game(cFireManager::LOOKUP_CELL_TABLE);
    static PeerFires peer(game.test.level);
    game.Light();
    peer.Light();
    Outcome gameOutcome;
    Outcome peerOutcome;
    VRDX::Bench::Rounds rounds;
    rounds.add("fire manager", [&] {
        gameOutcome = game.Frames(FRAMES_A_ROUND);
        benchmark::DoNotOptimize(gameOutcome);
    });
    rounds.add("flat per-cell peer", [&] {
        peerOutcome = peer.Frames(FRAMES_A_ROUND, game.listener);
        benchmark::DoNotOptimize(peerOutcome);
    });
    rounds.run(31);
    std::printf("512 burning fires, %d frames a round:\n", FRAMES_A_ROUND);
    if (peerOutcome.cells != gameOutcome.cells || peerOutcome.active != gameOutcome.active ||
        std::fabs(peerOutcome.loudness - gameOutcome.loudness) > 1e-5f ||
        gameOutcome.active != cFireManager::FIRE_COUNT) {
        std::printf("  the manager and its peer left different fires\n");
        return 1;
    }
    rounds.printRatio("fire manager", "flat per-cell peer");
    cEntity::Bind(nullptr);
    return 0;
}
