#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/entity/cEntity.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/props/cPropManager.h"
#include "game/zombies/cZombieTweakables.h"
#include "testing/TextJoin.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;
using VRDX::Testing::join;
using VRDX::Tools::GridWriter;

namespace {

// What the props tell the game, on the test's log: sounds, rumbles and messages (the exploded prop's record
// read out: its point, chain count and player).
class cRecordingPropGame final : public cPropGameLink {
public:
    explicit cRecordingPropGame(cCallLog& log) : mLog(log) {}

    void PlaySfx(const char* name) override { mLog.Add("PlaySfx", name); }
    void StartRumble(int32_t player, float strength, float seconds) override {
        mLog.Add("StartRumble", player, strength, seconds);
    }
    int32_t GetPlayersMode() override { return playersMode; }
    void SendScreenMessage(cScreenMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t parameter = sent.Param();
        if (message == cScreenMessages::MSG_CHAIN_SCORE) {
            const cPropExplodedRecord& record = *(const cPropExplodedRecord*)parameter;
            mLog.Add("SendScreenMessage", message, PVector3(record.x, record.y, record.z), record.chain,
                     record.player);
        } else {
            mLog.Add("SendScreenMessage", message);
        }
    }
    void SendSessionMessage(cSessionMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t parameter = sent.Param();
        mLog.Add("SendSessionMessage", message, (uint64_t)parameter);
    }

    int32_t playersMode = 0;

private:
    cCallLog& mLog;
};

// The three components of a position, for the failure's message.
std::vector<float> Xyz(const PVector3& v) {
    return {v.x, v.y, v.z};
}

// The centre of the cell at (column, row) of the test grid (origin 0), on the floor.
PVector3 CellCentre(int32_t column, int32_t row) {
    return PVector3(2.0f * (float)column + 1.0f, 0.0f, 2.0f * (float)row + 1.0f);
}

// Props of a real prop manager on a 12 x 12 grid; the roles, the game link and the cameras record what the
// props ask of them.
class cPropBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.files.files["grid"] = GridWriter(12, 12).bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
        entityBinding.level = &test.level;
        entityBinding.zombies = &roles.zombies;
        entityBinding.gameOverShown = &gameOver;
        cEntity::Bind(&entityBinding);
        cPropBinding binding;
        binding.roles = RolesOf(roles);
        binding.game = &game;
        binding.cameras = &cameras;
        manager.Bind(binding);
        manager.FixFuseTimes();
    }
    void TearDown() override {
        manager.GetPool().ReleaseAll();
        cEntity::Bind(nullptr);
    }

    // A prop of the type spawned still at the position, labelled "prop<type>" on the log.
    cProp& Spawn(int32_t type, const PVector3& at) {
        const cPoolHandle<cProp> handle = manager.SpawnProp(type, at, 1, PVector3(0.0f));
        EXPECT_NE(handle.record, nullptr);
        log.Label(handle.record, join("prop", type));
        return *handle.Get();
    }
    // Still the prop spawned with that serial: its slot in use and the serial unchanged.
    bool IsLive(const cProp& prop, uint16_t serial) {
        return manager.GetPool().IsLive(manager.GetPool().SlotOf(&prop)) && prop.GetSerial() == serial;
    }
    // The prop given back when it is still live.
    void Free(cProp& prop) { manager.FreeProp(cPoolHandle<cProp>(&prop, prop.GetSerial(), prop.GetHandle().index)); }

    // An entity of a kind (cEntity::KIND_*) at the position, listed in its cell with a new serial.
    cEntity& Make(int i, const PVector3& at, uint32_t kind) {
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        EXPECT_TRUE(others[i].Init(others, serial, (uint16_t)i, at));
        others[i].SetKindFlags(kind);
        log.Label(&others[i], join("entity", i));
        return others[i];
    }
    // Entity i counts as zombie i of the recording zombie role.
    cEntity& MakeZombie(int i, const PVector3& at) {
        cEntity& entity = Make(i, at, cEntity::KIND_ZOMBIE);
        roles.zombies.MakeZombie(i, &entity);
        return entity;
    }
    void LivePlayer(int i, const PVector3& at) {
        roles.roster.players[i].live = true;
        roles.roster.players[i].body.position = at;
    }
    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            manager.Update(dt);
        }
    }
    size_t Count(const std::string& prefix) const { return log.Starting(prefix).size(); }

    cCallLog log;
    cRecordingRoles roles{log};
    cRecordingPropGame game{log};
    cCameraSystem cameras;
    cTestLevel test;
    uint8_t gameOver = 0;
    cEntityBinding entityBinding;
    cPropManager manager;
    cEntity others[4];
};

// ---------------------------------------------------------------------------------------------------------
// Motion

TEST_F(cPropBehaviourTest, ADroppedPropBouncesLowerEachTimeUntilItRests) {
    // Dropped from 0.5 moving 1.0 along x at 100 frames a second: each landing below the floor puts it back at 0
    // with its vertical speed reversed and the whole velocity times 0.3. The rows: frame, then x, vx and vy just
    // after the landing (float arithmetic worked out outside the program).
    struct Landing {
        int frame;
        float x;
        float vx;
        float vy;
    };
    const Landing landings[] = {
        {32, 5.32f, 0.3f, 0.9408003f},
        {51, 5.377f, 0.09f, 0.27635989f},
        {56, 5.3815f, 0.027f, 0.064092033f},
        {57, 5.38177f, 0.0081f, 0.010172389f},
    };
    cProp& barrel = Spawn(PROP_PROPANE_RED, PVector3(5.0f, 0.5f, 5.0f));
    barrel.SetVelocity(PVector3(1.0f, 0.0f, 0.0f));
    int frame = 0;
    for (const Landing& landing : landings) {
        SCOPED_TRACE(landing.frame);
        while (frame < landing.frame) {
            manager.Update(0.01f);
            ++frame;
        }
        EXPECT_EQ(barrel.GetPosition().y, 0.0f);
        EXPECT_NEAR(barrel.GetPosition().x, landing.x, 1e-4f);
        EXPECT_NEAR(barrel.GetVelocity().x, landing.vx, 1e-5f);
        EXPECT_NEAR(barrel.GetVelocity().y, landing.vy, 1e-5f);
    }
    // On the floor with a squared speed below 0.001: it stays where it is and is no longer swept.
    EXPECT_EQ(Count("SweepMoveGib"), 57u);
    const PVector3 rest = barrel.GetPosition();
    Frames(20, 0.01f);
    EXPECT_EQ(Count("SweepMoveGib"), 57u);
    EXPECT_EQ(Xyz(barrel.GetPosition()), Xyz(rest));
    // Every sweep is the prop's circle of 0.5 from where it was towards where its velocity takes it.
    EXPECT_EQ(log.Starting("SweepMoveGib")[0], "SweepMoveGib (5,0.5,5) (5.01,0.49902,5) 0.5");
}

TEST_F(cPropBehaviourTest, LandingOnABoxTopPlaysTheBounceAndTurnsTheWholeVelocity) {
    cProp& barrel = Spawn(PROP_PROPANE_BLUE, PVector3(5.0f, 2.0f, 5.0f));
    barrel.SetVelocity(PVector3(1.0f, -2.0f, 0.5f));
    roles.collision.stop = true;                // the sweep answers "came down on top of a box"
    manager.Update(0.1f);
    EXPECT_EQ(log.Starting("PlaySfx"), std::vector<std::string>{"PlaySfx PropBounce"});
    EXPECT_NEAR(barrel.GetVelocity().x, -1.0f, 1e-6f);
    EXPECT_NEAR(barrel.GetVelocity().y, 2.98f, 1e-5f);
    EXPECT_NEAR(barrel.GetVelocity().z, -0.5f, 1e-6f);
    EXPECT_EQ(Xyz(barrel.GetPosition()), Xyz(PVector3(5.0f, 2.0f, 5.0f)));
}

// ---------------------------------------------------------------------------------------------------------
// Explosives

TEST_F(cPropBehaviourTest, AFuseRunOutInFlightExplodesOnTheFirstRestingFrame) {
    // Dropped from 1.0 at 100 frames a second: the first landing (frame 45) leaves it too fast (squared speed
    // 1.75), it rises again, and the second landing (frame 72) leaves 0.16: that frame it rests and goes off.
    cProp& stick = Spawn(PROP_DYNAMITE, PVector3(7.0f, 1.0f, 7.0f));
    const uint16_t serial = stick.GetSerial();
    EXPECT_TRUE(stick.IsArmed());
    EXPECT_EQ(stick.GetFuseTime(), 3.0f);
    stick.SetFuse(0.05f);                       // out after five frames
    stick.SetOwner(1);
    Frames(71, 0.01f);
    EXPECT_EQ(Count("SpawnExplosion"), 0u);
    EXPECT_TRUE(IsLive(stick, serial));
    manager.Update(0.01f);
    ASSERT_EQ(Count("SpawnExplosion"), 1u);
    // The thrower's blast (radius 0: the weapon manager takes the owner's own), chain 1 from the set-up.
    EXPECT_EQ(log.Starting("SpawnExplosion")[0], "SpawnExplosion (7,0,7) 100 0.5 0 6 1 0 1");
    EXPECT_FALSE(IsLive(stick, serial));
}

TEST_F(cPropBehaviourTest, ABarrelInAChainOneBlastExplodesWithChainTwo) {
    LivePlayer(0, PVector3(9.0f, 0.0f, 5.0f));   // 4 from the barrel: rumble 1 - 4 / 10
    LivePlayer(1, PVector3(5.0f, 0.0f, 6.0f));   // nearer, but barrels go off on player 0's behalf
    cProp& barrel = Spawn(PROP_PROPANE_RED, PVector3(5.0f, 0.0f, 5.0f));
    const uint16_t serial = barrel.GetSerial();
    EXPECT_FALSE(barrel.IsArmed());
    EXPECT_EQ(barrel.GetChain(), 1);

    // A blast of chain 1 sets the chain one higher before it hits (no attacker, flag A).
    barrel.SetChain(2);
    (void)barrel.OnHit(100.0f, nullptr, 0, true, false, 0, 0);
    EXPECT_TRUE(barrel.IsArmed());
    log.Clear();
    manager.Update(0.01f);

    EXPECT_EQ(log.Joined(), "SpawnExplosion (5,0,5) 100 0.5 0 6 2 0 0\n"
                            "PlaySfx DynamiteExplosion\n"
                            "StartRumble 0 0.6 1\n"
                            "SendScreenMessage 15 (5,1,5) 2 0\n");
    EXPECT_EQ(cameras.GetFollow().GetShake(), 1.0f);
    EXPECT_FALSE(IsLive(barrel, serial));
}

TEST_F(cPropBehaviourTest, TheDynamiteBlastTakesTheScriptTweakablesAndRumblesOnlyNearPlayers) {
    LivePlayer(1, PVector3(20.0f, 0.0f, 0.0f));  // 10 away: intensity 0, no rumble
    manager.SpawnDynamiteExplosion(PVector3(10.0f, 0.0f, 0.0f), 3, true, 1, false);
    manager.SpawnDynamiteExplosion(PVector3(10.0f, 0.0f, 0.0f), 1, false, 2, true);   // nobody's
    EXPECT_EQ(log.Joined(), "SpawnExplosion (10,0,0) 100 0.5 6 6 3 1 1\n"
                            "PlaySfx DynamiteExplosion\n"
                            "SpawnExplosion (10,0,0) 100 0.5 0 6 1 0 2\n"
                            "PlaySfx DynamiteExplosion\n");
    EXPECT_EQ(cameras.GetFollow().GetShake(), 2.0f);
}

TEST_F(cPropBehaviourTest, ARemoteExplosiveGoesOffOnlyForHitsWithoutALiveAttacker) {
    cEntity& zombie = MakeZombie(0, CellCentre(1, 1));
    cEntity& weapon = Make(1, CellCentre(2, 1), cEntity::KIND_WEAPON);
    struct Row {
        const char* name;
        cEntity* attacker;
        uint32_t id;
        bool goesOff;
    };
    const Row rows[] = {
        {"a zombie's swing", &zombie, zombie.GetHandle().PackedId(), false},
        {"a player's weapon", &weapon, weapon.GetHandle().PackedId(), false},
        {"a blast", nullptr, 0, true},
        {"an attacker gone since", &weapon, weapon.GetHandle().PackedId() + 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log.Clear();
        cProp& remote = Spawn(PROP_REMOTE_DYNAMITE, PVector3(9.0f, 0.0f, 9.0f));
        const uint16_t serial = remote.GetSerial();
        EXPECT_FALSE(remote.IsArmed());
        EXPECT_EQ(remote.GetFuse(), 3.0f);
        (void)remote.OnHit(1000.0f, row.attacker, row.id, true, false, 0, 0);
        manager.Update(0.01f);
        EXPECT_EQ(Count("SpawnExplosion"), row.goesOff ? 1u : 0u);
        EXPECT_EQ(IsLive(remote, serial), !row.goesOff);
        Free(remote);
    }
    EXPECT_EQ(Count("SendSessionMessage"), 0u);  // the tutorial counts only with bTutorialRemoteExp
}

TEST_F(cPropBehaviourTest, ATutorialCountsTheRemoteExplosiveArmedOnce) {
    tweak::bTutorialRemoteExp.SetBool(true, false);
    cProp& remote = Spawn(PROP_REMOTE_DYNAMITE, PVector3(9.0f, 0.0f, 9.0f));
    (void)remote.OnHit(1000.0f, nullptr, 0, true, false, 0, 0);
    (void)remote.OnHit(1000.0f, nullptr, 0, true, false, 0, 0);
    tweak::bTutorialRemoteExp.Reset();
    EXPECT_EQ(log.Starting("SendSessionMessage"), std::vector<std::string>{"SendSessionMessage 44 0"});
}

TEST_F(cPropBehaviourTest, ARenewableExplosiveHitTwiceWithinTwoSecondsExplodesOnce) {
    cProp& renewable = Spawn(PROP_RENEWABLE_EXPLOSIVE, PVector3(5.0f, 0.0f, 5.0f));
    const uint16_t serial = renewable.GetSerial();
    (void)renewable.OnHit(10.0f, nullptr, 0, true, false, 0, 0);
    Frames(10, 0.1f);                           // one second of cooling
    (void)renewable.OnHit(10.0f, nullptr, 0, true, false, 0, 0);
    EXPECT_EQ(Count("SpawnExplosion"), 1u);
    Frames(11, 0.1f);                           // past two seconds: armed again
    (void)renewable.OnHit(10.0f, nullptr, 0, true, false, 0, 0);
    EXPECT_EQ(Count("SpawnExplosion"), 2u);
    // Player 0's blast each time, and the renewable stays.
    EXPECT_EQ(log.Starting("SpawnExplosion")[1], "SpawnExplosion (5,0,5) 100 0.5 0 6 1 0 0");
    EXPECT_TRUE(IsLive(renewable, serial));
}

// ---------------------------------------------------------------------------------------------------------
// Defended objects, bait and giblets

TEST_F(cPropBehaviourTest, ADefendedObjectTakesZombieHitsAndOneThirdOfBlastsButNoOtherHits) {
    cEntity& zombie = MakeZombie(0, CellCentre(1, 1));
    cEntity& weapon = Make(1, CellCentre(2, 1), cEntity::KIND_WEAPON);
    cProp& teddy = Spawn(PROP_KICKABLE_DEFENCE_OBJECT, PVector3(5.0f, 0.0f, 5.0f));
    EXPECT_EQ(teddy.GetHealth(), 1200.0f);
    struct Row {
        const char* name;
        cEntity* attacker;
        int32_t chainBefore;                    // the chain a blast sets first; 0: left as it is
        float health;
        int32_t chain;
    };
    const Row rows[] = {
        // The set-up's chain mark lets one melee hit through, at 0.3 of its damage, and is cleared by it.
        {"the first melee hit", &weapon, 0, 1170.0f, 0},
        {"a second melee hit", &weapon, 0, 1170.0f, 0},
        {"a zombie's hit, whole", &zombie, 0, 1070.0f, 0},
        {"a blast, at 0.3", nullptr, 2, 1040.0f, 0},
        {"no attacker without a blast", nullptr, 0, 1040.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.chainBefore != 0) {
            teddy.SetChain(row.chainBefore);
        }
        const uint32_t id = row.attacker != nullptr ? row.attacker->GetHandle().PackedId() : 0;
        (void)teddy.OnHit(100.0f, row.attacker, id, true, false, 0, 0);
        EXPECT_FLOAT_EQ(teddy.GetHealth(), row.health);
        EXPECT_EQ(teddy.GetChain(), row.chain);
    }
    EXPECT_EQ(Count("PlaySfx TeddyHit"), 3u);

    // bExplosionsHurtGirlfriend off: blasts pass it by too.
    tweak::bExplosionsHurtGirlfriend.SetBool(false, false);
    teddy.SetChain(2);
    (void)teddy.OnHit(100.0f, nullptr, 0, true, false, 0, 0);
    tweak::bExplosionsHurtGirlfriend.Reset();
    EXPECT_FLOAT_EQ(teddy.GetHealth(), 1040.0f);

    // In versus play nothing hurts it.
    game.playersMode = cPropGameLink::PLAYERS_MODE_VERSUS;
    (void)teddy.OnHit(100.0f, &zombie, zombie.GetHandle().PackedId(), true, false, 0, 0);
    EXPECT_FLOAT_EQ(teddy.GetHealth(), 1040.0f);
    game.playersMode = 0;

    // The last of its health (the chain mark of the blast it ignored still takes the hit down to 0.3): freed,
    // and the rules hear the defended object is lost.
    const uint16_t serial = teddy.GetSerial();
    (void)teddy.OnHit(1000.0f, &zombie, zombie.GetHandle().PackedId(), true, false, 0, 0);
    EXPECT_FLOAT_EQ(teddy.GetHealth(), 740.0f);
    (void)teddy.OnHit(1000.0f, &zombie, zombie.GetHandle().PackedId(), true, false, 0, 0);
    EXPECT_FALSE(IsLive(teddy, serial));
    EXPECT_EQ(log.Starting("SendSessionMessage"), std::vector<std::string>{"SendSessionMessage 11 0"});
}

TEST_F(cPropBehaviourTest, BaitIsImmuneForTwoSecondsThenZombiesEatIt) {
    cEntity& zombie = MakeZombie(0, CellCentre(1, 1));
    const uint32_t id = zombie.GetHandle().PackedId();
    cProp& bait = Spawn(PROP_BAIT, CellCentre(5, 5));
    const uint16_t serial = bait.GetSerial();
    (void)bait.OnHit(10.0f, &zombie, id, true, false, 0, 0);
    EXPECT_EQ(bait.GetHealth(), 30.0f);
    Frames(21, 0.1f);
    // The first hit meets the set-up's chain mark: 0.3 of it; the next ones whole.
    (void)bait.OnHit(10.0f, &zombie, id, true, false, 0, 0);
    EXPECT_FLOAT_EQ(bait.GetHealth(), 27.0f);
    (void)bait.OnHit(10.0f, &zombie, id, true, false, 0, 0);
    EXPECT_FLOAT_EQ(bait.GetHealth(), 17.0f);
    EXPECT_EQ(Count("PlaySfx BrainKicked"), 2u);
    (void)bait.OnHit(17.0f, &zombie, id, true, false, 0, 0);
    EXPECT_FALSE(IsLive(bait, serial));
    EXPECT_EQ(manager.GetBaitCount(), 0);
}

TEST_F(cPropBehaviourTest, BaitDefendedCharacterAndGibletsDrawTheZombiesWithinReachUntilTheGameIsOver) {
    // Each prop at the centre of cell (5, 5) (the defended character has shapes and no cell of its own);
    // zombies inside the 5 x 5 block around it at 3.9 and 4.0 along the grid, and two rows up at 3-D distances
    // just below and above 4.0. Visited the centre first, then up twice, then right twice.
    const PVector3 at = CellCentre(5, 5);
    MakeZombie(0, at + PVector3(3.9f, 0.0f, 0.0f));
    MakeZombie(1, at + PVector3(0.0f, 0.0f, 4.0f));
    MakeZombie(2, at + PVector3(0.0f, 1.0f, -3.5f));   // sqrt(1 + 12.25) < 4
    MakeZombie(3, at + PVector3(0.0f, 2.0f, 3.5f));    // sqrt(4 + 12.25) > 4
    for (int32_t type : {PROP_BAIT, PROP_DEFENCE_OBJECT, PROP_PLAYER_GIB}) {
        SCOPED_TRACE(type);
        cProp& prop = Spawn(type, at);
        log.Clear();
        manager.Update(0.01f);
        for (int zombie : {0, 1, 2, 3}) {
            EXPECT_EQ(roles.zombies.zombies[zombie].target == prop.GetHandle(), zombie == 0 || zombie == 2) << zombie;
            roles.zombies.zombies[zombie].target = cPoolHandle<cEntity>();
        }
        EXPECT_EQ(log.Starting("SendBrainMessage"),
                  (std::vector<std::string>{"SendBrainMessage zombie2 5 0", "SendBrainMessage zombie0 5 0"}));

        log.Clear();
        gameOver = 1;
        Frames(3, 0.01f);
        gameOver = 0;
        EXPECT_EQ(roles.zombies.zombies[0].target.record, nullptr);
        EXPECT_EQ(roles.zombies.zombies[2].target.record, nullptr);
        EXPECT_EQ(Count("SendBrainMessage"), 0u);
        Free(prop);
    }
}

TEST_F(cPropBehaviourTest, CarcassesAndSuperZombieGibletsRestThenFadeAway) {
    // A quarter of a second a frame: the carcass rests 5 s, then dissolves by 0.25 a second; the giblet rests
    // 3 s, then fades by 0.5 a second. Each is freed in the frame its fade reaches 1.
    struct Row {
        int32_t type;
        int frames;
    };
    const Row rows[] = {{PROP_CARCASS, 35}, {PROP_SUPER_ZOMBIE_GIB, 19}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        cProp& prop = Spawn(row.type, CellCentre(3, 3));
        const uint16_t serial = prop.GetSerial();
        Frames(row.frames - 1, 0.25f);
        EXPECT_TRUE(IsLive(prop, serial));
        EXPECT_LT(prop.mFade, 1.0f);
        manager.Update(0.25f);
        EXPECT_FALSE(IsLive(prop, serial));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Noxious gas

TEST_F(cPropBehaviourTest, GasHurtsPlayersNearerThanTwoEveryFrameUntilItsLifeRunsOut) {
    const PVector3 at = CellCentre(5, 5);
    LivePlayer(0, at + PVector3(1.9f, 0.0f, 0.0f));
    LivePlayer(1, at + PVector3(0.0f, 0.0f, 2.0f));
    cProp& gas = Spawn(PROP_NOXIOUS_GAS, at);
    log.Label(&gas, "gas");
    const uint16_t serial = gas.GetSerial();
    EXPECT_EQ(gas.GetHealth(), 8.0f);
    manager.Update(0.25f);
    EXPECT_EQ(log.Starting("HitPlayer"), std::vector<std::string>{join("HitPlayer player0 0.25 gas#", serial)});
    EXPECT_FLOAT_EQ(gas.GetHealth(), 7.75f);

    // Blasts leave it; fire thins it.
    (void)gas.OnHit(100.0f, nullptr, 0, true, false, 0, 0);
    EXPECT_FLOAT_EQ(gas.GetHealth(), 7.75f);
    (void)gas.OnHit(5.0f, nullptr, 0, true, true, 0, 0);
    EXPECT_FLOAT_EQ(gas.GetHealth(), 2.75f);
    Frames(11, 0.25f);
    EXPECT_FALSE(IsLive(gas, serial));
    EXPECT_EQ(Count("HitPlayer"), 12u);
}

// ---------------------------------------------------------------------------------------------------------
// The proximity mine

TEST_F(cPropBehaviourTest, AMineArmsAfterItsDelayForTheFirstLiveZombieWithinTwo) {
    const PVector3 at = CellCentre(5, 5);
    struct Row {
        const char* name;
        PVector3 offset;
        bool dead;
        int32_t brain;
        bool arms;
    };
    const Row rows[] = {
        {"a zombie at 2.0", PVector3(2.0f, 0.0f, 0.0f), false, ZOMBIE_BRAIN_OTHER, true},
        {"a zombie at 2.1", PVector3(0.0f, 0.0f, 2.1f), false, ZOMBIE_BRAIN_OTHER, false},
        {"a dead zombie", PVector3(1.0f, 0.0f, 0.0f), true, ZOMBIE_BRAIN_OTHER, false},
        {"a zombie still arriving", PVector3(1.0f, 0.0f, 0.0f), false, ZOMBIE_BRAIN_SPAWN, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeZombie(0, at + row.offset);
        roles.zombies.zombies[0].dead = row.dead;
        roles.zombies.zombies[0].brainState = row.brain;
        log.Clear();
        cProp& mine = Spawn(PROP_FLAMMABLE_DYNAMITE, at);
        const uint16_t serial = mine.GetSerial();
        EXPECT_FALSE(mine.IsArmed());
        Frames(29, 0.1f);                       // its 3-second delay not over yet
        EXPECT_FALSE(mine.IsArmed());
        // Armed at the end of the delay, it goes off the next frame (it rests on the floor).
        Frames(4, 0.1f);
        EXPECT_EQ(Count("SpawnExplosion"), row.arms ? 1u : 0u);
        EXPECT_EQ(IsLive(mine, serial), !row.arms);
        Free(mine);
        others[0].Release();
    }
}

} // namespace
