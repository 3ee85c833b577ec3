// A player's start weapons and hand dynamite over the demo content: the weapon manager loaded with every pool
// made, so that its weapons have models, and a player spawned through the weapons role's seam.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/entity/cEntity.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/player/cPlayerManager.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/cWeaponSeam.h"
#include "game/player/character/cCharacterModels.h"
#include "game/player/tests/cPlayerTestGame.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/tests/cWeaponContent.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using VRDX::Tools::GridWriter;
using VRDX::Tools::ScriptWriter;

using namespace VRDX;

namespace {

using Types = cWeaponTypeInfo;

} // namespace

// The parts are chained in SetUp: the content feeds the weapon manager, the seam wraps the
// manager, and the player manager gets the seam as its weapons role. CreatePlayer therefore
// reaches the real manager, while the other roles only write their calls to the log. The tests
// read their results from the inventory, the manager's pool and that log.
class cStartWeaponsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(content.Start());
        const std::string script = ScriptWriter().bytes();
        // Rounds the byte count up to whole 32-bit words: 5 bytes give (5 + 3) / 4 = 2 words. The
        // zero fill leaves the padding bytes defined, since Read is given the padded size.
        words.assign((script.size() + 3) / 4, 0);
        std::memcpy(words.data(), script.data(), script.size());
        ASSERT_TRUE(image.Read(words.data(), words.size() * 4, "no objects"));

        GridWriter grid(10, 10);
        level.files.files["grid"] = grid.bytes();
        ASSERT_TRUE(level.LoadAll("grid"));
        entities.level = &level.level;
        entities.zombies = &roles.zombies;
        entities.decals = &roles.decals;
        entities.fires = &roles.fires;
        entities.gameOverShown = &gameOverShown;
        // The binding is a member of the fixture and is handed over by address, so TearDown has to
        // unbind it before the fixture is destroyed.
        cEntity::Bind(&entities);

        manager = std::make_unique<cWeaponManager>();
        // The content supplies the binding for its own pools; only the roles, the players and the
        // game are replaced by the fixture's.
        cWeaponBinding binding = content.Binding();
        binding.roles = roles.Roles();
        binding.players = &players;
        binding.game = &game;
        manager->Bind(binding);
        manager->Reset();
        ASSERT_NO_FATAL_FAILURE(content.Load(*manager, &image.GetRoot()));
        // One record per weapon type is required, because the cases below name start weapons by
        // their type number.
        ASSERT_EQ(manager->GetData().GetCount(), Types::TYPE_COUNT);
        seam.Bind(manager.get());

        cPlayerBinding playerBinding;
        playerBinding.roles = roles.Roles();
        // Replaces just the weapons role of the recording set. Without this line a spawn would be
        // logged instead of handing out real weapons.
        playerBinding.roles.weapons = &seam;
        playerBinding.game = &game;
        players.Bind(playerBinding);
        players.Reset();
    }

    void TearDown() override {
        // The players go first, while the manager that their inventories point to still exists.
        players.GetPool().Clear();
        content.Stop(manager);
        cEntity::Bind(nullptr);
        // The tweakables are global objects, so a value set by one test would otherwise carry over
        // into the next.
        for (int i = 0; i < PLAYER_TWEAKABLE_COUNT; ++i) {
            PLAYER_TWEAKABLES[i]->Reset();
        }
    }

    cPlayer& Spawn() {
        cPoolHandle<cPlayer> handle = players.CreatePlayer(PVector3(5.0f, 0.0f, 5.0f), 0);
        EXPECT_TRUE(handle.IsValid());
        return *handle.Get();
    }

    cWeaponContent content;
    std::vector<uint32_t> words;
    cScriptImage image;
    cCallLog log;
    // Built from the log, which is why the log is declared above it: members are constructed in
    // the order of their declaration.
    cRecordingRoles roles{log};
    cTestLevel level;
    uint8_t gameOverShown = 0;
    cEntityBinding entities;
    cPlayerTestGame game;
    cPlayerManager players;
    std::unique_ptr<cWeaponManager> manager;
    cWeaponSeam seam;
};

TEST_F(cStartWeaponsTest, ASpawnedPlayerHoldsBothDefaultsUnlimitedAndAnEmptyDynamite) {
    // The order of the cases matters. "NOTHING" names no weapon type and leaves the primary
    // default as it was, so the third case expects the GUN that the second one set.
    const struct Case {
        const char* primary;
        const char* secondary;
        int32_t types[3];
    } cases[] = {
        {"SHOTGUN", "PLANK", {Types::TYPE_SHOTGUN, Types::TYPE_PLANK, Types::TYPE_DYNAMITE}},
        {"GUN", "DANCEGUN", {Types::TYPE_GUN, Types::TYPE_DANCEGUN, Types::TYPE_DYNAMITE}},
        {"NOTHING", "FLAMETHROWER", {Types::TYPE_GUN, Types::TYPE_FLAMETHROWER, Types::TYPE_DYNAMITE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primary);
        // Each case must start from an empty pool: the counts at the end of the loop are totals,
        // and four weapons left by the previous case would make them 8 instead of 4.
        players.GetPool().Clear();
        manager->ReleaseAll();
        // Both names are set before the spawn, since the spawn is what reads them.
        tweak::acPrimaryDefaultWeapon.SetString(c.primary, false);
        tweak::acSecondaryDefaultWeapon.SetString(c.secondary, false);
        cPlayer& player = Spawn();
        const cWeaponInventory& inventory = player.GetInventory();
        ASSERT_EQ(inventory.GetCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            const cWeapon* weapon = inventory.GetWeapon(i);
            EXPECT_EQ(weapon->GetType(), c.types[i]) << i;
            // A charge of -1 means unlimited and 0 means empty, so entries 0 and 1 never run out
            // and the dynamite at entry 2 has nothing to throw yet.
            EXPECT_EQ(weapon->GetCharge(), i < 2 ? -1.0f : 0.0f) << i;
            EXPECT_EQ(weapon->GetHolder(), &player) << i;
            EXPECT_NE(weapon->GetModel(), nullptr) << i;
        }
        EXPECT_EQ(inventory.GetPending(), 0);
        EXPECT_EQ(inventory.GetCurrent(), 0);
        // The hand dynamite: a fourth weapon outside the list, the player's, hidden.
        const cWeapon* hand = inventory.GetHandDynamite();
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->GetType(), Types::TYPE_DYNAMITE);
        EXPECT_EQ(hand->GetHolder(), &player);
        EXPECT_FALSE(hand->IsVisible());
        // One dynamite is in the list and one is in the hand; the three listed weapons and the
        // hand's make the 4 in the pool.
        EXPECT_EQ(manager->GetLiveCount(Types::TYPE_DYNAMITE), 2);
        EXPECT_EQ(manager->GetPool().Count(), 4);
    }
}

TEST_F(cStartWeaponsTest, TheHandDynamiteBlowsHalfASecondAfterItIsShownAndOnce) {
    cPlayer& player = Spawn();
    // The spawn used slot 0, so an index of 1 in the logged explosion can only have come from the
    // player.
    player.SetPlayerIndex(1);
    cWeaponInventory& inventory = player.GetInventory();
    // Enabling puts the pending weapon into view, which the swap with the dynamite below needs.
    inventory.SetEnabled(true);
    cWeapon* shotgun = inventory.GetHeldWeapon();
    ASSERT_NE(shotgun, nullptr);
    ASSERT_TRUE(shotgun->IsVisible());

    inventory.ShowHandDynamite(true);
    EXPECT_TRUE(inventory.IsHandDynamiteArmed());
    EXPECT_EQ(inventory.GetHandDynamiteFuse(), 0.5f);
    EXPECT_TRUE(inventory.GetHandDynamite()->IsVisible());
    EXPECT_FALSE(shotgun->IsVisible()) << "the dynamite in the hand instead";

    // Counts the log lines that begin with the call's name; rfind with position 0 compares at the
    // start of the line only.
    auto Blasts = [this]() {
        int count = 0;
        for (const std::string& line : log.calls) {
            count += line.rfind("SpawnDynamiteExplosion", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    log.Clear();
    // 0.25 is exact in binary, so two steps take the 0.5 fuse to exactly 0 with no rounding. The
    // next 0.02 takes it below 0 and sets it off.
    inventory.UpdateHandDynamite(0.25f);
    inventory.UpdateHandDynamite(0.25f);
    EXPECT_EQ(Blasts(), 0) << "at exactly 0 the fuse still burns";
    inventory.UpdateHandDynamite(0.02f);
    ASSERT_EQ(Blasts(), 1);
    // Half a unit below the hand (no body model here: the hand is where the player stands), chain 1, players not
    // spared, the owner's index, a blast.
    EXPECT_EQ(log.calls.back(), "SpawnDynamiteExplosion (5,-0.5,5) 1 0 1 0");
    EXPECT_FALSE(inventory.IsHandDynamiteArmed());
    inventory.UpdateHandDynamite(1.0f);
    EXPECT_EQ(Blasts(), 1) << "once";

    inventory.ShowHandDynamite(false);
    EXPECT_FALSE(inventory.GetHandDynamite()->IsVisible());
    EXPECT_TRUE(shotgun->IsVisible());
}

// A death with the hand dynamite: the throwable button as the death found it (pressed or held), or the tweak that
// makes every death one, lights the hand dynamite once the death clock passes 1.0; its fuse blows it up through
// the props' dynamite explosion about half a second later, and the death ends past 1.7 with the owner parked,
// long before a death clip would start. Otherwise nothing is lit and the death runs its clip and disintegration.
TEST_F(cStartWeaponsTest, ADeathWithTheDynamiteButtonDownBlowsUpInTheHand) {
    const struct Case {
        const char* name;
        int32_t button;
        bool everyDeath;
        bool dynamite;
    } cases[] = {
        {"pressed", cWeaponUseState::BUTTON_PRESSED, false, true},
        {"held", cWeaponUseState::BUTTON_HELD, false, true},
        {"released", cWeaponUseState::BUTTON_RELEASED, false, false},
        {"idle", cWeaponUseState::BUTTON_IDLE, false, false},
        {"idle, every death a dynamite death", cWeaponUseState::BUTTON_IDLE, true, true},
    };
    constexpr float DT = 0.05f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.GetPool().Clear();
        manager->ReleaseAll();
        // Set for every case, false included, so that the last case's true cannot depend on the
        // order.
        tweak::bEnablePermDeathDynamite.SetBool(c.everyDeath, false);
        cPlayer& player = Spawn();
        cPlayerCharacter& body = player.GetBody();
        for (int i = 0; i < 20 && body.GetActionState() != cPlayerCharacter::STATE_NORMAL; ++i) {
            body.UpdateAction(DT);                  // no model here: every clip ends at once
        }
        ASSERT_EQ(body.GetActionState(), cPlayerCharacter::STATE_NORMAL);
        // The button is set right before Die, because the death goes by the state it finds at that
        // moment.
        body.SetButton(2, c.button);
        log.Clear();
        body.Die(false);

        // A negative value means not seen yet. Each of the three keeps the death clock of the
        // first step at which its event was noticed.
        float lit = -1.0f;
        float blast = -1.0f;
        float end = -1.0f;
        int32_t blasts = 0;
        bool litAtEnd = false;
        // 200 steps of 0.05 are 10 seconds. The loop runs on after the death has ended, so a
        // second explosion would still be counted.
        for (int i = 0; i < 200; ++i) {
            body.UpdateAction(DT);
            // Read after the update, so a recorded time can lie up to one step past the threshold
            // that caused it.
            const float clock = body.GetDeathClock();
            if (i == 0) {
                EXPECT_TRUE(player.AreControlsLocked()) << "from the first frame";
            }
            if (lit < 0.0f && body.IsDeathDynamiteLit()) {
                lit = clock;
                EXPECT_TRUE(player.GetInventory().GetHandDynamite()->IsVisible());
            }
            const int32_t count = (int32_t)log.Starting("SpawnDynamiteExplosion").size();
            if (blast < 0.0f && count > 0) {
                blast = clock;
            }
            blasts = count;
            if (end < 0.0f && body.GetDyingStep() == cPlayerCharacter::DYING_DONE) {
                end = clock;
                litAtEnd = player.GetInventory().GetHandDynamite()->IsVisible();
            }
        }
        ASSERT_GT(end, 0.0f);
        EXPECT_TRUE(player.IsOutOfPlay());
        EXPECT_FLOAT_EQ(player.GetPosition().y, cPlayerCharacter::PARK_HEIGHT);
        EXPECT_FALSE(litAtEnd) << "hidden at the end";
        if (c.dynamite) {
            // The limits allow for the step size. Lit at 1.05, the 0.5 fuse needs ten steps to
            // reach 0 and one more to pass it, which gives 1.60, inside the upper limit of 1.5 +
            // 0.15. The 1e-4 absorbs the rounding of the summed steps.
            EXPECT_GT(lit, 1.0f);
            EXPECT_LE(lit, 1.0f + DT + 1e-4f);
            EXPECT_EQ(blasts, 1);
            EXPECT_GE(blast, 1.5f - 1e-4f);
            EXPECT_LE(blast, 1.5f + 3.0f * DT);
            EXPECT_GT(end, 1.7f);
            EXPECT_LE(end, 1.7f + DT + 1e-4f);
        } else {
            EXPECT_LT(lit, 0.0f);
            EXPECT_EQ(blasts, 0);
            // The wait, then 2 s of disintegration at the least.
            EXPECT_GT(end, tweak::kfTimeToActiveDeathDynamite.GetFloat() + 2.0f);
        }
    }
}
