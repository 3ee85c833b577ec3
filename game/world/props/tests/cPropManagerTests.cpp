// The prop manager's spawning and release over plain records (no level, no models): the bait list and its cap,
// the set-up by type (fuses, health, switches without a model), the turn towards a start velocity, the
// defended object in versus play, the remote count, the ring's detonation past stale handles, and the spawn
// points that only kind-3 level objects activate.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/scene/math/PRandom.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/props/cPropManager.h"
#include "game/world/props/cPropSeam.h"

using namespace VRDX;

namespace {

// Vectors as lists of floats, which the expectations compare and print.
std::vector<float> F(const PVector3& v) { return {v.x, v.y, v.z}; }
std::vector<float> F(const PVector4& v) { return {v.x, v.y, v.z, v.w}; }
std::vector<float> F(float x, float y, float z) { return {x, y, z}; }
std::vector<float> F(float x, float y, float z, float w) { return {x, y, z, w}; }

// The game link as a log of its sounds, with the player mode the test sets.
class cPropTestLink final : public cPropGameLink {
public:
    void PlaySfx(const char* name) override { sounds.push_back(name); }
    int32_t GetPlayersMode() override { return playersMode; }

    std::vector<std::string> sounds;
    int32_t playersMode = 0;
};

class PropManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        cPropBinding binding;
        binding.game = &link;
        manager.Bind(binding);
        manager.FixFuseTimes();
    }
    void TearDown() override {
        manager.GetPool().ReleaseAll();
        tweak::iMaxBaitObjects.Reset();
        tweak::kfDynamiteExplodeTime.Reset();
    }

    cPoolHandle<cProp> Spawn(int32_t type, const PVector3& velocity = PVector3(0.0f)) {
        return manager.SpawnProp(type, PVector3(3.0f, 0.0f, 5.0f), 0, velocity);
    }
    std::vector<cProp*> BaitList() const {
        std::vector<cProp*> list;
        for (int32_t i = 0; i < manager.GetBaitCount(); ++i) {
            list.push_back(manager.GetBait(i).record);
        }
        return list;
    }

    cPropTestLink link;
    cPropManager manager;
};

TEST_F(PropManagerTest, BaitListKeepsSpawnOrderAndEvictsTheOldestAtTheLimit) {
    // A limit above the list's 15 slots is capped at 15 instead of running past the list.
    struct cCase {
        int32_t limit;
        int32_t spawned;
        int32_t kept;
    };
    const cCase cases[] = {{5, 5, 5}, {5, 6, 5}, {5, 9, 5}, {1, 3, 1}, {20, 16, 15}, {15, 15, 15}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", spawned " << c.spawned);
        tweak::iMaxBaitObjects.SetInt(c.limit, false);
        std::vector<cPoolHandle<cProp>> baits;
        for (int32_t i = 0; i < c.spawned; ++i) {
            baits.push_back(Spawn(PROP_BAIT));
            ASSERT_TRUE(baits.back().IsValid());
        }
        std::vector<cProp*> newest;
        for (int32_t i = c.spawned - c.kept; i < c.spawned; ++i) {
            newest.push_back(baits[i].record);
            EXPECT_TRUE(baits[i].IsValid());
        }
        for (int32_t i = 0; i < c.spawned - c.kept; ++i) {
            EXPECT_FALSE(baits[i].IsValid()) << "bait " << i << " should have made room";
        }
        EXPECT_EQ(BaitList(), newest);
        EXPECT_EQ(manager.GetPool().Count(), c.kept);
        manager.GetPool().ReleaseAll();
        manager.GetPool().Clear();
        EXPECT_EQ(manager.GetBaitCount(), 0);
    }
}

TEST_F(PropManagerTest, AFreedBaitLeavesTheListAndTheLaterOnesMoveUp) {
    const cPoolHandle<cProp> first = Spawn(PROP_BAIT);
    const cPoolHandle<cProp> second = Spawn(PROP_BAIT);
    const cPoolHandle<cProp> barrel = Spawn(PROP_PROPANE_RED);
    const cPoolHandle<cProp> third = Spawn(PROP_BAIT);
    EXPECT_EQ(BaitList(), (std::vector<cProp*>{first.record, second.record, third.record}));

    manager.FreeProp(second);
    manager.FreeProp(barrel);
    EXPECT_EQ(BaitList(), (std::vector<cProp*>{first.record, third.record}));
    // The slot the freed bait left is taken by the next one, which goes to the end of the list.
    const cPoolHandle<cProp> fourth = Spawn(PROP_BAIT);
    EXPECT_EQ(BaitList(), (std::vector<cProp*>{first.record, third.record, fourth.record}));
}

TEST_F(PropManagerTest, SetupByTypeLightsOnlyDynamiteAndGivesEachTypeItsHealth) {
    struct cCase {
        int32_t type;
        bool armed;
        float fuse;
        float health;
        float maxHealth;
    };
    const cCase cases[] = {
        {PROP_PROPANE_RED, false, 0.0f, 0.0f, 0.0f},
        {PROP_DYNAMITE, true, 3.0f, 0.0f, 0.0f},
        {PROP_FLAMMABLE_DYNAMITE, false, 3.0f, 0.0f, 0.0f},
        {PROP_REMOTE_DYNAMITE, false, 3.0f, 0.0f, 0.0f},
        {PROP_DEFENCE_OBJECT, false, 0.0f, 1200.0f, 1200.0f},
        {PROP_KICKABLE_DEFENCE_OBJECT, false, 0.0f, 1200.0f, 1200.0f},
        {PROP_NOXIOUS_GAS, false, 0.0f, 8.0f, 8.0f},
        {PROP_SWITCH_DANCE, false, 0.0f, 0.0f, 0.0f},
    };
    // The table's fuse was fixed once: a later change of the tweakable does not reach it.
    tweak::kfDynamiteExplodeTime.SetFloat(7.0f, false);
    manager.FixFuseTimes();
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const cPoolHandle<cProp> handle = Spawn(c.type);
        ASSERT_TRUE(handle.IsValid());
        const cProp& prop = *handle.Get();
        EXPECT_EQ(prop.GetType(), c.type);
        EXPECT_EQ(prop.IsArmed(), c.armed);
        EXPECT_EQ(prop.GetFuse(), c.fuse);
        EXPECT_EQ(prop.GetFuseTime(), c.fuse);
        EXPECT_EQ(prop.GetHealth(), c.health);
        EXPECT_EQ(prop.GetMaxHealth(), c.maxHealth);
        EXPECT_TRUE(prop.IsKind(cEntity::KIND_PROP));
        EXPECT_EQ(F(prop.GetVelocity()), F(0.0f, 0.0f, 0.0f));
        // Gas is never lit and has no chain count of its own; everything else starts at chain 1.
        EXPECT_EQ(prop.GetChain(), c.type == PROP_NOXIOUS_GAS ? 0 : 1);
    }
    // Only the blocking types carry shapes: the dynamite's circle and the defended character's box.
    EXPECT_EQ(manager.GetPool().GetHandle(1).Get()->GetShapes()->count, 1);
    EXPECT_EQ(manager.GetPool().GetHandle(4).Get()->GetShapes()->local[0].type, cCollisionShapeSet::AABB);
    EXPECT_EQ(manager.GetPool().GetHandle(0).Get()->GetShapes(), nullptr);
}

TEST_F(PropManagerTest, AStartVelocityTurnsThePropWithoutBeingKept) {
    const PVector3 at(3.0f, 0.0f, 5.0f);
    const cPoolHandle<cProp> still = Spawn(PROP_DYNAMITE);
    const PMatrix4& resting = still.Get()->GetWorldMatrix();
    EXPECT_EQ(F(resting.getCol(0)), F(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(F(resting.getCol(2)), F(0.0f, 0.0f, 1.0f, 0.0f));

    const PVector3 velocity(2.0f, 3.0f, -4.0f);
    const cPoolHandle<cProp> thrown = Spawn(PROP_DYNAMITE, velocity);
    const PMatrix4& facing = thrown.Get()->GetWorldMatrix();
    // Not normalised: the third axis is the velocity itself, the first a quarter turn of it about y.
    EXPECT_EQ(F(facing.getCol(2)), F(2.0f, 3.0f, -4.0f, 0.0f));
    EXPECT_EQ(F(facing.getCol(0)), F(-4.0f, 3.0f, -2.0f, 0.0f));
    EXPECT_EQ(F(facing.getCol(1)), F(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(F(thrown.Get()->GetPosition()), F(at));
    EXPECT_EQ(F(thrown.Get()->GetVelocity()), F(0.0f, 0.0f, 0.0f));
}

TEST_F(PropManagerTest, SwitchesWithoutAModelCountAsSwitchesAndPlayNoKick) {
    for (int32_t type = PROP_SWITCH_REACTOR_LASERS; type <= PROP_SWITCH_BLOSSOM; ++type) {
        const cPoolHandle<cProp> handle = Spawn(type);
        ASSERT_TRUE(handle.IsValid());
        EXPECT_EQ(handle.Get()->GetModel(), nullptr);
        EXPECT_EQ(manager.GetSwitch().record, handle.record);
        handle.Get()->PlayKickSound();
    }
    EXPECT_TRUE(manager.IsSwitchPresent());
    EXPECT_TRUE(link.sounds.empty());
    // A switch with a model kicks like a barrel.
    Spawn(PROP_SWITCH_DANCE).Get()->PlayKickSound();
    EXPECT_EQ(link.sounds, std::vector<std::string>{"PropaneKicked"});
}

TEST_F(PropManagerTest, VersusPlayKeepsNoDefendedObject) {
    struct cCase {
        int32_t type;
        int32_t playersMode;
        bool present;
    };
    const cCase cases[] = {
        {PROP_DEFENCE_OBJECT, 0, true},
        {PROP_KICKABLE_DEFENCE_OBJECT, 1, true},
        {PROP_DEFENCE_OBJECT, cPropGameLink::PLAYERS_MODE_VERSUS, false},
        {PROP_KICKABLE_DEFENCE_OBJECT, cPropGameLink::PLAYERS_MODE_VERSUS, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", mode " << c.playersMode);
        manager.InstallSpawnPoints(nullptr);    // the load clears the flag
        link.playersMode = c.playersMode;
        const cPoolHandle<cProp> handle = Spawn(c.type);
        EXPECT_EQ(manager.IsDefencePresent(), c.present);
        EXPECT_EQ(manager.GetDefence().record, handle.record);
    }
}

TEST_F(PropManagerTest, RemoteCountAndRenewableHandleFollowSpawnAndRelease) {
    const cPoolHandle<cProp> a = Spawn(PROP_REMOTE_DYNAMITE);
    Spawn(PROP_REMOTE_DYNAMITE);
    const cPoolHandle<cProp> renewable = Spawn(PROP_RENEWABLE_EXPLOSIVE);
    EXPECT_EQ(manager.GetRemoteCount(), 2);
    EXPECT_EQ(manager.GetRenewable().record, renewable.record);
    manager.FreeProp(a);
    manager.FreeProp(renewable);
    EXPECT_EQ(manager.GetRemoteCount(), 1);
    EXPECT_EQ(manager.GetRenewable().record, nullptr);
    // A stale handle frees nothing.
    manager.FreeProp(a);
    EXPECT_EQ(manager.GetRemoteCount(), 1);
    EXPECT_EQ(manager.GetPool().Count(), 1);
}

TEST_F(PropManagerTest, AFullPoolAnswersTheNullHandle) {
    for (int32_t i = 0; i < cPropManager::PROP_COUNT; ++i) {
        ASSERT_TRUE(Spawn(PROP_REMOTE_DYNAMITE).IsValid());
    }
    EXPECT_EQ(Spawn(PROP_REMOTE_DYNAMITE).record, nullptr);
    EXPECT_EQ(manager.GetRemoteCount(), cPropManager::PROP_COUNT);
    // An unknown type is refused too.
    manager.GetPool().ReleaseAll();
    manager.GetPool().Clear();
    EXPECT_EQ(manager.SpawnProp(PROP_TYPE_COUNT, PVector3(0.0f), 0, PVector3(0.0f)).record, nullptr);
    EXPECT_EQ(manager.SpawnProp(-1, PVector3(0.0f), 0, PVector3(0.0f)).record, nullptr);
}

TEST_F(PropManagerTest, DetonateOldestPopsStaleHandlesAndSetsOffTheFirstLiveOne) {
    cPropHandleRing ring;
    const cPoolHandle<cProp> oldest = Spawn(PROP_REMOTE_DYNAMITE);
    const cPoolHandle<cProp> second = Spawn(PROP_REMOTE_DYNAMITE);
    const cPoolHandle<cProp> newest = Spawn(PROP_REMOTE_DYNAMITE);
    ring.Push(oldest);
    ring.Push(second);
    ring.Push(newest);
    manager.FreeProp(oldest);

    manager.DetonateOldest(ring);
    // The stale one and the second came out; the newest waits for the next press.
    EXPECT_EQ(ring.Count(), 1);
    EXPECT_EQ(ring.PopOldest().record, newest.record);

    // Only stale handles: all popped, nothing hit.
    ring.Push(second);
    manager.FreeProp(second);
    manager.DetonateOldest(ring);
    EXPECT_EQ(ring.Count(), 0);
    manager.DetonateOldest(ring);           // empty: nothing
    EXPECT_EQ(ring.Count(), 0);
}

// A root node with its level objects behind it, as the script image lays them out.
struct cObjectsImage {
    cScriptNode root;
    cLevelObject objects[4];
};

TEST_F(PropManagerTest, OnlyPropSpawnObjectsActivateSpawnPoints) {
    cObjectsImage image = {};
    image.root.objectOffset = offsetof(cObjectsImage, objects);
    image.root.objectCount = 4;
    const int32_t kinds[4] = {LEVEL_OBJECT_PROP_SPAWN, LEVEL_OBJECT_ZOMBIE_SPAWN, LEVEL_OBJECT_PROP_SPAWN,
                              LEVEL_OBJECT_PROP_SPAWN};
    const int32_t points[4] = {7, 8, 149, 150};     // 150 is past the table
    for (int32_t i = 0; i < 4; ++i) {
        image.objects[i].kind = kinds[i];
        image.objects[i].spawnPoint = points[i];
        image.objects[i].column = 4;
        image.objects[i].row = 2;
    }
    manager.InstallSpawnPoints(&image.root);
    for (int32_t i = 0; i < cPropManager::SPAWN_POINT_COUNT; ++i) {
        EXPECT_EQ(manager.GetSpawnPoint(i).IsActive(), i == 7 || i == 149) << "point " << i;
        EXPECT_EQ(manager.cSpawnManager::GetSpawnPoint(i), &manager.GetSpawnPoint(i));
    }

    // A spawn there lands in the cell (column 4, row 2) within one unit of its centre, at height 0.01; a
    // defended character is never spawned at a point.
    cSpawnRecord record = {};
    record.propType = PROP_PROPANE_RED;
    seedRandom(17);
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_FALSE(manager.GetSpawnPoint(7).Spawn(record));
    }
    EXPECT_EQ(manager.GetPool().Count(), 20);
    for (int32_t slot = 0; slot < 20; ++slot) {
        const PVector3 at = manager.GetPool().GetHandle((uint16_t)slot).Get()->GetPosition();
        EXPECT_GE(at.x, 8.0f);
        EXPECT_LE(at.x, 10.0f);
        EXPECT_GE(at.z, 4.0f);
        EXPECT_LE(at.z, 6.0f);
        EXPECT_EQ(at.y, cPropSpawnPoint::SPAWN_HEIGHT);
    }
    record.propType = PROP_DEFENCE_OBJECT;
    EXPECT_FALSE(manager.GetSpawnPoint(7).Spawn(record));
    EXPECT_EQ(manager.GetPool().Count(), 20);
}

// What the players, weapons and zombies reach through the props role.
TEST_F(PropManagerTest, TheSeamAnswersFromTheManagersRecords) {
    cPropSeam seam(manager);
    const cPoolHandle<cProp> barrel = seam.SpawnProp(PROP_PROPANE_RED, PVector3(1.0f, 0.0f, 1.0f), PVector3(0.0f), 0);
    const cPoolHandle<cProp> carcass =
        seam.SpawnProp(PROP_CARCASS, PVector3(2.0f, 0.0f, 2.0f), PVector3(0.0f, 0.0f, -1.0f), 0);
    const cPoolHandle<cProp> thrown = seam.SpawnPropMoving(PROP_DYNAMITE, PVector3(0.0f), 1, PVector3(0.0f));
    ASSERT_TRUE(barrel.IsValid() && carcass.IsValid() && thrown.IsValid());
    // A dying zombie's carcass faces the way it fell.
    EXPECT_EQ(F(carcass.Get()->GetWorldMatrix().getCol(2)), F(0.0f, 0.0f, -1.0f, 0.0f));

    // The blast's visit of the slots: live props, nothing for a free slot or a number outside the pool.
    manager.FreeProp(carcass);
    struct cCase {
        int32_t slot;
        cEntity* entity;
    };
    const cCase slots[] = {{0, barrel.record}, {1, nullptr}, {2, thrown.record}, {3, nullptr},
                           {cPropsRole::PROP_SLOTS - 1, nullptr}, {cPropsRole::PROP_SLOTS, nullptr}, {-1, nullptr}};
    for (const cCase& c : slots) {
        EXPECT_EQ(seam.GetPropSlot(c.slot), c.entity) << "slot " << c.slot;
    }
    // Entities met in the cell lists: only props are props.
    cEntity plain;
    EXPECT_EQ(seam.AsProp(&plain), nullptr);
    EXPECT_EQ(seam.AsProp(nullptr), nullptr);
    EXPECT_EQ(seam.AsProp(seam.GetPropSlot(0)), &barrel.Get()->state);
    EXPECT_EQ(seam.AsProp(seam.GetPropSlot(0))->entity, barrel.record);

    // The state the throw and the blasts write is the prop's own.
    cPropState* state = seam.GetPropState(thrown);
    ASSERT_EQ(state, &thrown.Get()->state);
    EXPECT_EQ(seam.GetPropState(cPoolHandle<cProp>()), nullptr);
    state->owner = 1;
    state->chain = 3;
    state->velocity = PVector3(0.0f, 2.0f, 4.0f);
    EXPECT_EQ(thrown.Get()->GetOwner(), 1);
    EXPECT_EQ(thrown.Get()->GetChain(), 3);
    EXPECT_EQ(state->type, PROP_DYNAMITE);
    EXPECT_EQ(F(thrown.Get()->GetVelocity()), F(0.0f, 2.0f, 4.0f));
    // Release hands the record back as player 0's.
    manager.FreeProp(thrown);
    EXPECT_EQ(manager.GetPool().GetHandle(2).record, nullptr);
    EXPECT_EQ(thrown.record->GetOwner(), 0);

    // A defended character whose death has played out is no longer alive for the callers.
    const cPoolHandle<cProp> defended = seam.SpawnProp(PROP_DEFENCE_OBJECT, PVector3(0.0f), PVector3(0.0f), 0);
    EXPECT_EQ(seam.GetPropsState()->defendedPresent, 1);
    EXPECT_TRUE(seam.IsPropAlive(seam.GetPropsState()->defended));
    defended.Get()->SetDestroyed(true);
    EXPECT_FALSE(seam.IsPropAlive(defended));
    EXPECT_FALSE(seam.IsPropAlive(carcass));

    // The explosions' pools are the manager's own, none of them ready before a level's load.
    const cPropsState& pools = *seam.GetPropsState();
    EXPECT_EQ(pools.explosionModels[cPropsState::EXPLOSION_FIREBALLS], &manager.GetModelPool(cPropManager::POOL_EXPLOSION));
    EXPECT_EQ(pools.explosionEffects[cPropsState::EXPLOSION_TRAILS], &manager.GetEffectPool(cPropManager::EFFECT_TRAILS));
    EXPECT_FALSE(pools.explosionModels[cPropsState::EXPLOSION_FIREBALLS]->IsDone());
    EXPECT_FALSE(pools.explosionModels[cPropsState::EXPLOSION_DEBRIS]->IsCreated());
    EXPECT_FALSE(pools.explosionEffects[cPropsState::EXPLOSION_TRAILS]->IsCreated());
}

// What the HUD reads: the renewable explosive, the switch, health and place of a prop through its state.
TEST_F(PropManagerTest, TheSeamAnswersTheHudsQuestions) {
    cPropSeam seam(manager);
    const cPropsState& props = *seam.GetPropsState();
    EXPECT_EQ(props.switchPresent, 0);
    EXPECT_EQ(props.switchProp.record, nullptr);
    EXPECT_EQ(props.renewable.record, nullptr);
    const cPoolHandle<cProp> renewable =
        seam.SpawnProp(PROP_RENEWABLE_EXPLOSIVE, PVector3(4.0f, 0.0f, 6.0f), PVector3(0.0f), 0);
    const cPoolHandle<cProp> button = seam.SpawnProp(PROP_SWITCH_DANCE, PVector3(1.0f, 0.0f, 2.0f), PVector3(0.0f), 0);
    const cPoolHandle<cProp> defended = seam.SpawnProp(PROP_DEFENCE_OBJECT, PVector3(0.0f), PVector3(0.0f), 0);
    EXPECT_EQ(props.renewable.record, renewable.record);
    EXPECT_EQ(props.switchProp.record, button.record);
    EXPECT_EQ(props.switchPresent, 1);
    EXPECT_EQ(seam.GetPropState(button)->switchArmed, 0) << "a switch starts disarmed";
    defended.Get()->SetHealth(3.0f);
    const cPropState& character = *seam.GetPropState(defended);
    EXPECT_FLOAT_EQ(character.health, 3.0f);
    EXPECT_GT(character.maxHealth, 0.0f);
    EXPECT_EQ(F(seam.GetPropState(renewable)->entity->GetPosition()), F(4.0f, 0.0f, 6.0f));
}

} // namespace
