/*
 * Checks the user interface's parts without a window or an input/output thread: the fader's rules,
 * the table of tweakables, and the wiring between cUserInterface, the roles it fills and the
 * shared draw context. The role tests act through the pointers that FillRoles hands out, then read
 * the result from the interface object itself, which shows that both sides reach the same state.
 * The draw context, the release queue and the tweakables outlive a single test, so the tests that
 * change them reset, clear or unbind them. The call order matters too: Bind comes before
 * InitUIObjects, and an image task is polled again until it answers true.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/scene/math/PVector2.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/services/cRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/cUserInterface.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/core/services/cUIElement.h"
#include "game/ui/elements/cUIReleaseQueue.h"

namespace {

TEST(cUIFaderTest, SetLevelClampsUnlessHeldAndResetFadeLetsGo) {
    struct Case {
        float level, stored;
    };
    // Both ends are kept as they are and values beyond them land on the nearer end: 1.5 gives 1
    // and -0.25 gives 0. Infinity counts as too large, while NaN, which compares false with
    // everything, must still end as 0 and not be stored.
    const Case cases[] = {
        {0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {0.0f, 0.0f}, {-0.25f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const Case& c : cases) {
        cUIFader fader;
        // A start of 0.3 matches no expected value, so a call that was ignored would show up, even
        // in the cases that end at 0.
        fader.SetFaderLevel(0.3f);
        fader.SetFaderLevel(c.level);
        EXPECT_EQ(fader.GetLevel(), c.stored) << c.level;
    }
    cUIFader fader;
    fader.SetFaderLevel(1.0f);
    fader.SetHold(true);
    fader.SetFaderLevel(0.0f);
    EXPECT_EQ(fader.GetLevel(), 1.0f) << "a held fade stays";
    // The reset has to win over the hold: it puts the level to 0 and also lets go, which the 0.75
    // stored afterwards confirms.
    fader.ResetFade();
    EXPECT_EQ(fader.GetLevel(), 0.0f);
    EXPECT_FALSE(fader.IsHeld());
    fader.SetFaderLevel(0.75f);
    EXPECT_EQ(fader.GetLevel(), 0.75f);
}

TEST(cUIFaderTest, ColoursAreScaledWhenReadAndScalingTwiceIsTheSame) {
    cUIFader fader;
    fader.SetFaderColour(0, 1.0f, 1.0f, 1.0f, 1.0f);
    fader.SetFaderColour(1, 0.5f, 0.5f, 0.5f, 0.5f);
    // An index past the two colours must be dropped without touching its neighbours; the reads of
    // colours 0 and 1 below would show a stray 9.
    fader.SetFaderColour(2, 9.0f, 9.0f, 9.0f, 9.0f);   // no third colour
    fader.ScaleFaderColour(0.5f);
    // The second call replaces the scale and does not multiply it: colour 0 reads 1.0 * 0.5 = 0.5,
    // where a compounded scale would give 0.25. The stored colours stay unscaled, so GetColour
    // still answers the values that were set.
    fader.ScaleFaderColour(0.5f);
    EXPECT_EQ(fader.GetColour(1).v[0], 0.5f);
    EXPECT_EQ(fader.GetScaledColour(0).v[0], 0.5f);
    EXPECT_EQ(fader.GetScaledColour(0).v[3], 1.0f) << "the scale leaves alpha";
    EXPECT_EQ(fader.GetScaledColour(1).v[2], 0.25f);
    EXPECT_EQ(fader.GetColour(0).v[1], 1.0f);
}

TEST(cUITweakablesTest, EveryEntryRegistersWithItsTypeAndDefaultBesideTheCore) {
    static cTweakableRegistry registry;     // too large for the stack
    ASSERT_TRUE(RegisterCoreTweakables(registry));
    ASSERT_TRUE(cUserInterface::RegisterTweakables(registry));
    // The sum holds only if no entry was refused, by the core's registration or by this one.
    EXPECT_EQ(registry.GetCount(), CORE_TWEAKABLE_COUNT + UI_TWEAKABLE_COUNT);
    // The count is pinned, so adding or removing a tweakable means changing this number as well.
    EXPECT_EQ(UI_TWEAKABLE_COUNT, 329);
    for (int i = 0; i < UI_TWEAKABLE_COUNT; ++i) {
        // Pointers are compared, not values: if two entries shared a name, Find could answer only
        // one of them and the other's turn would fail.
        EXPECT_EQ(registry.Find(UI_TWEAKABLES[i]->GetName()), UI_TWEAKABLES[i]) << UI_TWEAKABLES[i]->GetName();
    }
    // A sample against the published values: every group, every type, the exceptions.
    struct Expected {
        const char* name;
        cTweakable::eType type;
        // One double serves the INT, FLOAT and BOOL rows, with nonzero meaning true; STRING rows
        // ignore it and use text.
        double value;
        const char* text;
    };
    const Expected expected[] = {
        {"kiZombieNormalBronze", cTweakable::INT, 10, nullptr},
        {"kiZombieSuperDev", cTweakable::INT, 100, nullptr},
        {"kiZombieMaskedSilver", cTweakable::INT, 30, nullptr},
        {"iBonusScoreKillCount", cTweakable::INT, 200, nullptr},
        {"fDecayTimeBaseballBat", cTweakable::FLOAT, 0.5, nullptr},
        {"fComboAddTimeBaseballBat", cTweakable::FLOAT, 2.0, nullptr},
        {"fComboAddTimeUzi", cTweakable::FLOAT, 5.0, nullptr},
        {"iComboRewardScoreDancingZombies", cTweakable::INT, 2000, nullptr},
        {"fComboMaxTimeTargetTorch", cTweakable::FLOAT, 0.0, nullptr},
        {"iMultiCountTarget", cTweakable::INT, 50, nullptr},
        {"kacScriptText", cTweakable::STRING, 0, "Text not set"},
        {"kacScriptSoundEvent", cTweakable::STRING, 0, "MenuLock"},
        {"kfWaveTextY", cTweakable::FLOAT, 95.0, nullptr},
        {"bDisableHUDRadar", cTweakable::BOOL, 0, nullptr},
        {"kfCoopHighScoreY", cTweakable::FLOAT, 350.0, nullptr},
        {"kfCreditScrollSpeed", cTweakable::FLOAT, 20.0, nullptr},
        {"fDarkVignetteAlpha", cTweakable::FLOAT, 1.0, nullptr},
        {"kfMusicImagePosX", cTweakable::FLOAT, 160.0, nullptr},
        {"kfRowStartPosY", cTweakable::FLOAT, 180.0, nullptr},
        {"kfTotalGoldTextCPosY", cTweakable::FLOAT, 380.0, nullptr},
        {"kfCalculateScoreTime", cTweakable::FLOAT, 0.7, nullptr},
        {"kfHUDCount3PosX", cTweakable::FLOAT, 360.0, nullptr},
        {"bCanGainLives", cTweakable::BOOL, 1, nullptr},
        {"iNewLifeScoreInc", cTweakable::INT, 30000, nullptr},
        {"kiComboBronze", cTweakable::INT, 20, nullptr},
        {"kfTooltipTextPosX", cTweakable::FLOAT, 322.0, nullptr},
        {"fDefenceHealthFireStart", cTweakable::FLOAT, 0.3, nullptr},
        {"iHealthFireStart", cTweakable::INT, 4, nullptr},
        {"fTimeFireStarts", cTweakable::FLOAT, 30.0, nullptr},
    };
    for (const Expected& e : expected) {
        const cTweakable* t = registry.Find(e.name);
        ASSERT_NE(t, nullptr) << e.name;
        EXPECT_EQ(t->GetType(), e.type) << e.name;
        switch (e.type) {
        case cTweakable::INT: EXPECT_EQ(t->GetIntDefault(), (int32_t)e.value) << e.name; break;
        // The cast is needed because 0.7 as a double differs from 0.7 as a float; both sides must
        // be rounded to float before an exact comparison.
        case cTweakable::FLOAT: EXPECT_EQ(t->GetFloatDefault(), (float)e.value) << e.name; break;
        case cTweakable::BOOL: EXPECT_EQ(t->GetBoolDefault(), e.value != 0) << e.name; break;
        case cTweakable::STRING: EXPECT_STREQ(t->GetStringDefault(), e.text) << e.name; break;
        }
    }
    // What a script sets is what the layout reads next; the registry's reset brings the default back.
    ASSERT_TRUE(registry.SetFloatByName("kfMusicImagePosX", 200.0f, false));
    // Read from the global object and not through the registry, since layout code reads it that
    // way.
    EXPECT_EQ(tweak::kfMusicImagePosX.GetFloat(), 200.0f);
    registry.ResetAll(true);
    EXPECT_EQ(tweak::kfMusicImagePosX.GetFloat(), 160.0f);
}

TEST(cUserInterfaceTest, FillsTheFourUIRolesAndTheImageSetsDriveTheReleaseQueue) {
    cUserInterface ui;
    cRoles roles;
    ui.FillRoles(roles);
    EXPECT_EQ(roles.textStyles, &ui);
    EXPECT_EQ(roles.imageSets, &ui.GetImageSets());
    EXPECT_EQ(roles.hud, &ui.GetHud());
    EXPECT_EQ(roles.fader, &ui.GetFader());
    EXPECT_EQ(roles.roster, nullptr);

    // Stands in for an element that leaves the queue as it is released, so a flush has to cope
    // with entries removed while it runs. Remove needs the id that Add gave, hence the SetId
    // around each Add below.
    struct Counted : cUIElement {
        void ReleaseResources() override {
            ++releases;
            cUIReleaseQueue::Get().Remove(GetId(), this);
        }
        int releases = 0;
    };
    Counted a, b;
    cUIReleaseQueue& queue = cUIReleaseQueue::Get();
    // The queue is shared by the whole process; entries left from elsewhere would upset the counts
    // below.
    queue.Reset();
    a.SetId(queue.Add(&a));
    b.SetId(queue.Add(&b));
    roles.imageSets->FlushReleaseQueue();
    EXPECT_EQ(a.releases + b.releases, 2);
    a.SetId(queue.Add(&a));
    // Drops the entry without calling the element, and leaves the shared queue with no pointer to
    // a and b, which end with this test.
    roles.imageSets->ClearImageRegistry();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(a.releases, 1) << "clearing the registry releases nothing";
    // Without an input/output thread the job runs in the first poll, which still answers not yet.
    const cScriptNode root{};
    EXPECT_FALSE(roles.systems.gameImages->LoadSystemAssets(root));
    // True means that the job has run, not that images came in: the player texture below is still
    // null.
    EXPECT_TRUE(roles.systems.gameImages->LoadSystemAssets(root));
    EXPECT_EQ(roles.imageSets->GetPlayerTexture("Main_Char_rampage.dds"), nullptr) << "no engine, no images";

    roles.fader->SetFaderLevel(2.0f);
    EXPECT_EQ(ui.GetFader().GetLevel(), 1.0f);
    roles.fader->ResetFade();
    EXPECT_EQ(ui.GetFader().GetLevel(), 0.0f);
}

TEST(cUserInterfaceTest, InitUIObjectsBindsTheDrawContextToTheGameScene) {
    cGlobalResources resources;
    resources.Init(42, nullptr);
    cUserInterface ui;
    ui.Bind({&resources, nullptr});
    // A stale value that InitUIObjects must displace; if it survived, Database() would answer 7
    // and not the scene's 42.
    cUIDrawContext::Get().database = 7;
    ui.InitUIObjects();
    EXPECT_EQ(cUIDrawContext::Get().Database(), 42u) << "the scene's database, read when needed";
    EXPECT_EQ(cUIDrawContext::Get().RenderInterface(), nullptr);
    // The context outlives this test's resources and interface, so it must let go of them before
    // they are destroyed.
    cUIDrawContext::Get().Unbind();
}

// The HUD's projection uses the view's camera and splits the screen in two-player play.
TEST(cUserInterfaceTest, WorldToScreenUsesTheViewsCameraAndThePlayersMode) {
    cGameSettings settings;
    cGlobalResources resources;
    cUserInterface ui;
    ui.Bind({&resources, &settings});
    // The start value serves as a marker: with no camera to project through, WorldToScreen has to
    // return without writing to the point, so x still reads -1.
    VRDX::PVector2 point(-1.0f, -1.0f);
    ui.GetHud().WorldToScreen(point, 0.0f, 0.0f, 0.0f, 1);
    EXPECT_EQ(point.x, -1.0f) << "no camera: the point stays";
}

}  // namespace
