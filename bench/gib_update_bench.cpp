// A second of the giblet manager's frames with its pool full: 512 bursts in flight over a 32 x 32 level, each
// piece falling, swept through the level's cells and bouncing, the 400 pieces that found a model placed,
// dissolved and lit every frame. Its peer is the same manager without model pools: the same pieces' motion
// and sweeps with nothing to draw. Both throw their bursts from the same seed before each round (untimed),
// run in interleaved rounds, must leave their pieces in the same places, and the ratio of their medians is
// printed last.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/core/services/cWorldRoles.h"
#include "game/world/collision/cGridQueries.h"
#include "game/world/effects/cGib.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;

namespace {

const int SIDE = 32;
const int FRAMES_A_ROUND = 60;
const float FRAME_SECONDS = 1.0f / 60.0f;
const uint32_t SEED = 1234;

// The level's giblet sweep, as the world objects answer it; the other movers are not asked for here.
class GibSweeps final : public cCollisionRole {
public:
    explicit GibSweeps(const cLevel& level) : level(level) {}
    bool SlideMove(PVector3& position, const PVector3& target, float) override {
        return position = target, false;
    }
    bool SweepMovePlayer(PVector3& position, const PVector3& target) override {
        return position = target, false;
    }
    bool SweepMoveZombie(cZombie*, PVector3& position, const PVector3& target) override {
        return position = target, false;
    }
    bool SegmentHitsShapes(PVector3& position, const PVector3& target, float) override {
        return position = target, false;
    }
    bool SweepMoveGib(PVector3& position, const PVector3& target, float radius) override {
        return ::SweepMoveGib(level, position, target, radius);
    }
    cPoolHandle<cEntity> FindKickable(const PVector3&, float) override { return cPoolHandle<cEntity>(); }

private:
    const cLevel& level;
};

// What the bursts leave behind, to compare the two managers.
struct Outcome {
    uint32_t hash = 0;
    int32_t live = 0;
    bool operator==(const Outcome&) const = default;
};

// A giblet manager over the level; with models, its twenty pools made from small scenes built here.
struct Field {
    Field(cTestLevel& test, cAssetTable& assets, cRenderList& renderList, cHeapManager& heaps,
          bool withModels)
        : sweeps(test.level) {
        cGibManager::cBinding binding;
        binding.models.assets = &assets;
        binding.models.renderList = &renderList;
        binding.models.ioThread = &io;
        binding.models.files = &test.files;
        binding.models.heaps = &heaps;
        binding.collision = &sweeps;
        binding.level = &test.level;
        gibs.Bind(binding);
        gibs.Reset();
        io.Init();
        bool loaded = !withModels;
        for (int frame = 0; frame < 100 && !loaded; ++frame) {
            loaded = gibs.LoadAssets();
            while (io.RunNextJob()) {
            }
        }
        VRDX::Bench::mustSucceed(loaded);
    }

    // The pool emptied (the pieces back in their pools) and filled again from the seed.
    void Throw() {
        gibs.GetPool().Clear();
        VRDX::seedRandom(SEED);
        for (int burst = 0; burst < cGibManager::BURST_COUNT; ++burst) {
            const float x = 4.0f + (float)(burst % 28) * 2.0f;
            const float z = 4.0f + (float)(burst / 28 % 28) * 2.0f;
            VRDX::Bench::mustSucceed(gibs.Spawn(PVector3(x, 0.0f, z), PVector3(1.0f, 2.0f, -1.0f)).record !=
                                     nullptr);
        }
    }

    Outcome Frames(int frames) {
        for (int f = 0; f < frames; ++f) {
            gibs.Update(FRAME_SECONDS);
        }
        Outcome outcome;
        outcome.live = gibs.GetPool().Count();
        gibs.GetPool().ForEachLive([&outcome](cGib& gib) {
            for (int32_t i = 0; i < cGib::PIECE_COUNT; ++i) {
                const PVector3& p = gib.GetPiecePosition(i);
                outcome.hash = outcome.hash * 31u + (uint32_t)(p.x * 64.0f) + (uint32_t)(p.y * 4096.0f) +
                               (uint32_t)(p.z * 64.0f) * 7u;
            }
        });
        return outcome;
    }

    int32_t Models() {
        int32_t models = 0;
        gibs.GetPool().ForEachLive([&models](cGib& gib) {
            for (int32_t i = 0; i < cGib::PIECE_COUNT; ++i) {
                models += gib.GetPieceModel(i) != nullptr ? 1 : 0;
            }
        });
        return models;
    }

    cTkIOThread io;
    GibSweeps sweeps;
    cGibManager gibs;
};

// The twenty giblet rows: a root with one drawing node each, in a database of its own.
void MakeGibletRows(cAssetTable& assets) {
    for (int32_t row = cGibManager::FIRST_ASSET;
         row < cGibManager::FIRST_ASSET + cGibManager::MODEL_POOL_COUNT; ++row) {
        VRDX::PResult result = VRDX::PE_NO_ERROR;
        char name[32];
        std::snprintf(name, sizeof(name), "gib%d.vrdx", (int)row);
        const VRDX::PDatabaseKey id = VRDX::PDatabase::createDatabase(name, nullptr, &result);
        VRDX::PDatabase* database = VRDX::PLinkResolver::findDatabase(id);
        VRDX::Bench::mustSucceed(database != nullptr);
        VRDX::PRootNode* root = cDatabase::CreateRootNode(database, "piece", &result);
        VRDX::Bench::mustSucceed(root != nullptr &&
                                 cNode::CreateChildRenderNode(root, "box", &result) != nullptr);
        database->markLoaded();
        cAssetEntry* entry = assets.GetRow(row);
        entry->database = id;
        entry->node = root;
    }
}

} // namespace

int main() {
    static VRDX::PEngineRuntime engine;
    VRDX::Bench::mustSucceed(engine.start());
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    const VRDX::PDatabaseKey scene = VRDX::PDatabase::createDatabase("GlobalDB", nullptr, &result);
    VRDX::Bench::mustSucceed(
        cDatabase::CreateRootNode(VRDX::PLinkResolver::findDatabase(scene), "SceneRoot", &result) != nullptr);
    static cRenderList renderList;
    renderList.SetDatabase(scene);
    static cAssetTable assets;
    MakeGibletRows(assets);

    // An open level: every piece is swept through its cells and lands on the floor.
    static cTestLevel test;
    VRDX::Tools::GridWriter grid(SIDE, SIDE);
    test.files.files["field"] = grid.bytes();
    VRDX::Bench::mustSucceed(test.LoadAll("field"));
    static cEntityBinding entities;
    entities.level = &test.level;
    cEntity::Bind(&entities);
    static cHeapManager heaps;
    static const cHeapConfig HEAPS[HEAP_CHARACTERS + 1] = {
        {HEAP_KIND_LINEAR, "Static Heap", 4096},
        {HEAP_KIND_LINEAR, "Graphics", 4096},
        {HEAP_KIND_LINEAR, "Characters", 4 << 20},
    };
    VRDX::Bench::mustSucceed(heaps.Setup(HEAPS, HEAP_CHARACTERS + 1));

    static Field drawn(test, assets, renderList, heaps, true);
    static Field bare(test, assets, renderList, heaps, false);
    Outcome drawnOutcome;
    Outcome bareOutcome;
    VRDX::Bench::Rounds rounds;
    rounds.add(
        "GibUpdate", [&] { drawnOutcome = drawn.Frames(FRAMES_A_ROUND); },
        [&] {
            drawn.Throw();
            renderList.Clear();
        });
    rounds.add(
        "motion and sweeps only", [&] { bareOutcome = bare.Frames(FRAMES_A_ROUND); }, [&] { bare.Throw(); });
    rounds.run(21);
    benchmark::DoNotOptimize(drawnOutcome);
    benchmark::DoNotOptimize(bareOutcome);
    drawn.Throw();
    const int32_t models = drawn.Models();
    std::printf("512 giblet bursts (%d pieces with a model), %d frames a round:\n", (int)models,
                FRAMES_A_ROUND);
    if (!(drawnOutcome == bareOutcome) || drawnOutcome.live != cGibManager::BURST_COUNT || models == 0) {
        std::printf("  the two managers left different pieces\n");
        return 1;
    }
    rounds.printRatio("GibUpdate", "motion and sweeps only");
    drawn.gibs.GetPool().Clear();
    cEntity::Bind(nullptr);
    return 0;
}
