/*
 * Drives a pick-up manager one sixtieth of a second at a time and checks what it leaves behind:
 * live records, model pools, the players' state and the calls in a log. The fixture wires the
 * manager to recording roles and a recording game link that share one log, then loads its assets
 * before a test body runs. Tests spawn pick-ups directly, by counted kills or through level spawn
 * points, step Update, and compare the log's text lines with the expected ones. Drop tweakables
 * are global and reach the manager when its drop records are loaded, so a changed value needs a
 * load after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/entity/cEntity.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/spawn/cSpawnQueue.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/world/effects/cPickupManager.h"
#include "game/world/effects/cPickupTweakables.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/TextJoin.h"
#include "testing/game/cRecordingRoles.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

using VRDX::PVector3;
using VRDX::Testing::join;
using VRDX::Tools::ScriptWriter;

namespace {

constexpr float PICKUP_FRAME = 1.0f / 60.0f;

// Sized to run up to and including HEAP_CHARACTERS, and SetUp passes the same count to Setup; a
// row added here has to change both.
const cHeapConfig PICKUP_TEST_HEAPS[HEAP_CHARACTERS + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096},
    {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 1 << 20},
};

// What the pick-ups tell the game, on the test's log: sounds, the HUD's text record read out (its position on the
// ground), the session's play time read out; texts by number from the test's table ("text <n>" for any other
// number).
class cRecordingPickupGame final : public cPickupGameLink {
public:
    explicit cRecordingPickupGame(cCallLog& log) : mLog(log) {}

    void PlaySfx(const char* name) override { mLog.Add("PlaySfx", name); }
    // The parameter is the address of a text record carried as an integer. The record is read out
    // here, during the call, so the log holds plain text and does not depend on how long the
    // sender keeps it.
    void SendScreenMessage(cScreenMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t parameter = sent.Param();
        const cTextPopupRecord& record = *(const cTextPopupRecord*)parameter;
        // The height aside: a pick-up is mostly taken while it bounces.
        mLog.Add("SendScreenMessage", message, PVector3(record.x, 0.0f, record.z), record.player,
                 std::string(Narrow(record.text)));
    }
    // The parameter is again an address, this time of one float. Ten seconds sent with message 7
    // are logged as "SendSessionMessage 7 10", the line the time bonus case expects.
    void SendSessionMessage(cSessionMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t parameter = sent.Param();
        float seconds = 0.0f;
        std::memcpy(&seconds, (const void*)parameter, sizeof(seconds));
        mLog.Add("SendSessionMessage", message, seconds);
    }
    // For a number missing from the table the answer lives in one shared buffer, so that pointer
    // holds good only until the next missing number is asked for. Number 254 without an entry
    // reads "text 254", which lets a test see which text was chosen without supplying it.
    const char16_t* GetText(uint32_t number) override {
        const auto found = texts.find(number);
        if (found != texts.end()) {
            return found->second.c_str();
        }
        fallback = u"text " + std::u16string(Widen(std::to_string(number)));
        return fallback.c_str();
    }

    // Keeps the log and the failure messages plain ASCII: a unit of 128 or more becomes '?', and a
    // null text becomes an empty string.
    static std::string Narrow(const char16_t* text) {
        std::string out;
        for (size_t i = 0; text != nullptr && text[i] != u'\0'; ++i) {
            out += text[i] < 128 ? (char)text[i] : '?';
        }
        return out;
    }
    // Widens one char to one unit, which is right for ASCII such as the digits it is given here.
    static std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    std::map<uint32_t, std::u16string> texts;
    std::u16string fallback;

private:
    // Held by reference: the log has to be declared before the game link and outlive it, as it
    // does in the fixture and in the collection cases.
    cCallLog& mLog;
};

// A pick-up manager over the recording roles, its effect pools made in a heap of the test's, its drop records
// loaded from the tweakables as they stand (the tests put back what they change).
class cPickupTest : public ::testing::Test {
protected:
    // The heaps come first because Bind loads the assets, and the effect and model pools are
    // handed these heaps. The entity binding is also in place before any pick-up is made.
    void SetUp() override {
        ASSERT_TRUE(heaps.Setup(PICKUP_TEST_HEAPS, HEAP_CHARACTERS + 1));
        entityBinding.decals = &roles.decals;
        cEntity::Bind(&entityBinding);
        Bind(manager);
        // Gives the player's address a name in the log, so that an expected line can read
        // "SetPowerUpEffect player1 1 20".
        log.Label(&roles.roster.players[0], "player0");
        log.Label(&roles.roster.players[1], "player1");
    }
    void TearDown() override {
        // Pick-ups still alive are released while the entity binding stands; the next line takes
        // it away.
        manager.GetPool().ReleaseAll();
        cEntity::Bind(nullptr);
        // The tweakables outlive the fixture, so a value left changed would reach the tests that
        // run after. The values are written out by hand: a test that changes another tweakable
        // needs its own line here.
        tweak::kfHealthLifeDuration.SetFloat(10.0f, false);
        tweak::kiDynUpgradeZombiesKilledBeforeDrop.SetInt(5, false);
        tweak::bDynamiteUpgradeEnabled.SetBool(true, false);
        tweak::kiHealthZombiesKilledBeforeDrop.SetInt(20, false);
        tweak::kfMultiplierLifeDuration.SetFloat(0.0f, false);
    }

    // Used for the fixture's manager and for the fresh ones the drop rule test makes, all over the
    // same roles, game and heaps. Loading takes repeated calls until LoadAssets answers true.
    void Bind(cPickupManager& pickups) {
        cPickupBinding binding;
        binding.roles = RolesOf(roles);
        binding.game = &game;
        binding.effects.heaps = &heaps;
        binding.models.heaps = &heaps;
        pickups.Bind(binding);
        pickups.Reset();
        bool done = false;
        // The limit of 50 calls turns a load that never finishes into a failed assertion instead
        // of a hang.
        for (int frame = 0; frame < 50 && !done; ++frame) {
            done = pickups.LoadAssets(nullptr);
        }
        ASSERT_TRUE(done);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            manager.Update(PICKUP_FRAME);
        }
    }
    // A live player in slot i standing at the position.
    void LivePlayer(int i, const PVector3& at) {
        roles.roster.players[i].live = true;
        roles.roster.players[i].body.position = at;
    }
    // The live pick-ups' kinds in slot order.
    std::vector<int32_t> LiveKinds() {
        // Slot order makes the result comparable with a plain list: after a clear, two drops read
        // in the order they were made.
        std::vector<int32_t> kinds;
        manager.GetPool().ForEachLive([&](cPickup& pickup) { kinds.push_back(pickup.GetKind()); });
        return kinds;
    }
    // A pick-up of the kind at the player's feet, left until it is taken or, collectable, has come down within
    // a unit of the floor (it jumps up when it is made).
    cPickup& Ready(int32_t kind, const PVector3& at) {
        // The zero launch keeps the pick-up over the given spot while it bounces. Two ways lead
        // out of the loop: it was taken, or it was refused or unreached and has come low enough. A
        // taken one is freed by the next Update, so the loop must stop at once, and the returned
        // reference is good only while the record stays live.
        const cPoolHandle<cPickup> made = manager.SpawnPickup(at, kind, PVector3(0.0f));
        EXPECT_NE(made.record, nullptr);
        log.Label(made.record, join("pickup", kind));
        while (!made.Get()->IsCollected() && !(made.Get()->IsCollectable() && made.Get()->GetPosition().y < 1.0f)) {
            manager.Update(PICKUP_FRAME);
        }
        return *made.Get();
    }

    cCallLog log;
    cRecordingRoles roles{log};
    cRecordingPickupGame game{log};
    cEntityBinding entityBinding;
    cHeapManager heaps;
    cPickupManager manager;
};

// ----- The drop rule.

TEST_F(cPickupTest, KillsDropTheKindWithTheLargestThresholdThatDividesTheirCount) {
    // At each kill the thresholds that divide the count compete and the largest wins. Kill 60 is
    // divided by 10, 15, 20 and 30, so Speed Up (30) drops; kill 40 by 10 and 20, so Health (20)
    // drops; kill 45 by 15 and 45, so Explosion Radius drops.
    struct Case {
        const char* what;
        bool fire;
        bool defence;
        int32_t kills;
        std::map<int32_t, int32_t> drops;       // kill -> kind
    };
    const Case cases[] = {
        {"normal kills with a defended object", false, true, 60,
         {{10, PICKUP_TIME_BONUS}, {15, PICKUP_AMMO}, {20, PICKUP_HEALTH}, {30, PICKUP_SPEED_UP},
          {35, PICKUP_DEFENCE_HEALTH}, {40, PICKUP_HEALTH}, {45, PICKUP_EXPLOSION_RADIUS}, {50, PICKUP_TIME_BONUS},
          {60, PICKUP_SPEED_UP}}},
        {"normal kills without one: nothing at 35", false, false, 40,
         {{10, PICKUP_TIME_BONUS}, {15, PICKUP_AMMO}, {20, PICKUP_HEALTH}, {30, PICKUP_SPEED_UP}, {40, PICKUP_HEALTH}}},
        {"fire kills: Dynamite wins DynUpgrade's tie, Rampage at 80", true, false, 80, {}},
    };
    for (const Case& c : cases) {
        // A new manager for each case starts the kill counts from zero, so kill numbers in the
        // table are counts too.
        cPickupManager pickups;
        Bind(pickups);
        // Defence Health needs an object to defend. Both the handle and the present flag are set
        // for each case, because the roles are shared and would otherwise carry the first case's
        // prop into the next.
        roles.props.state.defended =
            c.defence ? roles.props.SpawnPropMoving(9, PVector3(0.0f), 0, PVector3(0.0f)) : cPoolHandle<cProp>();
        roles.props.state.defendedPresent = c.defence ? 1 : 0;
        std::map<int32_t, int32_t> seen;
        for (int32_t kill = 1; kill <= c.kills; ++kill) {
            pickups.OnZombieKilled(PVector3(4.0f, 0.0f, 6.0f), c.fire, PVector3(0.0f));
            // Only a kill that leaves a live pick-up gets a key, so comparing whole maps also
            // proves that the kills missing from the table dropped nothing.
            pickups.GetPool().ForEachLive([&](cPickup& pickup) { seen[kill] = pickup.GetKind(); });
            // Emptied after each kill, so the next look sees that kill's drop alone and the pool
            // cannot fill up over the run.
            pickups.GetPool().Clear();
        }
        std::map<int32_t, int32_t> expected = c.drops;
        if (c.fire) {
            // Fire drops come at each fifth kill. Dynamite and DynUpgrade both stand at 5 and
            // Dynamite is expected; at 80 Rampage's larger threshold also divides the count and
            // wins.
            for (int32_t kill = 5; kill <= 80; kill += 5) {
                expected[kill] = kill == 80 ? PICKUP_RAMPAGE : PICKUP_DYNAMITE;
            }
        }
        EXPECT_EQ(seen, expected) << c.what;
        EXPECT_EQ(pickups.GetNormalKills() + pickups.GetFireKills(), c.kills) << c.what;
    }
}

TEST_F(cPickupTest, DynUpgradeDropsAsDynamiteWhenUpgradesAreOffAndALifeOfZeroDropsNothing) {
    tweak::kiDynUpgradeZombiesKilledBeforeDrop.SetInt(10, false);
    tweak::kfHealthLifeDuration.SetFloat(0.0f, false);
    tweak::kiHealthZombiesKilledBeforeDrop.SetInt(0, false);     // read as 1: every kill, never a division by 0
    // The three values set above reach the manager only here, when the drop records are read
    // again.
    manager.LoadDropConfigs();
    // Nine kills stop short of the tenth, where the time bonus would drop and spoil the empty
    // pool. With its threshold read as 1, Health is due at each of them and only its zero life
    // holds it back.
    for (int32_t kill = 1; kill <= 9; ++kill) {
        manager.OnZombieKilled(PVector3(0.0f), false, PVector3(0.0f));     // Health due, but without a life
    }
    EXPECT_EQ(manager.GetPool().Count(), 0);
    // With DynUpgrade now at 10 there is no tie: kill 5 is divided by 5 alone and gives Dynamite,
    // kill 10 by both 5 and 10 and gives DynUpgrade.
    for (int32_t kill = 1; kill <= 10; ++kill) {
        manager.OnZombieKilled(PVector3(0.0f), true, PVector3(0.0f));
    }
    EXPECT_EQ(LiveKinds(), (std::vector<int32_t>{PICKUP_DYNAMITE, PICKUP_DYN_UPGRADE}));
    manager.GetPool().Clear();
    // This switch works without another LoadDropConfigs. The upgrade still wins kill 10 by its
    // threshold, but what drops is plain Dynamite.
    tweak::bDynamiteUpgradeEnabled.SetBool(false, false);
    manager.ClearPickupCounters();
    for (int32_t kill = 1; kill <= 10; ++kill) {
        manager.OnZombieKilled(PVector3(0.0f), true, PVector3(0.0f));
    }
    EXPECT_EQ(LiveKinds(), (std::vector<int32_t>{PICKUP_DYNAMITE, PICKUP_DYNAMITE}));
    // The multiplier's mode is the ordinary one for normal kills, so its life of zero is what
    // keeps it from dropping, by the same rule as Health above.
    EXPECT_EQ(manager.GetDropMode(PICKUP_MULTIPLIER), PICKUP_DROP_NORMAL_KILLS);
    EXPECT_EQ(manager.GetConfig(PICKUP_MULTIPLIER).lifeDuration, 0.0f) << "the multiplier never drops by kills";
}

TEST_F(cPickupTest, DropRecordsAndModesComeFromTheTweakables) {
    // The ammunition amounts are indexed by the held weapon's type: entry 6 is 50, the amount the
    // collection test sees added for a weapon of type 6.
    const cPickupDropConfig& ammo = manager.GetConfig(PICKUP_AMMO);
    EXPECT_EQ(std::vector<int32_t>(ammo.ammoPerWeapon, ammo.ammoPerWeapon + 13),
              (std::vector<int32_t>{10, 5, 0, 5, 10, 10, 50, 5, 5, 10, 0, 0, 5}));
    EXPECT_EQ(manager.GetConfig(PICKUP_SPEED_UP).effectDuration, 10.0f);
    EXPECT_EQ(manager.GetConfig(PICKUP_RAMPAGE).effectDuration, 20.0f);
    EXPECT_EQ(manager.GetConfig(PICKUP_DEFENCE_HEALTH).healthValue, 30);
    // Indexed by kind number. A kind added without a mode here would be compared with 0, since the
    // rest of a short array initialiser is zero.
    const int32_t modes[PICKUP_KIND_COUNT] = {2, 2, 1, 2, 2, 1, 2, 2, 1, 2};
    for (int32_t kind = 0; kind < PICKUP_KIND_COUNT; ++kind) {
        EXPECT_EQ(manager.GetDropMode(kind), modes[kind]) << "kind " << kind;
    }
    tweak::kiHealthZombiesKilledBeforeDrop.SetInt(7, false);
    // Clearing zeroes the threshold although the tweakable already holds 7; only the load after it
    // brings the 7 in.
    manager.ClearDropConfigs();
    EXPECT_EQ(manager.GetConfig(PICKUP_HEALTH).killsBeforeDrop, 0);
    manager.LoadDropConfigs();
    EXPECT_EQ(manager.GetConfig(PICKUP_HEALTH).killsBeforeDrop, 7);
}

// ----- Motion.

TEST_F(cPickupTest, AZeroLaunchJumpsStraightUpAndLandsWhereItWasSpawned) {
    // The height of 3 given here is not used: the pick-up starts at SPAWN_HEIGHT whatever y the
    // caller passes, while x and z are kept.
    const cPoolHandle<cPickup> made = manager.SpawnPickup(PVector3(4.0f, 3.0f, 6.0f), PICKUP_HEALTH, PVector3(0.0f));
    ASSERT_NE(made.record, nullptr);
    cPickup& pickup = *made.Get();
    EXPECT_EQ(pickup.GetPosition().y, cPickup::SPAWN_HEIGHT) << "spawned just above the floor";
    EXPECT_EQ(pickup.GetVelocity().x, 0.0f);
    EXPECT_EQ(pickup.GetVelocity().y, 7.5f);
    EXPECT_EQ(pickup.GetVelocity().z, 0.0f);
    float highest = 0.0f;
    // 600 frames are ten seconds. Health lives ten seconds counted from about one second after the
    // spawn, so the record, and the reference to it, are still good at the end.
    for (int frame = 0; frame < 600; ++frame) {
        manager.Update(PICKUP_FRAME);
        highest = std::max(highest, pickup.GetPosition().y);
    }
    // The peak of a throw is v * v / (2 * g): 56.25 / 19.6 is about 2.87, plus the start at 0.1
    // gives 2.97. The tolerance of 0.15 leaves room for motion in whole frames.
    EXPECT_NEAR(highest, 0.1f + 7.5f * 7.5f / (2.0f * 9.8f), 0.15f);
    EXPECT_EQ(pickup.GetPosition().x, 4.0f);
    EXPECT_EQ(pickup.GetPosition().z, 6.0f);
    EXPECT_LT(pickup.GetPosition().y, 0.01f) << "come to rest on the floor";

    // A launch runs on the ground along its direction at 4.5; a direction too short to normalise is kept.
    const cPickup& thrown = *manager.SpawnPickup(PVector3(0.0f), PICKUP_AMMO, PVector3(3.0f, 5.0f, 4.0f)).Get();
    // Only the ground part of the direction counts: (3, 4) has length 5, so 4.5 * 3 / 5 is 2.7 and
    // 4.5 * 4 / 5 is 3.6. Had y's 5 been part of the length, x would come out near 1.91.
    EXPECT_FLOAT_EQ(thrown.GetVelocity().x, 2.7f);
    EXPECT_FLOAT_EQ(thrown.GetVelocity().z, 3.6f);
    EXPECT_EQ(thrown.GetVelocity().y, 7.5f);
    const cPickup& nudged = *manager.SpawnPickup(PVector3(0.0f), PICKUP_AMMO, PVector3(1e-10f, 0.0f, 0.0f)).Get();
    // The tiny direction is multiplied by 4.5 as it stands, instead of being divided by a length
    // close to zero.
    EXPECT_FLOAT_EQ(nudged.GetVelocity().x, 4.5e-10f);
}

TEST_F(cPickupTest, CollectableAfterASecondScaledInAndOutAndGoneAtTheEndOfItsLife) {
    tweak::kfHealthLifeDuration.SetFloat(3.0f, false);
    manager.LoadDropConfigs();
    const cPoolHandle<cPickup> made = manager.SpawnPickup(PVector3(4.0f, 0.0f, 6.0f), PICKUP_HEALTH, PVector3(0.0f));
    cPickup& pickup = *made.Get();
    EXPECT_NEAR(pickup.GetModelScale(), 0.0f, 1e-6f) << "nothing shown at first";
    // 59 frames are 0.983 s and the two below make 1.017 s, one on each side of the second. At
    // exactly 60, rounding in the summed frame times would decide.
    Frames(59);
    EXPECT_FALSE(pickup.IsCollectable()) << "at 59 frames";
    EXPECT_NEAR(pickup.GetModelScale(), 1.0f, 1e-6f) << "scaled in over 0.8 s";
    Frames(2);
    EXPECT_TRUE(pickup.IsCollectable()) << "past a second in the world";
    EXPECT_EQ(manager.GetLiveCount(PICKUP_HEALTH), 1);
    // Age counts from there: expiring past 3.0 - 0.8, half shrunk 0.4 s later.
    while (!pickup.IsExpiring()) {
        manager.Update(PICKUP_FRAME);
    }
    // The state is seen at the first frame past the mark, so the age may be up to about one frame
    // over 2.2.
    EXPECT_NEAR(pickup.GetAge(), 2.2f, PICKUP_FRAME * 1.5f);
    // 24 frames are 0.4 s, half of the 0.8 s shrink. The scale follows a cosine from 0 to 90
    // degrees, so halfway it is cos 45, about 0.71, and not 0.5.
    Frames(24);
    EXPECT_NEAR(pickup.GetModelScale(), std::cos(45.0f * 3.14159265f / 180.0f), 0.05f);
    // 46 of the shrink's 48 frames are now done: nearly nothing is shown, but the life of 3 s is
    // not yet passed. The three frames below carry it over.
    Frames(22);
    EXPECT_TRUE(made.IsValid()) << "alive while its age is at most its life";
    EXPECT_NEAR(pickup.GetModelScale(), 0.0f, 0.05f);
    Frames(3);
    // From here only the handle may be asked; the reference taken at the top names a released
    // record.
    EXPECT_FALSE(made.IsValid()) << "released past its life";
    EXPECT_EQ(manager.GetLiveCount(PICKUP_HEALTH), 0);
    EXPECT_EQ(manager.GetPool().Count(), 0);
}

TEST_F(cPickupTest, AFullPoolGivesTheNullHandleAndNothingElse) {
    for (int i = 0; i < cPickupManager::POOL_SIZE; ++i) {
        ASSERT_NE(manager.SpawnPickup(PVector3((float)i, 0.0f, 0.0f), PICKUP_AMMO, PVector3(0.0f)).record, nullptr);
    }
    // What filling the pool logged is dropped, so the sound check below concerns the refused
    // spawns alone.
    log.Clear();
    EXPECT_EQ(manager.SpawnPickup(PVector3(0.0f), PICKUP_AMMO, PVector3(0.0f)).record, nullptr);
    EXPECT_EQ(manager.SpawnPickup(PVector3(0.0f), 10, PVector3(0.0f)).record, nullptr) << "no such kind";
    EXPECT_TRUE(log.Starting("PlaySfx").empty());
    EXPECT_EQ(manager.GetLiveCount(PICKUP_AMMO), cPickupManager::POOL_SIZE);
}

// The world's unload keeps the records as they stand (ResetLive); the next level's load gives their models back
// to the pools, which outlive the level, before it forgets them.
TEST_F(cPickupTest, TheNextLoadGivesBackTheModelsAnUnloadedLevelLeft) {
    // The glow pool's free count is the measure: one live pick-up holds one model, and the count
    // has to come back to MODELS_PER_POOL.
    cModelPool& glows = manager.GetGlowPool(PICKUP_AMMO);
    ASSERT_EQ(glows.GetFreeCount(), cPickupManager::MODELS_PER_POOL);
    const cPoolHandle<cPickup> made = manager.SpawnPickup(PVector3(4.0f, 0.0f, 6.0f), PICKUP_AMMO, PVector3(0.0f));
    ASSERT_NE(made.Get()->GetGlowModel(), nullptr);
    EXPECT_EQ(glows.GetFreeCount(), cPickupManager::MODELS_PER_POOL - 1);
    manager.GetPool().ResetLive();
    // No Reset comes before this load, unlike in the fixture's Bind, because the load itself has
    // to return the models. A model it forgot would leave the pool one short for good.
    while (!manager.LoadAssets(nullptr)) {
    }
    EXPECT_EQ(glows.GetFreeCount(), cPickupManager::MODELS_PER_POOL);
    EXPECT_EQ(manager.GetPool().Count(), 0);
    EXPECT_EQ(manager.GetLiveCount(PICKUP_AMMO), 0);
}

// ----- Collection.

TEST_F(cPickupTest, EachKindActsOnThePlayerAndTellsTheHudOnlyWhenItTookEffect) {
    // Only the time bonus needs a real format; the other texts show as "text" and their number,
    // which tells which one was sent.
    game.texts[241] = u"+%d SECONDS";
    const std::string blocked = "PlaySfx PickUpBlocked";
    struct Case {
        int32_t kind;
        std::function<void(cRecordingRoles&)> setup;
        std::vector<std::string> calls;         // the effect's calls on the roles and the game, in order
        std::string player = "0 0 1";           // then the player's health, dynamite and speed factor
        std::function<void(const cRecordingRoles&)> check = nullptr;  // what else the effect wrote
    };
    // A defended object of the health (of 100) given, and the health the pick-up leaves it.
    const auto defended = [](float health) {
        // Writes to the first prop, which is the one just spawned because each case has roles of
        // its own.
        return [health](cRecordingRoles& r) {
            r.props.state.defended = r.props.SpawnPropMoving(4, PVector3(0.0f), 0, PVector3(0.0f));
            r.props.props[0].state.health = health;
            r.props.props[0].state.maxHealth = 100.0f;
        };
    };
    const auto defendedHealth = [](float health) {
        return [health](const cRecordingRoles& r) { EXPECT_EQ(r.props.props[0].state.health, health); };
    };
    const PVector3 at(4.0f, 0.0f, 6.0f);
    // What a HUD line starts with: message 10, the ground position with its height zeroed, and the
    // taker's slot 0. The text follows.
    const std::string hud = "SendScreenMessage 10 (4,0,6) 0 ";
    // Defence Health gives 30: 20 becomes 50, 90 is capped at the maximum of 100, and a destroyed
    // object stays at 0 though the HUD is told. Dynamite at 2.5 becomes 3.5 for the player while
    // the inventory hears the whole sticks, 3. An upgrade always steps the kind but adds a stick
    // only where there is room: none at 10, one at 0. An empty call list means the pick-up is
    // taken without any effect or message.
    const Case cases[] = {
        {PICKUP_MULTIPLIER, [](cRecordingRoles&) { tweak::kfMultiplierLifeDuration.SetFloat(10.0f, false); }, {}},
        {PICKUP_HEALTH, [](cRecordingRoles& r) { r.roster.players[0].health = 8.0f; },
         {hud + "text 254"}, "10 0 1"},
        {PICKUP_DYNAMITE, [](cRecordingRoles& r) { r.roster.players[0].dynamite = 2.5f; },
         {"SetDynamiteCount inventory0 3", hud + "text 293"}, "0 3.5 1"},
        {PICKUP_SPEED_UP, [](cRecordingRoles& r) { r.roster.players[0].speedMultiplier = 1.6f; },
         {"SetSpeedUpTime player0 10", hud + "text 624"}, "0 0 1.75"},
        {PICKUP_AMMO, [](cRecordingRoles& r) { r.weapons.inventories[0].reading.held.type = 6; },
         {"AddAmmo player0 50", hud + "text 687"}},
        {PICKUP_AMMO, nullptr, {}},                                          // nothing in the hand
        {PICKUP_RAMPAGE, nullptr, {"SetPowerUpEffect player0 1 20", hud + "text 922"}},
        {PICKUP_TIME_BONUS, nullptr, {"SendSessionMessage 7 10", hud + "+10 SECONDS"}},
        {PICKUP_DEFENCE_HEALTH, nullptr, {}},                                // no defended object
        {PICKUP_DEFENCE_HEALTH, defended(20.0f), {hud + "text 55"}, "0 0 1", defendedHealth(50.0f)},
        {PICKUP_DEFENCE_HEALTH, defended(90.0f), {hud + "text 55"}, "0 0 1", defendedHealth(100.0f)},  // capped
        {PICKUP_DEFENCE_HEALTH, defended(0.0f), {hud + "text 55"}, "0 0 1", defendedHealth(0.0f)},     // none left
        {PICKUP_DYN_UPGRADE, [](cRecordingRoles& r) { r.roster.players[0].dynamite = 10.0f; },
         {"SetDynamiteKind inventory0 1", hud + "text 51"}, "0 10 1"},       // a step up, no room for more
        {PICKUP_DYN_UPGRADE, [](cRecordingRoles& r) { r.weapons.inventories[0].reading.dynamiteKind = 1; },
         {"SetDynamiteKind inventory0 2", "SetDynamiteCount inventory0 1", hud + "text 51"}, "0 1 1"},
        {PICKUP_EXPLOSION_RADIUS, [](cRecordingRoles& r) { r.weapons.state.blastRadius[0] = 14.5f; },
         {hud + "text 629"}, "0 0 1",
         [](const cRecordingRoles& r) {
             EXPECT_EQ(r.weapons.state.blastRadius[0], 15.0f) << "raised to the ceiling";
             EXPECT_EQ(r.weapons.state.blastRadius[1], 2.0f);
         }},
    };
    for (const Case& c : cases) {
        // Each case gets its own log, roles, game and manager, so no state passes between them.
        // The log is declared first and the manager last, because locals are destroyed in reverse
        // order and each uses those before it.
        cCallLog caseLog;
        cRecordingRoles caseRoles(caseLog);
        caseLog.Label(&caseRoles.roster.players[0], "player0");
        caseLog.Label(&caseRoles.props.props[0], "prop");
        cRecordingPickupGame caseGame(caseLog);
        caseGame.texts = game.texts;
        caseRoles.roster.players[0].live = true;
        caseRoles.roster.players[0].body.position = at;
        // Runs before LoadAssets, so a tweakable changed here, such as the multiplier's life, is
        // in the drop records when the pick-up is made.
        if (c.setup) {
            c.setup(caseRoles);
        }
        cPickupManager pickups;
        // The fixture's Bind would wire the fixture's roles and game, so the binding is built by
        // hand around this case's own; only the heaps are shared.
        cPickupBinding binding;
        binding.roles = RolesOf(caseRoles);
        binding.game = &caseGame;
        binding.models.heaps = &heaps;
        binding.effects.heaps = &heaps;
        pickups.Bind(binding);
        while (!pickups.LoadAssets(nullptr)) {
        }
        const cPoolHandle<cPickup> made = pickups.SpawnPickup(at, c.kind, PVector3(0.0f));
        // The player already stands on the spot, so this runs until the pick-up is taken. The
        // validity test also ends it if the life runs out first, which the assertion below then
        // reports.
        while (made.IsValid() && !made.Get()->IsCollected()) {
            pickups.Update(PICKUP_FRAME);
        }
        ASSERT_TRUE(made.IsValid()) << "kind " << c.kind << ": taken, still there for a frame";
        std::vector<std::string> calls;
        for (const std::string& line : caseLog.calls) {
            // Keeps the lines that begin with Set, Add or Send, which are the effect itself;
            // sounds are checked separately below.
            if (line.rfind("Set", 0) == 0 || line.rfind("Add", 0) == 0 || line.rfind("Send", 0) == 0) {
                calls.push_back(line);
            }
        }
        EXPECT_EQ(calls, c.calls) << "kind " << c.kind;
        const cRecordingRoster::Player& player = caseRoles.roster.players[0];
        std::ostringstream state;
        state << player.health << ' ' << player.dynamite << ' ' << player.speedMultiplier;
        EXPECT_EQ(state.str(), c.player) << "kind " << c.kind;
        if (c.check) {
            SCOPED_TRACE("kind " + std::to_string(c.kind));
            c.check(caseRoles);
        }
        const std::vector<std::string> sounds = caseLog.Starting("PlaySfx");
        ASSERT_GE(sounds.size(), 2u);
        // The last two sounds must be the common one and then the kind's own, in that order.
        // Earlier sounds are allowed.
        EXPECT_EQ(sounds[sounds.size() - 2], "PlaySfx PickUpPickUp") << "kind " << c.kind;
        EXPECT_EQ(sounds.back(), std::string("PlaySfx ") + cPickup::SOUNDS[c.kind]) << "kind " << c.kind;
        pickups.Update(PICKUP_FRAME);
        EXPECT_FALSE(made.IsValid()) << "kind " << c.kind << ": a taken pick-up frees itself the next frame";
        EXPECT_EQ(pickups.GetLiveCount(c.kind), 0);
        // Holds for the cases without effect too: ammunition with an empty hand, or Defence Health
        // with nothing to defend, is used up quietly and not refused.
        EXPECT_EQ(caseLog.Starting(blocked).size(), 0u) << "kind " << c.kind;
    }
}

TEST_F(cPickupTest, ARefusedPickUpStaysAndSaysSoEveryFrameThePlayerStandsInIt) {
    const PVector3 at(4.0f, 0.0f, 6.0f);
    LivePlayer(0, at);
    struct Case {
        const char* what;
        int32_t kind;
        std::function<void()> setup;
    };
    // The last row adds up the remote sticks: 5 held by the taker, 6 by the other player and 14 in
    // the world make 25, the limit. The other player stands far off so as not to take the pick-up.
    // The pistol, type 0, is refused although the ammunition record has 10 for that type.
    const Case cases[] = {
        {"dynamite past the capacity", PICKUP_DYNAMITE, [&] { roles.roster.players[0].dynamite = 10.0f; }},
        {"an upgrade of remote dynamite with no room", PICKUP_DYN_UPGRADE,
         [&] {
             roles.roster.players[0].dynamite = 10.0f;
             roles.weapons.inventories[0].reading.dynamiteKind = 2;
         }},
        {"ammunition for a pistol", PICKUP_AMMO, [&] { roles.weapons.inventories[0].reading.held.type = 0; }},
        {"remote dynamite at the limit of 25", PICKUP_DYNAMITE,
         [&] {
             roles.weapons.inventories[0].reading.dynamiteKind = 2;
             roles.weapons.inventories[0].reading.dynamiteMax = 30;
             roles.roster.players[0].dynamite = 5.0f;
             roles.props.state.remoteCount = 14;
             LivePlayer(1, PVector3(40.0f, 0.0f, 40.0f));
             roles.roster.players[1].dynamite = 6.0f;
             roles.weapons.inventories[1].reading.dynamiteKind = 2;
         }},
    };
    for (const Case& c : cases) {
        // The cases share the fixture's roles, so players, inventories and the remote count are
        // put back by hand before each setup. A setup that changes anything else has to be undone
        // here as well.
        roles.roster.players[0].Clear();
        roles.roster.players[1].Clear();
        roles.weapons.inventories[0] = cRecordingWeapons::Inventory();
        roles.weapons.inventories[1] = cRecordingWeapons::Inventory();
        roles.props.state.remoteCount = 0;
        LivePlayer(0, at);
        c.setup();
        cPickup& pickup = Ready(c.kind, at);
        // The player may already have been refused while Ready waited, so the log is emptied to
        // count exactly the five frames that follow.
        log.Clear();
        Frames(5);
        EXPECT_EQ(log.Starting("PlaySfx PickUpBlocked").size(), 5u) << c.what;
        EXPECT_FALSE(pickup.IsCollected()) << c.what;
        EXPECT_TRUE(pickup.IsCollectable()) << c.what;
        EXPECT_TRUE(log.Starting("SendScreenMessage").empty()) << c.what;
        // A refused pick-up would otherwise lie there and add its own blocked sounds to the next
        // case's count.
        manager.GetPool().Clear();
    }
    // One stick fewer held by the other player: below the limit, taken.
    roles.roster.players[1].dynamite = 5.0f;
    // Works on the state the last case left, so the remote dynamite row must stay last in the
    // table. Now 5 + 14 + 5 is 24, under 25, and the taker goes from 5 sticks to 6.
    cPickup& pickup = Ready(PICKUP_DYNAMITE, at);
    EXPECT_TRUE(pickup.IsCollected());
    EXPECT_EQ(roles.roster.players[0].dynamite, 6.0f);
}

TEST_F(cPickupTest, PlayersTakeInSlotOrderAndOnlyWithinTheRadius) {
    LivePlayer(0, PVector3(4.0f, 0.0f, 8.0f));      // 2.0 away: not within
    LivePlayer(1, PVector3(4.0f, 0.0f, 7.5f));
    // Player 0 is exactly 2.0 away and misses out although its slot comes first; player 1, at 1.5,
    // takes it.
    cPickup& first = Ready(PICKUP_RAMPAGE, PVector3(4.0f, 0.0f, 6.0f));
    EXPECT_EQ(log.Starting("SetPowerUpEffect"), (std::vector<std::string>{"SetPowerUpEffect player1 1 20"}));
    EXPECT_TRUE(first.IsCollected());
    EXPECT_EQ(first.GetCollectorSlot(), 1);
    // Its taker leaves play: it goes all the same the frame after, its slot and models free.
    roles.roster.players[1].live = false;
    // Frees the record, so the first reference is not read again after this.
    Frames(1);
    EXPECT_EQ(manager.GetPool().Count(), 0);
    roles.roster.players[1].live = true;
    log.Clear();
    // With both players on the same spot the distance no longer decides, and the lower slot takes
    // it.
    roles.roster.players[0].body.position = PVector3(4.0f, 0.0f, 10.0f);
    roles.roster.players[1].body.position = PVector3(4.0f, 0.0f, 10.0f);
    cPickup& second = Ready(PICKUP_RAMPAGE, PVector3(4.0f, 0.0f, 10.0f));
    EXPECT_EQ(log.Starting("SetPowerUpEffect"), (std::vector<std::string>{"SetPowerUpEffect player0 1 20"}));
    EXPECT_TRUE(second.IsCollected());
}

// ----- Collect effects (with instances: the particle manager's tests).

TEST_F(cPickupTest, CollectionsWithoutEffectInstancesMoveTheRingOnAndShowNothing) {
    LivePlayer(0, PVector3(4.0f, 0.0f, 6.0f));
    std::vector<int32_t> ring;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Ready(PICKUP_RAMPAGE, PVector3(4.0f, 0.0f, 6.0f)).IsCollected());
        // The ring's size is the number of earlier collections, so modulo 3 it names the slot this
        // one used. It stays inactive, yet the index moves on: 1, 2, then back to 0.
        EXPECT_FALSE(manager.GetCollectSlot(ring.size() % 3).active);
        ring.push_back(manager.GetCollectIndex());
    }
    EXPECT_EQ(ring, (std::vector<int32_t>{1, 2, 0, 1}));
}

// ----- Spawn points.

TEST_F(cPickupTest, KindTwoLevelObjectsBindPointsThatHoldOnePickUpAtATimeAndTenOfAKind) {
    ScriptWriter script;
    const auto object = [&](int32_t kind, int32_t index, int32_t column, int32_t row) {
        ScriptWriter::Object record;
        record.kind = kind;
        record.spawnPoint = index;
        record.column = column;
        record.row = row;
        script.addObject(0, record);
    };
    object(2, 3, 2, 4);
    object(3, 4, 5, 5);     // a prop spawn point: none of the pick-ups'
    object(2, 150, 6, 6);   // no such point
    object(2, 5, 7, 1);
    const std::string bytes = script.bytes();
    // The image is read as 32-bit words, so the byte count is rounded up and the tail stays zero;
    // 10 bytes would take 3 words. Copying also gives the data the alignment of words.
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    cScriptImage image;
    ASSERT_TRUE(image.Read(words.data(), words.size() * 4, "points"));
    manager.Reset();
    while (!manager.LoadAssets(&image.GetRoot())) {
    }
    std::vector<int32_t> bound;
    for (int32_t i = 0; i < cPickupManager::SPAWN_POINT_COUNT; ++i) {
        if (manager.GetSpawnPoint(i).IsActive()) {
            bound.push_back(i);
            EXPECT_TRUE(manager.GetSpawnPoint(i).IsAvailable());
        }
    }
    // Only points 3 and 5 are bound: the object of another kind and the index out of range are
    // passed over without failing the load.
    EXPECT_EQ(bound, (std::vector<int32_t>{3, 5}));

    cSpawnRecord record{};
    record.kind = SCRIPT_RECORD_PICKUP;
    record.pickupKind = PICKUP_HEALTH;
    record.placement = SCRIPT_PLACE_SPAWN_POINT;
    record.spawnPoint = 3;
    cSpawnQueue::Spawn(manager, record);
    ASSERT_EQ(manager.GetPool().Count(), 1);
    cPickup* lying = nullptr;
    manager.GetPool().ForEachLive([&](cPickup& pickup) { lying = &pickup; });
    // The expected centres fit cells two units wide: 2 * 2 + 1 is 5 for column 2 and 2 * 4 + 1 is
    // 9 for row 4. The tolerance of 1 allows any place within the cell.
    EXPECT_NEAR(lying->GetPosition().x, 5.0f, 1.0f) << "in the cell of column 2";
    EXPECT_NEAR(lying->GetPosition().z, 9.0f, 1.0f) << "in the cell of row 4";
    EXPECT_EQ(lying->GetSpawnPoint(), &manager.GetSpawnPoint(3));
    cSpawnQueue::Spawn(manager, record);
    EXPECT_EQ(manager.GetPool().Count(), 1) << "the point waits for its pick-up";
    manager.GetPool().Clear();
    EXPECT_TRUE(manager.GetSpawnPoint(3).IsAvailable()) << "available again once it is released";

    // Ten of a kind alive: the points make no more of it.
    for (int i = 0; i < cPickupSpawnPoint::MAX_LIVE_PER_KIND; ++i) {
        (void)manager.SpawnPickup(PVector3(0.0f), PICKUP_HEALTH, PVector3(0.0f));
    }
    // The point itself is free here, so the count of ten live Health is what stops the spawn. The
    // refusal must not take the point, and the limit is per kind: Ammo from the same point still
    // comes.
    cSpawnQueue::Spawn(manager, record);
    EXPECT_EQ(manager.GetPool().Count(), 10);
    EXPECT_TRUE(manager.GetSpawnPoint(3).IsAvailable());
    record.pickupKind = PICKUP_AMMO;
    cSpawnQueue::Spawn(manager, record);
    EXPECT_EQ(manager.GetLiveCount(PICKUP_AMMO), 1);
}

// ----- Texts.

TEST_F(cPickupTest, TheTimeBonusTextTakesExactlyOneIntegerAndEveryTextIsBounded) {
    struct Case {
        const char16_t* format;
        const char16_t* shown;
    };
    // A format is filled in only if it has exactly one integer conversion; otherwise it is shown
    // unchanged, so no conversion ever reads an argument that is not there. "%%" does not count as
    // one and prints a single percent sign. A null format gives an empty text.
    const Case cases[] = {
        {u"+%d SECONDS", u"+10 SECONDS"},
        {u"%i s", u"10 s"},
        {u"100%% +%d", u"100% +10"},
        {u"+%d %d", u"+%d %d"},             // two conversions: as it stands
        {u"+%s SECONDS", u"+%s SECONDS"},   // not an integer
        {u"%d%n", u"%d%n"},
        {u"SECONDS", u"SECONDS"},
        {u"%", u"%"},
        {nullptr, u""},
    };
    for (const Case& c : cases) {
        char16_t out[cPickup::TEXT_SIZE];
        cPickup::FormatCount(out, cPickup::TEXT_SIZE, c.format, 10);
        EXPECT_EQ(std::u16string(out), std::u16string(c.shown))
            << cRecordingPickupGame::Narrow(c.format != nullptr ? c.format : u"(null)");
    }
    // Six units hold five and the terminator, so "+-12345 SECONDS" is cut inside the number to
    // "+-123".
    char16_t small[6];
    cPickup::FormatCount(small, 6, u"+%d SECONDS", -12345);
    EXPECT_EQ(std::u16string(small), u"+-123");
    // 100 units from the string table: 63 and a terminator in the record.
    const std::u16string long100(100, u'x');
    game.texts[254] = long100;
    game.texts[241] = u"%d" + long100;
    const cPoolHandle<cPickup> made = manager.SpawnPickup(PVector3(0.0f), PICKUP_HEALTH, PVector3(0.0f));
    EXPECT_EQ(std::u16string(made.Get()->GetText(PICKUP_HEALTH)), std::u16string(63, u'x'));
    char16_t bonus[cPickup::TEXT_SIZE];
    cPickup::FormatCount(bonus, cPickup::TEXT_SIZE, game.texts[241].c_str(), 10);
    // The cut applies to the finished text: two digits and 61 of the 100 letters fill the 63
    // units.
    EXPECT_EQ(std::u16string(bonus), u"10" + std::u16string(61, u'x'));
}

} // namespace
