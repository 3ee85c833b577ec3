// One frame of 100 zombies packed in the 4 cells of a 2 x 2 block (a 10 x 10 lattice, each reach covering all
// four cells): every zombie asks SweepMoveZombie for its step, which walks the cells' lists, reads each other
// zombie's body through the zombie role and sweeps the two passes of the slide. The peer runs the same circle
// tests (SweepBodies, both passes of the slide) in a tight loop over an array of the same positions.
// Both run in interleaved rounds of 20 frames; the last line is the frame's time as a ratio of the peer's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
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

// One frame of the peer: the same circle tests over an array of the positions.
PVector3 CircleTestsFrame(const PVector3* positions, int frame) {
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
    return total;
}

// One frame of SweepMoveZombie over the level's cells.
PVector3 SweepMoveZombieFrame(Block& block, int frame) {
    PVector3 total(0.0f);
    for (int i = 0; i < ZOMBIES; ++i) {
        PVector3 position = block.zombies[i].GetPosition();
        (void)SweepMoveZombie(block.test.level, &block.role, (const cZombie*)&block.zombies[i], position,
                              position + StepOf(i, frame));
        total = total + position;
    }
    return total;
}

const int FRAMES_A_ROUND = 20;

} // namespace

int main() {
    PVector3 positions[ZOMBIES];
    for (int i = 0; i < ZOMBIES; ++i) {
        positions[i] = PositionOf(i);
    }
    auto block = std::make_unique<Block>();
    int peerFrame = 0;
    int sweepFrame = 0;
    VRDX::Bench::Rounds rounds;
    rounds.add("circle tests", [&] {
        for (int f = 0; f < FRAMES_A_ROUND; ++f, peerFrame = (peerFrame + 1) % FRAMES) {
            benchmark::DoNotOptimize(CircleTestsFrame(positions, peerFrame));
        }
    });
    rounds.add("SweepMoveZombie", [&] {
        for (int f = 0; f < FRAMES_A_ROUND; ++f, sweepFrame = (sweepFrame + 1) % FRAMES) {
            benchmark::DoNotOptimize(SweepMoveZombieFrame(*block, sweepFrame));
        }
    });
    rounds.run(31);
    std::printf("a frame of %d zombies in 4 cells (%d frames a round):\n", ZOMBIES, FRAMES_A_ROUND);
    rounds.printRatio("SweepMoveZombie", "circle tests");
    return 0;
}
