// The prop manager's level load and the models its props take and give back: the load's states one pool a
// frame, resuming at an unfinished pool, the job of the still pools (also when a full input/output queue first
// refuses it), the spawn points at the end; and each type's models and extra models out of their pools and back,
// with pools that the load left empty (no model touched).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "game/core/level/script/cScriptRecords.h"
#include "game/world/props/cPropManager.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using VRDX::PVector3;

namespace {

const cHeapConfig PROP_TEST_HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 0},
    {HEAP_KIND_LINEAR, "Graphics", 0},
    {HEAP_KIND_LINEAR, "Characters", 1 << 20},
    {HEAP_KIND_LINEAR, "Entities", 0},
    {HEAP_KIND_LINEAR, "World Data", 4096},
};

// A level script's root with three level objects: prop spawn points 2 and 149 and a weapon spawn point 5.
struct cPropTestRoot {
    cScriptNode node = {};
    cLevelObject objects[3] = {};

    cPropTestRoot() {
        node.objectOffset = (uint32_t)offsetof(cPropTestRoot, objects);
        node.objectCount = 3;
        const int32_t kinds[3] = {LEVEL_OBJECT_PROP_SPAWN, LEVEL_OBJECT_WEAPON_SPAWN, LEVEL_OBJECT_PROP_SPAWN};
        const int32_t points[3] = {2, 5, 149};
        for (int32_t i = 0; i < 3; ++i) {
            objects[i].kind = kinds[i];
            objects[i].spawnPoint = points[i];
            objects[i].column = i;
            objects[i].row = i;
        }
    }
};

void NoJob(uintptr_t, uintptr_t) {}

// The manager over the Characters heap and an input/output thread whose jobs the test runs by hand; no asset
// table, render list or character models: the still pools hold items without nodes, the animated ones none.
class PropLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(heaps.Setup(PROP_TEST_HEAPS, HEAP_WORLD_DATA + 1));
        io.Init();
        manager = std::make_unique<cPropManager>();
        Bind(&io);
    }

    void Bind(cTkIOThread* thread) {
        cPropBinding binding;
        binding.models.ioThread = thread;
        binding.models.heaps = &heaps;
        binding.effects.heaps = &heaps;
        manager->Bind(binding);
    }

    // Polls the load, running every queued job after each call, until it answers true.
    bool Load() {
        for (int32_t frame = 0; frame < 100; ++frame) {
            const bool done = manager->LoadAssets(&root.node);
            while (io.RunNextJob()) {
            }
            if (done) {
                return true;
            }
        }
        return false;
    }

    cHeapManager heaps;
    cTkIOThread io;
    cPropTestRoot root;
    std::unique_ptr<cPropManager> manager;
};

// The pools of states 1 to 11, in order.
const int32_t STEP_POOLS[] = {cPropManager::POOL_BAIT,         cPropManager::POOL_DYNAMITE,
                              cPropManager::POOL_MINE,         cPropManager::POOL_DEFENDED,
                              cPropManager::POOL_REMOTE,       cPropManager::POOL_TEDDY,
                              cPropManager::POOL_UFO,          cPropManager::POOL_CHAIR,
                              cPropManager::POOL_CHAIR_SECOND, cPropManager::POOL_EXPLOSION,
                              cPropManager::POOL_EXPLOSION_RING};

// Each frame makes one pool: its creation is queued, and the load stays at that state, asking again, until the
// job has run; then 13 waits for the job of the still pools, which sets 14; the last step installs the spawn
// points (only the prop spawn objects activate theirs) and goes back to 0.
TEST_F(PropLoadingTest, OnePoolAStateResumingUntilItIsDoneThenTheJobAndTheSpawnPoints) {
    EXPECT_FALSE(manager->LoadAssets(&root.node));
    for (int32_t state = 1; state <= 11; ++state) {
        SCOPED_TRACE(state);
        cModelPool& pool = manager->GetModelPool(STEP_POOLS[state - 1]);
        EXPECT_EQ(manager->GetLoadState(), state);
        EXPECT_TRUE(pool.IsLoading());
        EXPECT_FALSE(manager->LoadAssets(&root.node));     // unfinished: the same pool again
        EXPECT_EQ(manager->GetLoadState(), state);
        if (state < 11) {
            EXPECT_FALSE(manager->GetModelPool(STEP_POOLS[state]).IsLoading());
        }
        ASSERT_TRUE(io.RunNextJob());
        EXPECT_FALSE(io.RunNextJob());                      // one job a pool
        EXPECT_FALSE(manager->LoadAssets(&root.node));
        EXPECT_TRUE(pool.IsCreated());
    }
    EXPECT_EQ(manager->GetLoadState(), cPropManager::LOAD_JOB_STATE);
    EXPECT_FALSE(manager->LoadAssets(&root.node));
    EXPECT_EQ(manager->GetLoadState(), cPropManager::LOAD_JOB_STATE);
    EXPECT_FALSE(manager->GetModelPool(cPropManager::POOL_PROPANE).IsCreated());

    ASSERT_TRUE(io.RunNextJob());                           // the still pools
    EXPECT_EQ(manager->GetLoadState(), cPropManager::LOAD_DONE_STATE);
    for (int32_t pool = cPropManager::POOL_SWITCH_BUTTON; pool < cPropManager::MODEL_POOL_COUNT; ++pool) {
        EXPECT_TRUE(manager->GetModelPool(pool).IsCreated()) << pool;
    }
    EXPECT_EQ(manager->GetModelPool(cPropManager::POOL_PROPANE).GetCapacity(), 30);
    EXPECT_EQ(manager->GetModelPool(cPropManager::POOL_BLAST_RING).GetCapacity(), 100);
    EXPECT_FALSE(manager->GetEffectPool(cPropManager::EFFECT_TENDRILS).IsCreated());

    EXPECT_TRUE(manager->LoadAssets(&root.node));
    EXPECT_EQ(manager->GetLoadState(), 0);
    EXPECT_TRUE(manager->GetEffectPool(cPropManager::EFFECT_TENDRILS).IsCreated());
    EXPECT_EQ(manager->GetEffectPool(cPropManager::EFFECT_TRAILS).GetEffect(), 3);
    for (int32_t i = 0; i < cPropManager::SPAWN_POINT_COUNT; ++i) {
        EXPECT_EQ(manager->GetSpawnPoint(i).IsActive(), i == 2 || i == 149) << i;
    }

    // A later level keeps the made pools (nothing takes from their heap after the first load): only the job
    // runs again, and makes nothing.
    const cModelItem* barrel = manager->GetModelPool(cPropManager::POOL_PROPANE).GetItem(0);
    EXPECT_FALSE(manager->LoadAssets(&root.node));
    EXPECT_EQ(manager->GetLoadState(), cPropManager::LOAD_JOB_STATE);
    ASSERT_TRUE(io.RunNextJob());
    EXPECT_TRUE(manager->LoadAssets(&root.node));
    EXPECT_EQ(manager->GetModelPool(cPropManager::POOL_PROPANE).GetItem(0), barrel);
}

// A full input/output queue refuses the job: the load stays at 12 and queues it again on a later frame, rather
// than waiting at 13 for a job that will never run.
TEST_F(PropLoadingTest, AJobTheFullQueueRefusesIsQueuedAgain) {
    for (int32_t state = 1; state <= 11; ++state) {
        (void)manager->LoadAssets(&root.node);
        ASSERT_TRUE(io.RunNextJob()) << state;
    }
    int32_t filled = 0;
    while (io.AddJob(NoJob, 0, 0) >= 0) {
        ++filled;
    }
    EXPECT_EQ(filled, +cTkIOThread::MAX_JOBS);
    for (int32_t frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(manager->LoadAssets(&root.node));
        EXPECT_EQ(manager->GetLoadState(), 12) << frame;
    }
    ASSERT_TRUE(io.RunNextJob());                           // room for one
    EXPECT_FALSE(manager->LoadAssets(&root.node));
    EXPECT_EQ(manager->GetLoadState(), cPropManager::LOAD_JOB_STATE);
    ASSERT_TRUE(io.RunNextJob());                           // the last queued runs first: the still pools
    EXPECT_EQ(manager->GetLoadState(), cPropManager::LOAD_DONE_STATE);
    EXPECT_TRUE(manager->LoadAssets(&root.node));
    EXPECT_EQ(manager->GetLoadState(), 0);
}

// Without an input/output thread the asynchronous pools are passed by and the still pools made in place: the
// load ends in one frame.
TEST_F(PropLoadingTest, WithoutAThreadTheLoadEndsInOneFrame) {
    Bind(nullptr);
    EXPECT_TRUE(manager->LoadAssets(&root.node));
    EXPECT_EQ(manager->GetLoadState(), 0);
    EXPECT_FALSE(manager->GetModelPool(cPropManager::POOL_BAIT).IsCreated());
    EXPECT_TRUE(manager->GetModelPool(cPropManager::POOL_PROPANE).IsCreated());
    EXPECT_TRUE(manager->GetSpawnPoint(2).IsActive());
}

// Each type takes its model and extra models from their pools and gives every one back when released. The
// animated pools came out empty (no character models): those types hold no model and touch none; types 5, 10,
// 12 and 19 to 22 never hold one.
TEST_F(PropLoadingTest, EachTypeTakesItsModelsFromTheirPoolsAndGivesThemBack) {
    ASSERT_TRUE(Load());
    const int32_t none = -1;
    const struct {
        int32_t type;
        int32_t model;                          // the pool of the model; none
        int32_t extra;                          // the pool of the extra models; none
        int32_t extras;                         // how many
        bool secondGlow;
    } rows[] = {
        {PROP_PROPANE_RED, cPropManager::POOL_PROPANE, none, 0, false},
        {PROP_PROPANE_BLUE, cPropManager::POOL_PROPANE, none, 0, false},
        {PROP_DYNAMITE, none, cPropManager::POOL_BLAST_RING, 2, false},
        {PROP_BAIT, none, cPropManager::POOL_BAIT_GLOW, 1, true},
        {PROP_DEFENCE_OBJECT, none, none, 0, false},
        {PROP_NOXIOUS_GAS, none, none, 0, false},
        {PROP_FLAMMABLE_DYNAMITE, none, cPropManager::POOL_BLAST_RING, 2, false},
        {PROP_REMOTE_DYNAMITE, none, cPropManager::POOL_BLAST_RING, 2, false},
        {PROP_RENEWABLE_EXPLOSIVE, cPropManager::POOL_RENEWABLE, cPropManager::POOL_GLOW, 1, false},
        {PROP_KICKABLE_DEFENCE_OBJECT, none, cPropManager::POOL_GLOW, 1, false},
        {PROP_PLAYER_GIB, none, none, 0, false},
        {PROP_CARCASS, none, none, 0, false},
        {PROP_SUPER_ZOMBIE_GIB, none, none, 0, false},
        {PROP_SWITCH_DANCE, cPropManager::POOL_SWITCH_BUTTON, cPropManager::POOL_SWITCH_RIM, 1, false},
        {PROP_SWITCH_RAIN, cPropManager::POOL_SWITCH_BUTTON, cPropManager::POOL_SWITCH_RIM, 1, false},
        {PROP_SWITCH_REACTOR_LASERS, none, none, 0, false},
        {PROP_SWITCH_BLOSSOM, none, none, 0, false},
    };
    const auto freeCounts = [this] {
        std::vector<int32_t> counts;
        for (int32_t pool = 0; pool < cPropManager::MODEL_POOL_COUNT; ++pool) {
            counts.push_back(manager->GetModelPool(pool).GetFreeCount());
        }
        return counts;
    };
    const std::vector<int32_t> full = freeCounts();
    ASSERT_EQ(full[cPropManager::POOL_PROPANE], 30);
    ASSERT_EQ(full[cPropManager::POOL_BAIT], 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        const cPoolHandle<cProp> handle = manager->SpawnProp(row.type, PVector3(3.0f, 0.0f, 4.0f), 1, PVector3(0.0f));
        ASSERT_TRUE(handle.IsValid());
        const cProp* prop = handle.Get();
        std::vector<int32_t> expected = full;
        if (row.model != none) {
            --expected[row.model];
        }
        if (row.extra != none) {
            expected[row.extra] -= row.extras;
        }
        if (row.secondGlow) {
            --expected[cPropManager::POOL_BAIT_SECOND_GLOW];
        }
        EXPECT_EQ(freeCounts(), expected);
        EXPECT_EQ(prop->mpModel != nullptr, row.model != none);
        EXPECT_EQ(prop->mpExtra != nullptr, row.extras >= 1);
        EXPECT_EQ(prop->mpExtra2 != nullptr, row.extras == 2);
        EXPECT_EQ(prop->mpSecondGlow != nullptr, row.secondGlow);
        EXPECT_EQ(prop->mpChair, nullptr);
        EXPECT_EQ(manager->GetRenewable().IsValid(), row.type == PROP_RENEWABLE_EXPLOSIVE);
        manager->FreeProp(handle);
        EXPECT_EQ(freeCounts(), full);
        EXPECT_FALSE(manager->GetRenewable().IsValid());
    }
}

// The models' pulse by type, frame by frame: dynamite swings with a period of its fuse time over (1 - f) x 30
// (0.2 s at half its 3-second fuse, 0.4 s with three quarters left) and not at all with the whole fuse left; the mine
// and the remote explosive swing up to 1 whatever their fuse; bait and the renewable up to 3 while they spin,
// their spin starting again after 3 seconds.
TEST_F(PropLoadingTest, ThePulseSwingsByTypeAndQuickensAsTheFuseBurns) {
    ASSERT_TRUE(Load());
    constexpr float DT = 0.01f;
    const struct {
        int32_t type;
        float fuse;                             // below 0: as spawned
        float halfPeriod;                       // 0: no swing
    } rows[] = {
        {PROP_DYNAMITE, 1.5f, 0.2f},          {PROP_DYNAMITE, 2.25f, 0.4f},
        {PROP_DYNAMITE, -1.0f, 0.0f},         {PROP_FLAMMABLE_DYNAMITE, -1.0f, 1.0f},
        {PROP_REMOTE_DYNAMITE, 1.5f, 1.0f},   {PROP_BAIT, -1.0f, 3.0f},
        {PROP_RENEWABLE_EXPLOSIVE, -1.0f, 3.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        SCOPED_TRACE(row.fuse);
        const cPoolHandle<cProp> handle = manager->SpawnProp(row.type, PVector3(3.0f, 0.0f, 4.0f), 1, PVector3(0.0f));
        ASSERT_TRUE(handle.IsValid());
        cProp* prop = handle.Get();
        ASSERT_FLOAT_EQ(prop->GetFuseTime(), IsDynamitePropType(row.type) ? 3.0f : 0.0f);
        if (row.fuse >= 0.0f) {
            prop->SetFuse(row.fuse);
        }
        std::vector<float> turns;               // the times the pulse turned
        float highest = 0.0f;
        float spinAtEnd = 0.0f;
        uint8_t up = prop->mPulseUp;
        for (int32_t frame = 1; frame <= 700; ++frame) {
            prop->PlaceModels(DT);
            if (prop->mPulseUp != up) {
                turns.push_back((float)frame * DT);
                up = prop->mPulseUp;
            }
            highest = std::max(highest, prop->mPulse);
            spinAtEnd = prop->mSpin;
        }
        if (row.halfPeriod == 0.0f) {
            EXPECT_TRUE(turns.empty());
            EXPECT_EQ(highest, 0.0f);
        } else {
            ASSERT_GE(turns.size(), 2u);
            for (size_t i = 1; i < turns.size(); ++i) {
                EXPECT_NEAR(turns[i] - turns[i - 1], row.halfPeriod, 2.5f * DT) << i;
            }
            EXPECT_NEAR(highest, row.halfPeriod, 1.5f * DT);
        }
        const bool spins = row.type == PROP_BAIT || row.type == PROP_RENEWABLE_EXPLOSIVE;
        EXPECT_EQ(spinAtEnd > 0.0f, spins);
        EXPECT_LE(spinAtEnd, 3.0f + DT);        // 7 s of spin: started again twice
        manager->FreeProp(handle);
    }
}

} // namespace
