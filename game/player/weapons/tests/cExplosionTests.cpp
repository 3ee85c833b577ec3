// The weapon manager's explosions over the demo content's explosion models: the blast front measured from the
// shock-wave ring as its animation grows it, what the front hits (zombies, props and players of the recording
// roles and a player manager), the debris, the pools the slots give back, the bloom flash and the eleventh
// explosion that finds no slot.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabase.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/entity/cEntity.h"
#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/tests/cPlayerTestGame.h"
#include "game/player/weapons/cExplosion.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/tests/cWeaponContent.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::Tools::GridWriter;

using namespace VRDX;

namespace {

// A frame of a hundredth of a second: the blast phase of 0.5 s is 50 of them.
constexpr float EXPLOSION_TEST_DT = 0.01f;

// Something in the level the blast may hit: its hits counted with what they carried.
struct cBlastTarget final : cEntity {
    bool OnHit(float damage, cEntity* attacker, uint32_t, bool noReward, bool byFire, uint32_t, uint32_t) override {
        ++hits;
        lastDamage = damage;
        lastAttacker = attacker;
        lastNoReward = noReward;
        lastByFire = byFire;
        return false;
    }
    int hits = 0;
    float lastDamage = 0.0f;
    cEntity* lastAttacker = this;
    bool lastNoReward = false;
    bool lastByFire = true;
};

// The weapons' game: explosion kills counted.
struct cExplosionGame final : cWeaponGameLink {
    int32_t GetGameMode() override { return 0; }
    void PlaySfx(const char*) override {}
    cTkSoundHandle PlaySound(const char*) override { return cTkSoundHandle(); }
    void SetSoundParameter(const cTkSoundHandle&, float) override {}
    void StopSound(const cTkSoundHandle&) override {}
    int32_t StartRumble(int32_t, float, float) override { return -1; }
    void UpdateRumble(int32_t, int32_t&, float, float) override {}
    void PostScorePopup(cPlayer*, int32_t, const PVector3&) override {}
    void CountExplosionKill() override { ++explosionKills; }
    int explosionKills = 0;
};

} // namespace

class cExplosionTest : public ::testing::Test {
protected:
    static constexpr float CENTRE = 10.0f;      // the blasts go off in the middle of the 20 x 20 level
    static constexpr uint32_t SLOT_ENTRIES = 4096;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(content.Start());
        // The animation networks' slot memory, as the game's global resources give it.
        slotMemory.assign(SLOT_ENTRIES, PAnimationSlotValue{});
        PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), SLOT_ENTRIES);
        GridWriter grid(10, 10);
        level.files.files["grid"] = grid.bytes();
        ASSERT_TRUE(level.LoadAll("grid"));
        entities.level = &level.level;
        entities.zombies = &roles.zombies;
        entities.decals = &roles.decals;
        entities.fires = &roles.fires;
        entities.gameOverShown = &gameOverShown;
        cEntity::Bind(&entities);

        // The explosion pools as the prop manager makes them.
        cModelPool::cContext models = content.Binding().models;
        for (cModelPool* pool : {&fireballs, &rings, &debris}) {
            pool->Bind(models);
        }
        bool made = false;
        for (int frame = 0; frame < cWeaponContent::LOAD_FRAMES && !made; ++frame) {
            made = fireballs.CreateAsync(10, 67) && rings.CreateAsync(10, 68);
            while (content.io.RunNextJob()) {
            }
        }
        ASSERT_TRUE(made);
        ASSERT_TRUE(debris.Create(50, 69));
        roles.props.state.explosionModels[cPropsState::EXPLOSION_FIREBALLS] = &fireballs;
        roles.props.state.explosionModels[cPropsState::EXPLOSION_RINGS] = &rings;
        roles.props.state.explosionModels[cPropsState::EXPLOSION_DEBRIS] = &debris;

        manager = std::make_unique<cWeaponManager>();
        cWeaponBinding binding = content.Binding();
        binding.roles = roles.Roles();
        binding.players = &players;
        binding.game = &playerGame;
        binding.weaponGame = &game;
        manager->Bind(binding);
        manager->Reset();

        cPlayerBinding playerBinding;
        playerBinding.roles = roles.Roles();
        playerBinding.game = &playerGame;
        players.Bind(playerBinding);
        players.Reset();
    }

    void TearDown() override {
        if (manager != nullptr) {
            manager->FinishExplosions();
        }
        players.GetPool().Clear();
        content.Stop(manager);
        PAnimationNetworkInstance::setSlotBufferMemory(nullptr, 0);
        cEntity::Bind(nullptr);
        for (int i = 0; i < PLAYER_TWEAKABLE_COUNT; ++i) {
            PLAYER_TWEAKABLES[i]->Reset();
        }
    }

    // A target at a horizontal distance east of the centre, made zombie i.
    void PlaceZombie(int i, cBlastTarget& target, float distance, float height = 0.0f) {
        ASSERT_TRUE(target.Init(nullptr, (uint16_t)(i + 1), (uint16_t)i, PVector3(CENTRE + distance, height, CENTRE)));
        target.SetKindFlags(cEntity::KIND_ZOMBIE);
        roles.zombies.MakeZombie(i, &target);
    }

    // One frame: the animation clock and the networks first, as the game's update runs them, then the blasts.
    void Frame() {
        (void)PTimeController::advanceGlobalTime(EXPLOSION_TEST_DT);
        ASSERT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
        {
            PDatabaseWriteLock lock(content.scene, false);
            lock.get()->updateAnimation();
        }
        manager->UpdateExplosions(EXPLOSION_TEST_DT);
        content.renderList.Flush();
    }

    void Explode(float radius, int32_t owner = 2, bool sparesPlayers = false, int32_t chain = 1) {
        manager->SpawnExplosion(PVector3(CENTRE, 0.0f, CENTRE), 100.0f, 0.5f, radius, 6.0f, chain, sparesPlayers, owner);
    }

    int RunningCount() {
        int running = 0;
        for (int i = 0; i < cWeaponManager::EXPLOSION_COUNT; ++i) {
            running += manager->GetExplosion(i).IsRunning() ? 1 : 0;
        }
        return running;
    }

    cWeaponContent content;
    std::vector<PAnimationSlotValue> slotMemory;
    cCallLog log;
    cRecordingRoles roles{log};
    cTestLevel level;
    uint8_t gameOverShown = 0;
    cEntityBinding entities;
    cPlayerTestGame playerGame;
    cExplosionGame game;
    cPlayerManager players;
    cModelPool fireballs;
    cModelPool rings;
    cModelPool debris;
    std::unique_ptr<cWeaponManager> manager;
};

TEST_F(cExplosionTest, TheFrontFollowsTheRingAndCatchesZombiesUntilItReachesTheRadius) {
    cBlastTarget near;
    cBlastTarget edge;
    cBlastTarget beyond;
    cBlastTarget spawning;
    cBlastTarget dead;
    PlaceZombie(0, near, 0.5f);
    PlaceZombie(1, edge, 3.9f, 5.0f);              // only the horizontal distance counts
    PlaceZombie(2, beyond, 4.2f);
    PlaceZombie(3, spawning, 1.0f);
    PlaceZombie(4, dead, 1.0f);
    roles.zombies.zombies[3].brainState = ZOMBIE_BRAIN_SPAWN;
    roles.zombies.zombies[4].dead = true;
    Explode(4.0f, 2, true, 3);
    const cExplosion& blast = manager->GetExplosion(0);
    ASSERT_TRUE(blast.IsRunning());
    ASSERT_NE(blast.GetRing(), nullptr);
    EXPECT_EQ(blast.GetMaximumRadius(), 4.0f);

    float elapsed = 0.0f;
    float lastRadius = 0.0f;
    float firstEdgeHit = -1.0f;
    int edgeHitsAfterFull = 0;
    while (blast.GetDuration() > 0.0f && elapsed < 1.0f) {
        const int edgeBefore = edge.hits;
        Frame();
        elapsed += EXPLOSION_TEST_DT;
        SCOPED_TRACE("elapsed " + std::to_string(elapsed));
        if (elapsed <= cExplosion::BLAST_DELAY + 1e-4f) {
            ASSERT_EQ(blast.GetRadius(), 0.0f);
            ASSERT_EQ(near.hits, 0) << "nothing is hit in the first tenth of a second";
            continue;
        }
        // The ring grows the front from near 0 to the radius over the blast phase; it never shrinks.
        ASSERT_GE(blast.GetRadius(), lastRadius);
        ASSERT_LE(blast.GetRadius(), 4.0f + 1e-4f);
        lastRadius = blast.GetRadius();
        if (edge.hits > edgeBefore && firstEdgeHit < 0.0f) {
            firstEdgeHit = elapsed;
            EXPECT_GT(blast.GetRadius(), 3.9f);
        }
        if (blast.GetRadius() >= 4.0f) {
            edgeHitsAfterFull += edge.hits - edgeBefore;
        }
    }
    EXPECT_NEAR(elapsed, 0.5f, 0.011f) << "the blast phase lasts its duration";
    EXPECT_NEAR(lastRadius, 4.0f, 0.05f);
    EXPECT_GT(firstEdgeHit, 0.45f) << "the zombie at 3.9 is reached only at the end of the growth";
    EXPECT_EQ(edgeHitsAfterFull, 0) << "a front grown to the radius catches no zombie";
    EXPECT_GE(near.hits, 30) << "a zombie inside is hit every frame of the growth";
    EXPECT_EQ(beyond.hits, 0);
    EXPECT_EQ(spawning.hits, 0);
    EXPECT_EQ(dead.hits, 0);
    EXPECT_EQ(blast.GetRing(), nullptr) << "the ring goes back once the blast phase is over";
    EXPECT_EQ(rings.GetFreeCount(), rings.GetCapacity());

    // What a caught zombie carries: the damage with no attacker and flag 1 (no reward), chain + 1, no attacker
    // index, the blast flag of the spared players, the goal towards the centre.
    EXPECT_EQ(near.lastDamage, 100.0f);
    EXPECT_EQ(near.lastAttacker, nullptr);
    EXPECT_TRUE(near.lastNoReward);
    EXPECT_FALSE(near.lastByFire);
    const cRecordingZombies::Zombie& caught = roles.zombies.zombies[0];
    EXPECT_EQ(caught.chainValue, 4);
    EXPECT_EQ(caught.attackerIndex, 2);
    EXPECT_TRUE(caught.blast);
    EXPECT_EQ(caught.goalFlag, 1);
    EXPECT_NEAR(caught.goal.x, -1.0f, 1e-6f);
    EXPECT_EQ(caught.goal.y, 0.0f);
    // A spawning zombie takes the blast flag and nothing more.
    EXPECT_TRUE(roles.zombies.zombies[3].blast);
    EXPECT_EQ(roles.zombies.zombies[3].chainValue, 0);
    EXPECT_FALSE(roles.zombies.zombies[4].blast);
    // Nobody owned the blast: no explosion kill is counted.
    EXPECT_EQ(game.explosionKills, 0);
}

TEST_F(cExplosionTest, AnOwnedBlastCountsItsKillsAndAZeroRadiusIsTheOwnersBlastRadius) {
    manager->SetBlastRadius(0, 3.0f);
    ASSERT_TRUE(players.CreatePlayer(PVector3(CENTRE + 8.0f, 0.0f, CENTRE), 0).IsValid());
    // Only player 0's blast (radius 3) reaches the zombie, nobody's (radius 2) does not.
    cBlastTarget zombie;
    PlaceZombie(0, zombie, 2.5f);
    Explode(0.0f, 0);
    EXPECT_EQ(manager->GetExplosion(0).GetMaximumRadius(), 3.0f);
    // Nobody's blast of radius 0 takes the radius a level starts with.
    Explode(0.0f, 2);
    EXPECT_EQ(manager->GetExplosion(1).GetMaximumRadius(), tweak::fStartBlastRadius.GetFloat());
    for (int frame = 0; frame < 50; ++frame) {
        Frame();
    }
    EXPECT_GT(zombie.hits, 0);
    EXPECT_EQ(game.explosionKills, zombie.hits) << "every catch of a player's blast counts";
}

TEST_F(cExplosionTest, PlayersAreHurtOnceByEachBlastUnlessSpared) {
    cPlayer* player = players.CreatePlayer(PVector3(CENTRE + 1.0f, 0.0f, CENTRE), 0).Get();
    ASSERT_NE(player, nullptr);
    const struct Case {
        const char* name;
        bool spares;
        int32_t damage;
        bool hurt;
    } cases[] = {
        {"two blasts", false, 5, true},
        {"spares players", true, 5, false},
        {"no player damage", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tweak::kiPlayerExplosionDamage.SetInt(c.damage, false);
        const float health = player->GetHealth();
        Explode(4.0f, 2, c.spares);
        Explode(4.0f, 2, c.spares);
        for (int frame = 0; frame < 50; ++frame) {
            Frame();
        }
        EXPECT_EQ(manager->GetExplosion(0).HasHurt(0), c.hurt);
        EXPECT_EQ(manager->GetExplosion(1).HasHurt(0), c.hurt);
        EXPECT_FALSE(manager->GetExplosion(0).HasHurt(1));
        // Each blast hurt the player with the explosion damage once, never again while it stood inside.
        EXPECT_EQ(health - player->GetHealth(), c.hurt ? 2.0f * (float)c.damage : 0.0f);
        manager->FinishExplosions();
    }
}

TEST_F(cExplosionTest, PropsInsideAreHitEveryFrameWithTheChainOneHigher) {
    cBlastTarget inside;
    cBlastTarget above;
    ASSERT_TRUE(inside.Init(nullptr, 1, 0, PVector3(CENTRE, 0.0f, CENTRE + 1.0f)));
    ASSERT_TRUE(above.Init(nullptr, 2, 1, PVector3(CENTRE, 4.5f, CENTRE)));   // the 3-D distance counts
    ASSERT_NE(roles.props.SpawnProp(0, inside.GetPosition(), PVector3(0.0f), 0).record, nullptr);
    ASSERT_NE(roles.props.SpawnProp(0, above.GetPosition(), PVector3(0.0f), 0).record, nullptr);
    roles.props.MakeProp(0, &inside);
    roles.props.MakeProp(1, &above);
    Explode(4.0f, 2, false, 2);
    int framesInside = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const bool growing = manager->GetExplosion(0).GetDuration() > 0.0f;
        Frame();
        framesInside += growing && manager->GetExplosion(0).GetRadius() > 1.0f ? 1 : 0;
    }
    EXPECT_GT(inside.hits, 30);
    EXPECT_NEAR(inside.hits, framesInside, 1);
    EXPECT_EQ(inside.lastDamage, 100.0f);
    EXPECT_TRUE(inside.lastNoReward);
    EXPECT_EQ(roles.props.props[0].state.chain, 3);
    EXPECT_EQ(above.hits, 0);
}

TEST_F(cExplosionTest, TheEleventhExplosionFindsNoSlot) {
    for (int i = 0; i < cWeaponManager::EXPLOSION_COUNT; ++i) {
        manager->SpawnExplosion(PVector3((float)i, 0.0f, 1.0f), 100.0f, 0.5f, 4.0f, 6.0f, 1, false, 2);
    }
    EXPECT_EQ(RunningCount(), cWeaponManager::EXPLOSION_COUNT);
    manager->SpawnExplosion(PVector3(15.0f, 0.0f, 15.0f), 100.0f, 0.5f, 4.0f, 6.0f, 1, false, 2);
    EXPECT_EQ(RunningCount(), cWeaponManager::EXPLOSION_COUNT);
    for (int i = 0; i < cWeaponManager::EXPLOSION_COUNT; ++i) {
        EXPECT_EQ(manager->GetExplosion(i).GetPosition().x, (float)i) << "slot " << i << " kept its explosion";
    }
    // Ten blasts took every ring and fireball; finishing them gives all back and frees every slot.
    EXPECT_EQ(rings.GetFreeCount(), 0);
    manager->FinishExplosions();
    EXPECT_EQ(RunningCount(), 0);
    EXPECT_EQ(rings.GetFreeCount(), rings.GetCapacity());
    EXPECT_EQ(fireballs.GetFreeCount(), fireballs.GetCapacity());
    EXPECT_EQ(debris.GetFreeCount(), debris.GetCapacity());
}

TEST_F(cExplosionTest, DebrisBouncesAboveTheFloorAndEverythingGoesBackAtTheEnd) {
    Explode(4.0f);
    const cExplosion& blast = manager->GetExplosion(0);
    EXPECT_GE(blast.GetLifetime(), cExplosion::MIN_LIFETIME);
    EXPECT_EQ(debris.GetFreeCount(), debris.GetCapacity() - cExplosion::DEBRIS_COUNT);
    bool rose = false;
    int frames = 0;
    while (blast.IsRunning() && frames < 2000) {
        Frame();
        ++frames;
        for (int i = 0; i < cExplosion::DEBRIS_COUNT; ++i) {
            const cExplosion::cDebris& piece = blast.GetDebris(i);
            ASSERT_GE(piece.position.y, cExplosion::DEBRIS_FLOOR) << "piece " << i << " frame " << frames;
            rose = rose || piece.position.y > 2.0f;
        }
    }
    EXPECT_TRUE(rose) << "the pieces are thrown up";
    EXPECT_NEAR((float)frames * EXPLOSION_TEST_DT, blast.GetLifetime(), 0.011f);
    // The pieces came to rest long before the lifetime ended: low and slow.
    for (int i = 0; i < cExplosion::DEBRIS_COUNT; ++i) {
        const cExplosion::cDebris& piece = blast.GetDebris(i);
        EXPECT_LT(piece.position.y, cExplosion::DEBRIS_RESTING_HEIGHT) << i;
        EXPECT_LT(piece.velocity.lengthSquared(), 1.0f) << i;
        EXPECT_EQ(piece.model, nullptr) << i;
    }
    EXPECT_EQ(debris.GetFreeCount(), debris.GetCapacity());
    EXPECT_EQ(fireballs.GetFreeCount(), fireballs.GetCapacity());
    EXPECT_EQ(rings.GetFreeCount(), rings.GetCapacity());
}

TEST_F(cExplosionTest, TheRingPlaysOnceOverTheBlastAndTheBloomFlashes) {
    cPostControls& post = roles.postEffects.controls;
    post.colourScale = PVector3(0.5f, 1.0f, 2.0f);
    log.Clear();
    Explode(4.0f);
    const cExplosion& blast = manager->GetExplosion(0);
    ASSERT_NE(blast.GetRing(), nullptr);
    const cStreamedModel::cNetwork& network = static_cast<cStreamedModel*>(blast.GetRing())->GetNetwork();
    ASSERT_NE(network.scaleOffset, nullptr);
    // Speed 1 / duration, with the clip where the restart put it: no jump.
    EXPECT_FLOAT_EQ(network.scaleOffset->getScale(), 2.0f);
    const float now = network.timeController->getTime();
    EXPECT_NEAR(now * network.scaleOffset->getScale() + network.scaleOffset->getOffset(), network.start, 1e-4f);
    // The bloom subtractor: the colour scale times kfScriptExplosionBloom (-0.5); a scorch mark for 30 s.
    EXPECT_FLOAT_EQ(post.bloomSubtractor.x, -0.25f);
    EXPECT_FLOAT_EQ(post.bloomSubtractor.y, -0.5f);
    EXPECT_FLOAT_EQ(post.bloomSubtractor.z, -1.0f);
    EXPECT_FALSE(log.Starting("AddScorchMark (10,0,10) 30 2").empty()) << log.Joined();
}
