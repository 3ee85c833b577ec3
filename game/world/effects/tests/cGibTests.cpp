// The giblet manager over the demo content's twenty giblet pieces (rows 72 to 91): the bursts' throw, fall,
// bounces and stains against the recording collision and decals, the end at six seconds with the pieces back
// in their pools, the "Giblets" switch, the full pool and the role's launch that the loading screen uses.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/player/character/cCharacterModels.h"
#include "game/world/effects/cGib.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cCallLog.h"
#include "testing/game/cContentModelGround.h"
#include "testing/game/cGlobalScene.h"
#include "testing/game/cRecordingRoles.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

// A frame of a quarter second: 24 of them are exactly the bursts' six seconds.
constexpr float GIB_TEST_FRAME = 0.25f;
constexpr float GIB_TEST_SMALL_FRAME = 1.0f / 60.0f;
constexpr int32_t GIB_TEST_LOAD_FRAMES = 100;
constexpr uint32_t GIB_TEST_SLOT_ENTRIES = 4096;

/*
    The giblet manager over the demo content: the engine started in the
    generated content's folder, the global scene with its render list, the
    asset table, a Characters heap for the pools, an input/output thread the
    test runs by hand and the character models that build the pieces'
    animation; the recording roles stand in for the collision (pieces move
    freely) and the decals (each stain a line of the log).
*/
class cGibTest : public ::testing::Test, protected cContentModelGround {
protected:
    static constexpr cHeapConfig HEAPS[HEAP_CHARACTERS + 1] = {
        {HEAP_KIND_LINEAR, "Static Heap", 4096},
        {HEAP_KIND_LINEAR, "Graphics", 4096},
        {HEAP_KIND_LINEAR, "Characters", 8 << 20},
    };

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(HEAPS, HEAP_CHARACTERS + 1));
        slotMemory.assign(GIB_TEST_SLOT_ENTRIES, PAnimationSlotValue{});
        PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), GIB_TEST_SLOT_ENTRIES);
        cEntity::Bind(&entities);

        binding.models = ModelContext();
        binding.collision = &roles.collision;
        binding.decals = &roles.decals;
        binding.enabled = &enabled;
        gibs.Bind(binding);
        gibs.Reset();
    }

    void TearDown() override {
        gibs.GetPool().Clear();
        RunJobs();
        renderList.Flush();
        cEntity::Bind(nullptr);
        PAnimationNetworkInstance::setSlotBufferMemory(nullptr, 0);
        StopEngine();
    }

    // The manager's load, the thread running every queued job each frame; under ASSERT_NO_FATAL_FAILURE.
    void Load() {
        bool done = false;
        for (int frame = 0; frame < GIB_TEST_LOAD_FRAMES && !done; ++frame) {
            done = gibs.LoadAssets();
            RunJobs();
        }
        ASSERT_TRUE(done);
    }

    int32_t FreeModels() {
        int32_t free = 0;
        for (int32_t kind = 0; kind < cGibManager::MODEL_POOL_COUNT; ++kind) {
            free += gibs.GetModelPool(kind).GetFreeCount();
        }
        return free;
    }

    bool IsQueued(const PNode* node) const {
        for (int32_t i = 0; i < renderList.GetCount(); ++i) {
            if (renderList.GetNode(i) == node) {
                return true;
            }
        }
        return false;
    }

    Testing::PrintCapture capture;
    std::vector<PAnimationSlotValue> slotMemory;
    cEntityBinding entities;
    cCallLog log;
    cRecordingRoles roles{log};
    uint8_t enabled = 1;
    cGibManager::cBinding binding;
    cGibManager gibs;
};

} // namespace

// The load makes the twenty pools, one a row from 72, twenty pieces each; it answers true only once all are
// made.
TEST_F(cGibTest, TheLoadMakesTwentyPoolsOfTwentyFromRowSeventyTwo) {
    EXPECT_FALSE(gibs.LoadAssets()); // the first pool's job is queued
    EXPECT_EQ(gibs.GetLoadState(), cGibManager::LOAD_POOLS);
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(gibs.GetLoadState(), cGibManager::LOAD_DONE);
    for (int32_t kind = 0; kind < cGibManager::MODEL_POOL_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        const cModelPool& pool = gibs.GetModelPool(kind);
        EXPECT_EQ(pool.GetAssetId(), cGibManager::FIRST_ASSET + kind);
        EXPECT_EQ(pool.GetFreeCount(), cGibManager::MODELS_PER_POOL);
        ASSERT_NE(pool.GetItem(0), nullptr);
        EXPECT_NE(pool.GetItem(0)->GetNode(), nullptr) << "the row has a model";
    }
    EXPECT_TRUE(gibs.LoadAssets());
}

// A burst thrown without an impulse sends every piece up at 2.5 to 5 and sideways at most 3 from height 0.5
// at its position; an impulse adds to each axis.
TEST_F(cGibTest, APieceIsThrownUpAndSidewaysWithinItsRangesPlusTheImpulse) {
    ASSERT_NO_FATAL_FAILURE(Load());
    struct Case {
        PVector3 impulse;
    };
    const Case cases[] = {{PVector3(0.0f)}, {PVector3(-5.0f, 2.0f, 4.0f)}};
    const PVector3 at(12.0f, 0.0f, 7.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.impulse.x);
        float lowest = 10.0f;
        float highest = 0.0f;
        for (int32_t burst = 0; burst < 100; ++burst) {
            const cPoolHandle<cGib> gib = gibs.Spawn(at, c.impulse);
            ASSERT_NE(gib.record, nullptr);
            for (int32_t i = 0; i < cGib::PIECE_COUNT; ++i) {
                const PVector3 v = gib.record->GetPieceVelocity(i) - c.impulse;
                EXPECT_GE(v.y, 2.5f);
                EXPECT_LE(v.y, 5.0f);
                EXPECT_LE(std::fabs(v.x), 3.0f);
                EXPECT_LE(std::fabs(v.z), 3.0f);
                lowest = std::min(lowest, v.y);
                highest = std::max(highest, v.y);
                const PVector3& p = gib.record->GetPiecePosition(i);
                EXPECT_EQ(p.x, at.x);
                EXPECT_EQ(p.y, cGib::START_HEIGHT);
                EXPECT_EQ(p.z, at.z);
                EXPECT_GE(gib.record->GetPieceKind(i), 0);
                EXPECT_LT(gib.record->GetPieceKind(i), cGib::KIND_COUNT);
            }
            gibs.FreeGib(gib);
        }
        EXPECT_LT(lowest, 3.0f) << "the draws spread over the range";
        EXPECT_GT(highest, 4.5f);
    }
    EXPECT_EQ(FreeModels(), cGibManager::MODEL_POOL_COUNT * cGibManager::MODELS_PER_POOL);
}

// Pieces fall under gravity through the level's sweep, bounce off the floor (y 0, the vertical speed turned
// round and the whole velocity slowed), and a burst leaves at most three stains, each where a piece landed.
TEST_F(cGibTest, PiecesBounceAndABurstLeavesAtMostThreeStains) {
    ASSERT_NO_FATAL_FAILURE(Load());
    std::vector<cPoolHandle<cGib>> bursts;
    for (int32_t burst = 0; burst < 40; ++burst) {
        bursts.push_back(gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f, 2.0f, 0.0f)));
    }
    const std::vector<std::string> sweeps = (gibs.Update(GIB_TEST_SMALL_FRAME), log.Starting("SweepMoveGib"));
    ASSERT_EQ(sweeps.size(), 40u * cGib::PIECE_COUNT) << "every piece moves in its first frame";
    EXPECT_NE(sweeps[0].find(" 0.3"), std::string::npos) << sweeps[0];

    bool bounced = false;
    for (int32_t frame = 0; frame < 340; ++frame) {
        std::vector<PVector3> before;
        for (const cPoolHandle<cGib>& gib : bursts) {
            for (int32_t i = 0; i < cGib::PIECE_COUNT; ++i) {
                before.push_back(gib.record->GetPieceVelocity(i));
            }
        }
        gibs.Update(GIB_TEST_SMALL_FRAME);
        size_t k = 0;
        for (const cPoolHandle<cGib>& gib : bursts) {
            for (int32_t i = 0; i < cGib::PIECE_COUNT; ++i, ++k) {
                const PVector3 v = gib.record->GetPieceVelocity(i);
                EXPECT_GE(gib.record->GetPiecePosition(i).y, 0.0f);
                if (before[k].y < 0.0f && v.y > 0.0f) {
                    bounced = true;
                    // Falling at u after gravity, it leaves at -u times a factor of 0.3 to 0.6.
                    const float falling = before[k].y - cGib::GRAVITY * GIB_TEST_SMALL_FRAME;
                    EXPECT_GE(v.y, -falling * 0.3f - 1e-4f);
                    EXPECT_LE(v.y, -falling * 0.6f + 1e-4f);
                    EXPECT_EQ(gib.record->GetPiecePosition(i).y, 0.0f);
                }
            }
        }
    }
    EXPECT_TRUE(bounced);
    int32_t stains = 0;
    for (const cPoolHandle<cGib>& gib : bursts) {
        EXPECT_GE(gib.record->GetBloodDecals(), 1);
        EXPECT_LE(gib.record->GetBloodDecals(), cGib::BLOOD_STAINS);
        stains += gib.record->GetBloodDecals();
    }
    const std::vector<std::string> decals = log.Starting("AddBloodDecal");
    EXPECT_EQ((int32_t)decals.size(), stains);
    EXPECT_LT(stains, 40 * cGib::PIECE_COUNT) << "five pieces bounce many times, three stains at most";
    for (const std::string& line : decals) {
        EXPECT_NE(line.find(",0,"), std::string::npos) << "on the floor: " << line;
    }
}

// A piece low and slow stops moving (no more sweeps) while its model still dissolves with the burst's age;
// the spin the pieces share grows only while some piece moves.
TEST_F(cGibTest, ARestingPieceStopsButStillDissolves) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const cPoolHandle<cGib> gib = gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f));
    ASSERT_NE(gib.record, nullptr);
    // Bounces take the speed down to nothing within five seconds.
    for (int32_t frame = 0; frame < 300; ++frame) {
        gibs.Update(GIB_TEST_SMALL_FRAME);
    }
    for (int32_t i = 0; i < cGib::PIECE_COUNT; ++i) {
        EXPECT_FALSE(cGib::IsMoving(gib.record->GetPiecePosition(i), gib.record->GetPieceVelocity(i))) << i;
    }
    log.Clear();
    const float spin = gib.record->GetSpin();
    const PVector3 position = gib.record->GetPiecePosition(0);
    gibs.Update(GIB_TEST_SMALL_FRAME);
    EXPECT_TRUE(log.Starting("SweepMoveGib").empty());
    EXPECT_EQ(gib.record->GetSpin(), spin);
    EXPECT_EQ(gib.record->GetPiecePosition(0).x, position.x);
    EXPECT_EQ(gib.record->GetPiecePosition(0).z, position.z);
    // The model stands at the piece, a hundredth of its size, turned by the shared spin.
    for (int32_t i = 0; i < cGib::PIECE_COUNT; ++i) {
        const cStreamedModel* model = gib.record->GetPieceModel(i);
        ASSERT_NE(model, nullptr);
        const PTransform3 placed = model->GetTransform();
        const PVector3& p = gib.record->GetPiecePosition(i);
        EXPECT_NEAR(placed.col[3].x, p.x, 1e-4f);
        EXPECT_NEAR(placed.col[3].y, p.y, 1e-4f);
        EXPECT_NEAR(placed.col[3].z, p.z, 1e-4f);
        EXPECT_NEAR(placed.col[0].length(), cGib::MODEL_SCALE, 1e-5f);
        EXPECT_NEAR(placed.col[0].x, std::cos(spin) * cGib::MODEL_SCALE, 1e-5f);
    }
}

// At exactly six seconds a burst is still updated; the manager's next update ends it, frees its slot and
// gives its pieces back to their pools and out of the scene.
TEST_F(cGibTest, ABurstEndsOnTheFirstUpdatePastSixSeconds) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const int32_t allModels = FreeModels();
    const cPoolHandle<cGib> gib = gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f));
    ASSERT_NE(gib.record, nullptr);
    std::vector<const PNode*> nodes;
    for (int32_t i = 0; i < cGib::PIECE_COUNT; ++i) {
        ASSERT_NE(gib.record->GetPieceModel(i), nullptr);
        nodes.push_back(gib.record->GetPieceModel(i)->GetNode());
        EXPECT_TRUE(IsQueued(nodes.back()));
    }
    EXPECT_EQ(FreeModels(), allModels - cGib::PIECE_COUNT);
    for (int32_t frame = 0; frame < 24; ++frame) {
        gibs.Update(GIB_TEST_FRAME);
    }
    EXPECT_EQ(gib.record->GetAge(), cGib::LIFETIME);
    EXPECT_FALSE(gib.record->IsDone());
    EXPECT_TRUE(gib.IsValid());
    EXPECT_EQ(gibs.GetPool().Count(), 1);

    gibs.Update(GIB_TEST_FRAME);
    EXPECT_FALSE(gib.IsValid());
    EXPECT_EQ(gibs.GetPool().Count(), 0);
    EXPECT_EQ(FreeModels(), allModels);
    for (const PNode* node : nodes) {
        EXPECT_FALSE(IsQueued(node));
    }
}

// With "Giblets" off nothing is thrown and nothing moves; a full pool refuses the 513th burst; an empty model
// pool leaves a piece without a model, and it still moves.
TEST_F(cGibTest, OffFullAndEmptyPools) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const cPoolHandle<cGib> before = gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f));
    ASSERT_NE(before.record, nullptr);
    enabled = 0;
    EXPECT_EQ(gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f)).record, nullptr);
    EXPECT_EQ(gibs.GibSpawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f)).record, nullptr);
    gibs.Update(GIB_TEST_FRAME);
    EXPECT_EQ(before.record->GetAge(), 0.0f);
    EXPECT_TRUE(log.Starting("SweepMoveGib").empty());
    enabled = 1;
    gibs.Update(GIB_TEST_FRAME);
    EXPECT_EQ(before.record->GetAge(), GIB_TEST_FRAME);

    for (int32_t burst = 1; burst < cGibManager::BURST_COUNT; ++burst) {
        ASSERT_NE(gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f)).record, nullptr) << burst;
    }
    EXPECT_EQ(gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f)).record, nullptr);
    EXPECT_EQ(FreeModels(), 0) << "512 bursts take more than the 400 pieces";

    gibs.GetPool().Clear();
    EXPECT_EQ(FreeModels(), cGibManager::MODEL_POOL_COUNT * cGibManager::MODELS_PER_POOL);
    for (int32_t kind = 0; kind < cGibManager::MODEL_POOL_COUNT; ++kind) {
        while (gibs.GetModelPool(kind).Pop() != nullptr) {
        }
    }
    const cPoolHandle<cGib> bare = gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f));
    ASSERT_NE(bare.record, nullptr);
    const PVector3 start = bare.record->GetPiecePosition(0);
    gibs.Update(GIB_TEST_FRAME);
    EXPECT_EQ(bare.record->GetPieceModel(0), nullptr);
    EXPECT_NE(bare.record->GetPiecePosition(0).y, start.y);
    gibs.GetPool().Clear();
}

// The animated piece (kind 19) plays its clip through an instance made when it is thrown and given back with
// it.
TEST_F(cGibTest, TheAnimatedPieceHasItsInstanceWhileInFlight) {
    ASSERT_NO_FATAL_FAILURE(Load());
    cPoolHandle<cGib> gib;
    int32_t piece = -1;
    for (int32_t tries = 0; tries < 200 && piece < 0; ++tries) {
        gib = gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f));
        ASSERT_NE(gib.record, nullptr);
        for (int32_t i = 0; i < cGib::PIECE_COUNT && piece < 0; ++i) {
            if (gib.record->GetPieceKind(i) == cGib::ANIMATED_KIND &&
                gib.record->GetPieceModel(i) != nullptr) {
                piece = i;
            }
        }
        if (piece < 0) {
            gibs.FreeGib(gib);
        }
    }
    ASSERT_GE(piece, 0);
    cStreamedModel* model = gib.record->GetPieceModel(piece);
    EXPECT_NE(model->GetNetwork().instance, nullptr);
    EXPECT_GT(model->GetNetwork().clipLength, 0.0f);
    gibs.FreeGib(gib);
    EXPECT_EQ(model->GetNetwork().instance, nullptr);
}

// The loading screen's path: bursts taken from the pool and launched at a position without an impulse. Those
// launched before the first load have no pieces to show; the load gives them back and empties the pool, and
// those launched after it take pieces.
TEST_F(cGibTest, TheRolesLaunchBeforeAndAfterTheFirstLoad) {
    cGibManager& role = gibs;
    const auto launch = [&role](int32_t count) {
        for (int32_t burst = 0; burst < count; ++burst) {
            const cPoolHandle<cGib> gib = role.AllocGib();
            ASSERT_NE(gib.record, nullptr);
            EXPECT_TRUE(role.Launch(gib.record, PVector3(0.0f, 0.0f, -100.0f)));
            for (int32_t i = 0; i < cGib::PIECE_COUNT; ++i) {
                const PVector3& p = gib.record->GetPiecePosition(i);
                EXPECT_EQ(p.z, -100.0f);
                EXPECT_EQ(p.y, cGib::START_HEIGHT);
                EXPECT_GE(gib.record->GetPieceVelocity(i).y, 2.5f);
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(launch(3));
    EXPECT_EQ(gibs.GetPool().Count(), 3);
    EXPECT_EQ(gibs.GetPool().Record(0).GetPieceModel(0), nullptr);
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(gibs.GetPool().Count(), 0);

    const int32_t allModels = FreeModels();
    ASSERT_NO_FATAL_FAILURE(launch(3));
    EXPECT_EQ(FreeModels(), allModels - 3 * cGib::PIECE_COUNT);

    // The role's form: as many as the pool still holds, each at the position.
    cGibsRole& bursts = gibs;
    bursts.LaunchBursts(cGibManager::BURST_COUNT + 5, PVector3(0.0f, 0.0f, -100.0f));
    EXPECT_EQ(gibs.GetPool().Count(), cGibManager::BURST_COUNT);
    EXPECT_EQ(gibs.GetPool().Record(cGibManager::BURST_COUNT - 1).GetPiecePosition(0).z, -100.0f);
}

// The world's rules release every burst at the end of play and clear the count: a full pool is usable again.
TEST_F(cGibTest, ClearingThePoolAfterAFloodLeavesItWhole) {
    ASSERT_NO_FATAL_FAILURE(Load());
    for (int32_t burst = 0; burst < cGibManager::BURST_COUNT; ++burst) {
        ASSERT_NE(gibs.AllocGib().record, nullptr);
    }
    gibs.GetSystemPool()->Clear();
    EXPECT_EQ(gibs.GetPool().Count(), 0);
    for (int32_t burst = 0; burst < cGibManager::BURST_COUNT; ++burst) {
        ASSERT_NE(gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f)).record, nullptr) << burst;
    }
}

// The world's unload resets the live bursts' entities (their own handles gone) but leaves them in the pool:
// they still end at six seconds, each freeing its own slot and giving its pieces back.
TEST_F(cGibTest, BurstsResetByTheUnloadStillEndAndFreeTheirOwnSlots) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const int32_t allModels = FreeModels();
    const cPoolHandle<cGib> first = gibs.Spawn(PVector3(4.0f, 0.0f, 4.0f), PVector3(0.0f));
    ASSERT_NE(first.record, nullptr);
    gibs.Update(GIB_TEST_FRAME); // the second a frame younger
    const cPoolHandle<cGib> second = gibs.Spawn(PVector3(6.0f, 0.0f, 6.0f), PVector3(0.0f));
    ASSERT_NE(second.record, nullptr);
    gibs.ReleaseSystem();
    EXPECT_EQ(gibs.GetPool().Count(), 2);
    for (int32_t frame = 0; frame < 24; ++frame) {
        gibs.Update(GIB_TEST_FRAME);
    }
    EXPECT_FALSE(gibs.GetPool().IsLive(first.index));
    EXPECT_TRUE(gibs.GetPool().IsLive(second.index));
    gibs.Update(GIB_TEST_FRAME);
    EXPECT_EQ(gibs.GetPool().Count(), 0);
    EXPECT_EQ(FreeModels(), allModels);
}
