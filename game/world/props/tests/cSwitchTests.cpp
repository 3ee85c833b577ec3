// The level switches and their arena effects over a real prop manager on a 30 x 24 grid (60 x 48 units, so
// that the laser's circle about (34, 22) and the UFO's way home lie on it): the press rule, the lamp's
// height, the dance, the bombing run, the laser, the god ray, the UFO and the rain, the end of the running
// effect and its loop sounds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/entity/cEntity.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cHudMessages.h"
#include "game/player/character/cModelInstance.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/props/cPropManager.h"
#include "game/world/props/cPropSeam.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/TextJoin.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PMatrix4;
using VRDX::PVector3;
using VRDX::Testing::join;
using VRDX::Tools::GridWriter;

namespace {

constexpr int32_t GRID_COLUMNS = 30;
constexpr int32_t GRID_ROWS = 24;
constexpr int32_t SOUNDS = 16;

const cHeapConfig SWITCH_TEST_HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 0},      {HEAP_KIND_LINEAR, "Graphics", 0},
    {HEAP_KIND_LINEAR, "Characters", 1 << 20}, {HEAP_KIND_LINEAR, "Entities", 0},
    {HEAP_KIND_LINEAR, "World Data", 4096},
};

// What the switches tell the game, on the test's log. Kept sounds are records of the link's own, valid until
// the test clears them (the event ended); every kept sound counts as playing.
class cSwitchGame final : public cPropGameLink {
public:
    explicit cSwitchGame(cCallLog& log) : mLog(log) {}

    void PlaySfx(const char* name) override { mLog.Add("PlaySfx", name); }
    cTkSoundHandle PlaySound(const char* name) override {
        mLog.Add("PlaySound", name);
        const uint16_t index = (uint16_t)(mNext++ % SOUNDS);
        const uint32_t serial = ++mSerial;
        sounds[index].Init((uint32_t)index << 16 | serial, nullptr);
        return cTkSoundHandle(&sounds[index], (uint16_t)serial, index);
    }
    void StopSound(const cTkSoundHandle& sound) override { mLog.Add("StopSound", (uint32_t)sound.index); }
    void SendScreenMessage(cScreenMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t parameter = sent.Param();
        if (message == cScreenMessages::MSG_KILL_SCORE) {
            const cKillScoreRecord& record = *(const cKillScoreRecord*)parameter;
            mLog.Add("SendScreenMessage", message, PVector3(record.x, record.y, record.z), record.amount,
                     record.player);
        } else {
            mLog.Add("SendScreenMessage", message, (uint64_t)parameter);
        }
    }
    void SendSessionMessage(cSessionMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t parameter = sent.Param();
        mLog.Add("SendSessionMessage", message, (uint64_t)parameter);
    }
    void SetSoundVolume(const cTkSoundHandle&, float volume) override { volumes.push_back(volume); }
    bool IsSoundPlaying(const cTkSoundHandle& sound) override { return sound.IsValid(); }
    bool IsGamePaused() override { return paused; }

    cTkSoundEvent sounds[SOUNDS];
    std::vector<float> volumes;
    bool paused = false;

private:
    cCallLog& mLog;
    uint32_t mNext = 0;
    uint32_t mSerial = 0;
};

// An entity listed in its cell whose hits are logged: damage, attacker, flag A (no reward) and flag B
// (burning).
class cHitEntity final : public cEntity {
public:
    bool OnHit(float damage, cEntity* attacker, uint32_t, bool noReward, bool byFire, uint32_t,
               uint32_t) override {
        log->Add("OnHit", (const void*)this, damage, (const void*)attacker, noReward, byFire);
        return false;
    }
    cCallLog* log = nullptr;
};

class cSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.files.files["grid"] = GridWriter(GRID_COLUMNS, GRID_ROWS).bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
        ASSERT_TRUE(heaps.Setup(SWITCH_TEST_HEAPS, HEAP_WORLD_DATA + 1));
        entityBinding.level = &test.level;
        entityBinding.zombies = &roles.zombies;
        cEntity::Bind(&entityBinding);
        cPropBinding binding;
        binding.roles = RolesOf(roles);
        binding.game = &game;
        binding.cameras = &cameras;
        binding.models.heaps = &heaps;
        manager.Bind(binding);
        manager.FixFuseTimes();
        // Five beams and five god rays without nodes; no flying saucer (its pool holds character models).
        ASSERT_TRUE(Pool(cPropManager::POOL_LASER).Create(5, 101));
        ASSERT_TRUE(Pool(cPropManager::POOL_GOD_RAY).Create(5, 102));
    }
    void TearDown() override {
        manager.GetPool().ReleaseAll();
        cEntity::Bind(nullptr);
    }

    cModelPool& Pool(int32_t pool) { return manager.GetModelPool(pool); }
    cSwitchEffects& Effects() { return manager.GetSwitchEffects(); }

    cProp& Spawn(int32_t type, const PVector3& at) {
        const cPoolHandle<cProp> handle = manager.SpawnProp(type, at, 1, PVector3(0.0f));
        EXPECT_NE(handle.record, nullptr);
        log.Label(handle.record, join("prop", type));
        return *handle.Get();
    }
    // A switch of the type, armed, at the position.
    cProp& Armed(int32_t type, const PVector3& at) {
        cProp& button = Spawn(type, at);
        button.state.switchArmed = 1;
        return button;
    }
    // Zombie i of the recording role at the position, listed in its cell.
    cHitEntity& Zombie(int i, const PVector3& at, int32_t brain = ZOMBIE_BRAIN_OTHER, bool dead = false) {
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        EXPECT_TRUE(zombies[i].Init(zombies, serial, (uint16_t)i, at));
        zombies[i].SetKindFlags(cEntity::KIND_ZOMBIE);
        zombies[i].log = &log;
        log.Label(&zombies[i], join("zombie", i));
        roles.zombies.MakeZombie(i, &zombies[i]);
        roles.zombies.zombies[i].brainState = brain;
        roles.zombies.zombies[i].dead = dead;
        return zombies[i];
    }
    void Player(int i, const PVector3& at) {
        roles.roster.players[i].live = true;
        roles.roster.players[i].body.position = at;
    }
    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            manager.Update(dt);
        }
    }
    size_t Count(const std::string& prefix) const { return log.Starting(prefix).size(); }
    static PVector3 Translation(const PMatrix4& m) {
        const VRDX::PVector4 column = m.getCol(3);
        return PVector3(column.x, column.y, column.z);
    }

    cCallLog log;
    cRecordingRoles roles{log};
    cSwitchGame game{log};
    cCameraSystem cameras;
    cTestLevel test;
    cHeapManager heaps;
    cEntityBinding entityBinding;
    cPropManager manager;
    cHitEntity zombies[4];
};

const PVector3 SWITCH_AT(16.0f, 0.0f, 18.0f);

// ---------------------------------------------------------------------------------------------------------
// The press

TEST_F(cSwitchTest, TheFirstLivePlayerInSlotOrderWithinReachPressesAnArmedSwitchOnce) {
    // The bombing run names the pressing player as the owner of its dynamite. The switch stands on the floor
    // in the first frame: the reach is measured in 3-D from there.
    struct Row {
        const char* name;
        bool live0;
        PVector3 offset0;
        bool live1;
        PVector3 offset1;
        int32_t presser; // -1: nobody
    };
    const Row rows[] = {
        {"both in reach: slot 0", true, PVector3(0.5f, 0.0f, 0.0f), true, PVector3(0.0f, 0.0f, 0.1f), 0},
        {"slot 0 not live", false, PVector3(0.0f), true, PVector3(0.0f, 0.0f, 0.5f), 1},
        {"slot 0 out of reach", true, PVector3(0.6f, 0.0f, 0.0f), true, PVector3(-0.3f, 0.0f, 0.0f), 1},
        {"near on the floor, too high in 3-D", true, PVector3(0.3f, 0.6f, 0.0f), false, PVector3(0.0f), -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        roles.roster.players[0].Clear();
        roles.roster.players[1].Clear();
        if (row.live0) {
            Player(0, SWITCH_AT + row.offset0);
        }
        if (row.live1) {
            Player(1, SWITCH_AT + row.offset1);
        }
        cProp& button = Armed(PROP_SWITCH_BOMBING_RUN, SWITCH_AT);
        log.Clear();
        manager.Update(0.01f);
        if (row.presser < 0) {
            EXPECT_EQ(log.Joined(), "");
            EXPECT_EQ(button.state.switchArmed, 1);
        } else {
            EXPECT_EQ(log.Starting("PlaySfx"),
                      (std::vector<std::string>{"PlaySfx SwitchPress", "PlaySfx SwitchBombing"}));
            EXPECT_EQ(log.Starting("SendScreenMessage"), std::vector<std::string>{"SendScreenMessage 14 0"});
            EXPECT_EQ(log.Starting("SendSessionMessage"),
                      std::vector<std::string>{"SendSessionMessage 43 0"});
            EXPECT_EQ(button.state.switchArmed, 0);
            int32_t sticks = 0;
            manager.GetPool().ForEachLive([&](cProp& prop) {
                if (prop.GetType() == PROP_DYNAMITE) {
                    ++sticks;
                    EXPECT_EQ(prop.GetOwner(), row.presser);
                    EXPECT_TRUE(prop.IsArmed());
                }
            });
            EXPECT_EQ(sticks, 8);
            // Disarmed: the players still standing there press nothing more.
            log.Clear();
            Frames(3, 0.01f);
            EXPECT_EQ(Count("PlaySfx SwitchPress"), 0u);
        }
        manager.GetPool().ReleaseAll();
    }
}

TEST_F(cSwitchTest, AnArmedSwitchStandsRaisedUntilThePressAndSinksFromTheNextFrame) {
    cProp& button = Spawn(PROP_SWITCH_RAIN, SWITCH_AT);
    manager.Update(0.01f);
    EXPECT_FLOAT_EQ(button.GetPosition().y, -0.1f) << "disarmed at the set-up";
    button.state.switchArmed = 1;
    Frames(5, 0.01f);
    EXPECT_FLOAT_EQ(button.GetPosition().y, 0.1f);
    EXPECT_FLOAT_EQ(button.GetPosition().x, SWITCH_AT.x);
    EXPECT_FLOAT_EQ(button.GetPosition().z, SWITCH_AT.z);

    Player(0, SWITCH_AT);
    manager.Update(0.01f);
    EXPECT_EQ(Count("PlaySfx SwitchPress"), 1u);
    EXPECT_FLOAT_EQ(button.GetPosition().y, 0.1f) << "still lit and raised in the frame of the press";
    EXPECT_TRUE(cameras.IsRainOn());
    for (int frame = 0; frame < 3; ++frame) {
        manager.Update(0.01f);
        EXPECT_FLOAT_EQ(button.GetPosition().y, -0.1f) << frame;
    }
}

TEST_F(cSwitchTest, TheDanceSwitchSetsEveryZombieDancingAndLeavesNoEffectRunning) {
    cProp& button = Armed(PROP_SWITCH_DANCE, SWITCH_AT);
    Player(0, SWITCH_AT);
    manager.Update(0.01f);
    EXPECT_EQ(log.Starting("DanceAllForButton"), std::vector<std::string>{"DanceAllForButton"});
    EXPECT_EQ(Effects().danceSwitchActive, 0);
    EXPECT_FALSE(Effects().IsLongEffectRunning());
    // Pressed again as soon as it is armed again.
    button.state.switchArmed = 1;
    manager.Update(0.01f);
    EXPECT_EQ(Count("DanceAllForButton"), 2u);
}

TEST_F(cSwitchTest, ABombingRunSpawnsAsManySticksAsThePoolHoldsInItsOrder) {
    cProp& button = Armed(PROP_SWITCH_BOMBING_RUN, SWITCH_AT);
    (void)button;
    // Fill the pool but five records.
    while (manager.GetPool().Count() < cPropManager::PROP_COUNT - 5) {
        (void)manager.SpawnProp(PROP_PROPANE_RED, PVector3(2.0f, 0.0f, 2.0f), 1, PVector3(0.0f));
    }
    Player(1, SWITCH_AT);
    manager.Update(0.01f);
    EXPECT_EQ(manager.GetPool().Count(), cPropManager::PROP_COUNT);
    std::vector<float> heights;
    manager.GetPool().ForEachLive([&](cProp& prop) {
        if (prop.GetType() == PROP_DYNAMITE) {
            EXPECT_EQ(prop.GetOwner(), 1);
            heights.push_back(prop.GetPosition().y);
        }
    });
    // The first five drops, from 10 to 50 high (each has fallen for at most one frame).
    ASSERT_EQ(heights.size(), 5u);
    for (size_t i = 0; i < heights.size(); ++i) {
        EXPECT_NEAR(heights[i], 10.0f * (float)(i + 1), 0.01f) << i;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The laser

TEST_F(cSwitchTest, TheLaserEndsOnTheFirstFramePast12566WithItsBeamsBackInTheirPool) {
    cProp& button = Armed(PROP_SWITCH_LASER, SWITCH_AT);
    Player(0, SWITCH_AT);
    manager.Update(0.01f);
    roles.roster.players[0].live = false;
    EXPECT_EQ(Effects().laserActive, 1);
    EXPECT_EQ(Pool(cPropManager::POOL_LASER).GetFreeCount(), 2);
    EXPECT_EQ(log.Starting("PlaySound"), std::vector<std::string>{"PlaySound SwitchLaser"});
    EXPECT_TRUE(button.mLaserSound.IsValid());

    // Just below 12.566 it runs; a frame that passes it ends it, although 4 pi (12.56637) is still ahead.
    Effects().laserTime = 12.5658f;
    manager.Update(0.0001f);
    EXPECT_EQ(Effects().laserActive, 1);
    log.Clear();
    manager.Update(0.0004f);
    EXPECT_LT(Effects().laserTime, 12.56637f);
    EXPECT_EQ(Effects().laserActive, 0);
    EXPECT_EQ(Pool(cPropManager::POOL_LASER).GetFreeCount(), 5);
    for (const cModelItem* beam : Effects().laserBeams) {
        EXPECT_EQ(beam, nullptr);
    }
    EXPECT_EQ(log.Starting("StopSound").size(), 1u);
    EXPECT_EQ(Count("PlaySound"), 0u) << "the loop is not started again once the laser has ended";
    EXPECT_FALSE(Effects().driver.IsValid());
}

TEST_F(cSwitchTest, TheLaserKillsWhatItsBeamsMeetButAZombieStillRisingGetsOnlyThePopup) {
    // At t = 0.01 the centre beam stands at (34 + 10.5 sin 0.005, 0, 22 + 10.5 cos 0.005) and the outer beams
    // less than 0.001 from it.
    const float t = 0.01f;
    const PVector3 centre(34.0f + 10.5f * std::sin(t / 2.0f), 0.0f, 22.0f + 10.5f * std::cos(t / 2.0f));
    Zombie(0, centre + PVector3(0.9f, 0.0f, 0.0f));
    Zombie(1, centre + PVector3(0.0f, 0.0f, -0.5f), ZOMBIE_BRAIN_SPAWN);
    Zombie(2, centre, ZOMBIE_BRAIN_OTHER, true);
    Zombie(3, centre + PVector3(0.0f, 0.0f, 1.1f));
    Armed(PROP_SWITCH_LASER, SWITCH_AT);
    Player(0, SWITCH_AT);
    Player(1, centre + PVector3(0.0f, 0.5f, 0.5f));
    manager.Update(t);

    // Player 0's pop-up of 10 for the zombie killed and for the one still rising.
    const std::vector<std::string> popups = log.Starting("SendScreenMessage 6");
    ASSERT_EQ(popups.size(), 2u);
    for (const std::string& popup : popups) {
        EXPECT_EQ(popup.substr(popup.size() - 5), " 10 0") << popup;
    }
    EXPECT_EQ(log.Starting("OnHit"), std::vector<std::string>{"OnHit zombie0 100000 null 1 0"});
    EXPECT_EQ(log.Starting("HitPlayer"), std::vector<std::string>{"HitPlayer player1 100000 null#0"});
}

TEST_F(cSwitchTest, TheLaserAdvancesOncePerFrameWithSeveralSwitchesAndRestartsItsLoop) {
    cProp& laser = Armed(PROP_SWITCH_LASER, SWITCH_AT);
    Spawn(PROP_SWITCH_DANCE, SWITCH_AT + PVector3(4.0f, 0.0f, 0.0f));
    Spawn(PROP_SWITCH_RAIN, SWITCH_AT + PVector3(8.0f, 0.0f, 0.0f));
    Player(0, SWITCH_AT);
    Frames(10, 0.25f);
    EXPECT_FLOAT_EQ(Effects().laserTime, 2.5f) << "one step a frame, from the switch that started it";

    // The loop's event ended: started again the next frame while the laser runs.
    laser.mLaserSound.record->Clear();
    log.Clear();
    manager.Update(0.25f);
    EXPECT_EQ(log.Starting("PlaySound"), std::vector<std::string>{"PlaySound SwitchLaser"});
    // Paused: a playing loop is stopped.
    game.paused = true;
    log.Clear();
    manager.Update(0.0f);
    EXPECT_EQ(Count("StopSound"), 1u);
}

TEST_F(cSwitchTest, ARainPressWaitsForTheLaser) {
    const PVector3 rainAt = SWITCH_AT + PVector3(5.0f, 0.0f, 0.0f);
    Armed(PROP_SWITCH_LASER, SWITCH_AT);
    cProp& rain = Armed(PROP_SWITCH_RAIN, rainAt);
    Player(0, SWITCH_AT);
    manager.Update(0.5f);
    ASSERT_EQ(Effects().laserActive, 1);
    roles.roster.players[0].body.position = rainAt;
    int frames = 1;
    while (Effects().laserActive != 0 && frames < 100) {
        EXPECT_FALSE(cameras.IsRainOn());
        EXPECT_EQ(rain.state.switchArmed, 1);
        manager.Update(0.5f);
        ++frames;
        if (Effects().laserActive != 0) {
            EXPECT_FLOAT_EQ(rain.GetPosition().y, -0.1f) << "dark while the laser runs";
        }
    }
    // The laser ends at 13.0 s (past 12.566) in the laser switch's update; the rain switch, later in the
    // pool, is pressed in the same frame.
    EXPECT_EQ(frames, 26);
    EXPECT_TRUE(cameras.IsRainOn());
    EXPECT_EQ(rain.state.switchArmed, 0);
    EXPECT_EQ(Count("PlaySfx SwitchPress"), 2u);
}

TEST_F(cSwitchTest, TheGameRulesEndAndTheDrivingSwitchsReleaseEndTheRunningEffect) {
    cPropSeam seam(manager);
    cProp& laser = Armed(PROP_SWITCH_LASER, SWITCH_AT);
    Player(0, SWITCH_AT);
    manager.Update(0.1f);
    seam.StopActiveSwitchEffect();
    EXPECT_FALSE(Effects().IsLongEffectRunning());
    EXPECT_EQ(Pool(cPropManager::POOL_LASER).GetFreeCount(), 5);
    seam.StopActiveSwitchEffect(); // nothing runs: nothing to do
    EXPECT_EQ(Pool(cPropManager::POOL_LASER).GetFreeCount(), 5);

    laser.state.switchArmed = 1;
    manager.Update(0.1f);
    ASSERT_EQ(Effects().laserActive, 1);
    manager.GetPool().ReleaseAll(); // the level's unload
    EXPECT_FALSE(Effects().IsLongEffectRunning());
    EXPECT_EQ(Pool(cPropManager::POOL_LASER).GetFreeCount(), 5);
}

// ---------------------------------------------------------------------------------------------------------
// The god ray

TEST_F(cSwitchTest, TheGodRaysLoopFadesInAndOutOverItsLifeThenTheRayGoes) {
    Armed(PROP_SWITCH_GOD_RAY, SWITCH_AT);
    Player(0, SWITCH_AT);
    Frames(40, 0.25f); // t = 10.0: not past the life yet
    ASSERT_EQ(game.volumes.size(), 40u);
    struct Row {
        float t;
        float volume;
    };
    const Row rows[] = {{0.25f, 0.25f / 3.5f}, {1.75f, 0.5f}, {3.5f, 1.0f}, {5.0f, 1.0f},
                        {6.5f, 1.0f},          {8.25f, 0.5f}, {10.0f, 0.0f}};
    for (const Row& row : rows) {
        EXPECT_NEAR(game.volumes[(size_t)(row.t / 0.25f) - 1], row.volume, 1e-6f) << row.t;
    }
    EXPECT_EQ(Effects().godRayActive, 1);
    EXPECT_EQ(Pool(cPropManager::POOL_GOD_RAY).GetFreeCount(), 4);
    manager.Update(0.25f);
    EXPECT_EQ(Effects().godRayActive, 0);
    EXPECT_EQ(Pool(cPropManager::POOL_GOD_RAY).GetFreeCount(), 5);
    EXPECT_EQ(game.volumes.size(), 40u);
}

TEST_F(cSwitchTest, TheGodRayCrossesFromARecordPastTheFarthestOne) {
    // Two records, at the centres of cells (2, 3) and (12, 3): A = (5, 0, 7), B = (25, 0, 7). From A: S' = 2A
    // - B = (-15, 0, 7), E' = 2B - S' = (65, 0, 7); from B: S' = (45, 0, 7), E' = (-35, 0, 7).
    cLevelObject records[2] = {};
    records[0].column = 2;
    records[0].row = 3;
    records[1].column = 12;
    records[1].row = 3;
    test.level.SetObjects(records, 2);
    Armed(PROP_SWITCH_GOD_RAY, SWITCH_AT);
    Player(0, SWITCH_AT);
    manager.Update(0.0f);
    const PVector3 start = Effects().godRayStart;
    const PVector3 end = Effects().godRayEnd;
    const bool fromA = start.x < 0.0f;
    EXPECT_FLOAT_EQ(start.x, fromA ? -15.0f : 45.0f);
    EXPECT_FLOAT_EQ(end.x, fromA ? 65.0f : -35.0f);
    EXPECT_FLOAT_EQ(start.z, 7.0f);
    EXPECT_FLOAT_EQ(end.z, 7.0f);
    test.level.SetObjects(nullptr, 0);
}

TEST_F(cSwitchTest, AGodRayOnALevelWithoutRecordsStaysAtTheSwitchAndBurnsTheZombiesThere) {
    ASSERT_EQ(test.level.GetObjectCount(), 0);
    Zombie(0, SWITCH_AT + PVector3(2.0f, 0.0f, 2.0f));                      // within 5
    Zombie(1, SWITCH_AT + PVector3(-1.0f, 0.0f, 0.0f), ZOMBIE_BRAIN_SPAWN); // still rising
    Armed(PROP_SWITCH_GOD_RAY, SWITCH_AT);
    Player(0, SWITCH_AT);
    manager.Update(0.25f);
    EXPECT_FLOAT_EQ(Effects().godRayStart.x, SWITCH_AT.x);
    EXPECT_FLOAT_EQ(Effects().godRayStart.z, SWITCH_AT.z);
    EXPECT_FLOAT_EQ(Effects().godRayEnd.x, SWITCH_AT.x);
    EXPECT_FLOAT_EQ(Effects().godRayEnd.z, SWITCH_AT.z);
    // Flag A and the burning flag B, no attacker.
    EXPECT_EQ(log.Starting("OnHit"), std::vector<std::string>{"OnHit zombie0 100000 null 1 1"});
}

// ---------------------------------------------------------------------------------------------------------
// The UFO

TEST_F(cSwitchTest, TheUfoWandersForThreeQuartersOfItsLifeThenHeadsHome) {
    // The saucer's pool holds one character model (without a node: no animation networks to drive).
    cModelInstance saucer;
    ASSERT_TRUE(Pool(cPropManager::POOL_UFO).Create(1, 103));
    (void)Pool(cPropManager::POOL_UFO).Pop();
    ASSERT_TRUE(Pool(cPropManager::POOL_UFO).Push(&saucer));
    cPropSeam seam(manager);
    cProp& ufo = Armed(PROP_SWITCH_UFO, SWITCH_AT);
    Player(0, SWITCH_AT);
    PMatrix4 transform;
    EXPECT_FALSE(manager.GetUfoTransform(transform));
    manager.Update(0.5f);
    roles.roster.players[0].live = false;
    ASSERT_EQ(Effects().ufoActive, 1);
    EXPECT_EQ(log.Starting("PlaySound"), std::vector<std::string>{"PlaySound SwitchUFO"});
    ASSERT_TRUE(manager.GetUfoTransform(transform));
    EXPECT_EQ(manager.GetUfoModel(), &saucer);
    EXPECT_EQ(Pool(cPropManager::POOL_UFO).GetFreeCount(), 0);
    // The first frame from (64, 0, 52), 1.75 along (0, 0, -1) turned by 1.2 to 1.6 eighths of pi.
    PVector3 at = Translation(ufo.mUfoTransform);
    EXPECT_EQ(Translation(transform).x, at.x);
    const PVector3 first = at - PVector3(64.0f, 0.0f, 52.0f);
    EXPECT_NEAR(first.length(), 1.75f, 1e-4f);
    const float turn = std::atan2(-first.x, -first.z);
    EXPECT_GE(turn, 1.2f * 3.14159265f / 8.0f - 1e-4f);
    EXPECT_LE(turn, 1.6f * 3.14159265f / 8.0f + 1e-4f);

    // From 30 s: straight for (15, 0, 53) at 3.5 a second.
    Frames(59, 0.5f);
    ASSERT_FLOAT_EQ(Effects().ufoTime, 30.0f);
    for (int frame = 0; frame < 21; ++frame) {
        at = Translation(ufo.mUfoTransform);
        manager.Update(0.5f);
        if (Effects().ufoActive == 0) {
            break;
        }
        const PVector3 home = PVector3(15.0f, 0.0f, 53.0f) - at;
        const PVector3 expected = at + home * (1.75f / home.length());
        const PVector3 now = Translation(ufo.mUfoTransform);
        EXPECT_NEAR(now.x, expected.x, 1e-3f) << frame;
        EXPECT_NEAR(now.z, expected.z, 1e-3f) << frame;
        EXPECT_EQ(now.y, 0.0f);
    }
    // Past 40 s it has gone.
    EXPECT_EQ(Effects().ufoActive, 0);
    EXPECT_FLOAT_EQ(Effects().ufoTime, 40.5f);
    EXPECT_FALSE(manager.GetUfoTransform(transform));
    EXPECT_EQ(manager.GetUfoModel(), nullptr);
    EXPECT_EQ(Pool(cPropManager::POOL_UFO).Pop(), &saucer) << "back in its pool";
}

TEST_F(cSwitchTest, TheUfoTakesTheZombiesUnderItButNotThoseStillRising) {
    cProp& ufo = Armed(PROP_SWITCH_UFO, SWITCH_AT);
    Player(0, SWITCH_AT);
    manager.Update(0.0f); // started where it does not move
    roles.roster.players[0].live = false;
    const PVector3 at = Translation(ufo.mUfoTransform);
    ASSERT_EQ(at.x, 64.0f);
    // On the grid, beside its start: put it over the zombies instead.
    ufo.mUfoTransform.setCol(3, VRDX::PVector4::point(PVector3(40.0f, 0.0f, 30.0f)));
    Zombie(0, PVector3(41.9f, 0.0f, 30.0f)); // squared 3.61
    Zombie(1, PVector3(40.0f, 0.0f, 28.0f)); // squared 4.0: no
    Zombie(2, PVector3(39.0f, 0.0f, 30.0f), ZOMBIE_BRAIN_SPAWN);
    log.Clear();
    manager.Update(0.0f);
    EXPECT_EQ(log.Starting("OnHit"), std::vector<std::string>{join("OnHit zombie0 100000 prop17 1 0")});
}

} // namespace
