// The HUD panels with real elements (no database is bound, so nothing is made or drawn on a device) over the
// recording seams: what each panel shows for the game values it reads, and the faults it must not make.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/scene/math/PRandom.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUILayoutEditor.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/hud/cHudBloodSplats.h"
#include "game/ui/hud/cHudButtonPrompt.h"
#include "game/ui/hud/cHudDefencePanel.h"
#include "game/ui/hud/cHudIconRowPanel.h"
#include "game/ui/hud/cHudLabelPanel.h"
#include "game/ui/hud/cHudPanelContext.h"
#include "game/ui/hud/cHudWeaponFinder.h"
#include "game/ui/hud/cHudWeaponsPanel.h"
#include "testing/game/cRecordingRoles.h"

namespace {

using VRDX::PVector2;
using VRDX::PVector3;
using VRDX::PVector4;

// Every row stands for a texture of its own: nothing reads it without render objects.
class cRowTextures final : public cHudTextures {
public:
    // Goes through Of, the same mapping TextureOf uses, so a pointer read back from a widget can
    // be compared directly with the one expected for a file name.
    VRDX::PTexture* GetTexture(int32_t row) override { return Of(row); }
    static VRDX::PTexture* Of(int32_t row) {
        // The + 1 keeps row 0 apart from null: row 0 becomes 0x1000 and row 2 becomes 0x3000,
        // while a negative row gives null. These are made-up addresses for comparing, so
        // dereferencing one would crash.
        return row < 0 ? nullptr : reinterpret_cast<VRDX::PTexture*>(static_cast<uintptr_t>(0x1000 * (row + 1)));
    }
};

VRDX::PTexture* TextureOf(const char* file) { return cRowTextures::Of(UIImageRow(file)); }

// A pad per player whose weapon-map presses a test queues; a press is taken once.
class cScriptedHost final : public cHudPanelHost {
public:
    // The range is tested before pads is indexed, so a player outside 0 and 1 reads as having no
    // pad.
    bool HasPad(int32_t player) override { return player >= 0 && player < 2 && pads[player]; }
    float GetActionValue(int32_t player, int32_t action, bool consume) override {
        // Another action or player reads 0 and returns before the queue is touched, so it cannot
        // use up a waiting weapon-map press.
        if (player < 0 || player >= 2 || action != cHudWeaponFinder::ACTION_WEAPON_MAP) {
            return 0.0f;
        }
        const float value = presses[player];
        // A peek without consume leaves the press queued for the next call. The value was copied
        // first, so the consuming caller still gets it.
        if (consume) {
            presses[player] = 0.0f;
        }
        return value;
    }
    // Index 699 is the one string this host knows, and the two-player timer label is checked
    // against it; any other index gives null.
    const char16_t* GetString(uint32_t index) override { return index == 699 ? u"TIME" : nullptr; }

    // Player 0 starts with a pad and player 1 without; the finder test takes player 0's away to
    // show that a press alone opens nothing.
    bool pads[2] = {true, false};
    float presses[2] = {};
};

// Building a std::u16string from a null pointer is undefined, so null becomes empty. The
// comparison is by characters instead of by address, and a null text and an empty one therefore
// compare equal.
std::u16string Text(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

PVector2 PixelsOf(const cUIElement& element) {
    const PVector4 at = element.GetPositionPixels();
    return PVector2(at.x, at.y);
}

// The fill colours a bar was given, as 0..255 RGB of its start colour.
std::string StartColour(cUIBar& bar) {
    // The components are floats from 0 to 1. Rounding matters here: a 60 stored as 60/255 may come
    // back slightly below 60 when multiplied by 255, and a plain cut would then print 59.
    const cUIBar::cColour& c = bar.GetColour(cUIBar::FILL_START);
    return std::to_string((int)std::lround(c.v[0] * 255.0f)) + "," + std::to_string((int)std::lround(c.v[1] * 255.0f)) +
           "," + std::to_string((int)std::lround(c.v[2] * 255.0f));
}
// Written in the "r,g,b" form that StartColour returns; a change of separator there has to be made
// in these three strings too.
const char* const GREEN_START = "10,60,15";
const char* const ORANGE_START = "255,116,21";
const char* const RED_START = "255,94,17";

class HudPanelsTest : public ::testing::Test {
protected:
    // The draw context and the release queue are reached through Get() and outlive a single test,
    // so both are put into a known state before anything is bound. Player 1 gets lives but is not
    // live, which keeps that player's panels hidden until a test sets the flag.
    void SetUp() override {
        cUIDrawContext::Get().Unbind();
        cUIReleaseQueue::Get().Reset();
        roles.roster.players[0].live = true;
        roles.roster.players[0].lives = 3;
        roles.roster.players[1].lives = 3;
        // The context points at members of this fixture. Tests keep their panels as locals, so the
        // panels are gone before the objects they read through.
        context.textures = &textures;
        context.layoutEditor = &editor;
        context.settings = &settings;
        context.roster = &roles.roster;
        context.weapons = &roles.weapons;
        context.props = &roles.props;
        context.hud = &roles.hud;
        context.host = &host;
        context.shared = &shared;
    }
    void TearDown() override {
        cUIReleaseQueue::Get().Reset();
        // The tweakables are globals, so a value changed in one test would leak into the next one.
        // The prompt's switch goes back to its own default, the two tutorial flags to false.
        tweak::kbHUDButtonEnabled.SetBool(tweak::kbHUDButtonEnabled.GetBoolDefault(), false);
        tweak::bIsTimedTutorial.SetBool(false, false);
        tweak::bIsTimedTutorialStarted.SetBool(false, false);
    }
    // The tests call this before Setup, since the widget places and the set of widgets made there
    // differ between one and two players.
    void TwoPlayer() { settings.playersMode = PLAYERS_MODE_VERSUS; }
    // Spawns a prop through the recording role, writes its health into the record directly and
    // gives it an entity at the same position. The returned handle can be put into the role's
    // state as the defended, renewable or switch prop.
    cPoolHandle<cProp> Prop(int32_t kind, float health, float maxHealth, const PVector3& position) {
        const cPoolHandle<cProp> prop = roles.props.SpawnProp(kind, position, PVector3(0.0f), 0);
        // The record is cast to the recording's own Prop type, which is valid because the handle
        // came from the recording role's SpawnProp.
        cRecordingProps::Prop& record = *(cRecordingProps::Prop*)prop.record;
        record.state.health = health;
        record.state.maxHealth = maxHealth;
        // The entity is picked by the prop's index, so several props in one test do not share a
        // position. It is placed before MakeProp ties it to the prop.
        propEntities[prop.index].SetPosition(position);
        roles.props.MakeProp(prop.index, &propEntities[prop.index]);
        return prop;
    }

    // Declared before roles, which is built from it: members are constructed in the order of their
    // declaration, so swapping the two would hand over a log that does not exist yet.
    cCallLog log;
    cRecordingRoles roles{log};
    cEntity propEntities[cRecordingProps::PROPS];
    cRowTextures textures;
    cUILayoutEditor editor;
    cGameSettings settings;
    cScriptedHost host;
    cHudPanelShared shared;
    cHudPanelContext context;
};

// ---------------------------------------------------------------------------------------------------------
// Dynamite

TEST_F(HudPanelsTest, DynamiteShowsUpToThreeIconsThenOneIconWithTheCount) {
    struct Case {
        float value;
        const char16_t* text;
        int32_t icons;
        bool textShown;
        float firstX, firstY;       // where icon 1 stands (the single icon of a count at 510, 342)
    };
    // Up to 3 the whole part of the value is the number of icons; from 4 on, one icon and the text
    // replace the row. 2.5 shows two icons while the text keeps its fraction. The lowest int is
    // written as -2147483647 - 1 because 2147483648 does not fit an int.
    const Case cases[] = {
        {0.0f, u"x0", 0, false, 510.0f, 342.0f},
        {1.0f, u"x1", 1, false, 529.0f, 345.0f},
        {2.0f, u"x2", 2, false, 529.0f, 345.0f},
        {3.0f, u"x3", 3, false, 529.0f, 345.0f},
        {4.0f, u"x4", 1, true, 510.0f, 342.0f},
        {2.5f, u"x2.5", 2, false, 529.0f, 345.0f},
        // Out of the int range: clamped before the cut, never undefined.
        {3.0e9f, u"x2147483647", 1, true, 510.0f, 342.0f},
        {-3.0e9f, u"x-2147483648", -2147483647 - 1, false, 510.0f, 342.0f},
    };
    // One panel runs through all the cases, so changes back are covered too: from 3 to 4 icon 1
    // moves from 529 to 510, and from 4 to 2.5 it has to return to 529.
    cHudIconRowPanel panel;
    panel.Setup(&context, 0);
    EXPECT_EQ(Text(panel.GetTextBuffer()), u"x0");
    EXPECT_TRUE(panel.IsShown());
    for (const Case& c : cases) {
        panel.SetValue(c.value);
        EXPECT_EQ(Text(panel.GetTextBuffer()), Text(c.text)) << c.value;
        EXPECT_EQ(panel.GetIconCount(), c.icons) << c.value;
        EXPECT_EQ(panel.IsTextShown(), c.textShown) << c.value;
        EXPECT_FLOAT_EQ(PixelsOf(panel.GetIcon(0)).x, c.firstX) << c.value;
        EXPECT_FLOAT_EQ(PixelsOf(panel.GetIcon(0)).y, c.firstY) << c.value;
        panel.Render();     // draws icons 1 to the count, and nothing for a negative count
    }
    // The row of three grows to the left from 529 in steps of 21: 508, then 487.
    panel.SetValue(3.0f);
    EXPECT_FLOAT_EQ(PixelsOf(panel.GetIcon(1)).x, 508.0f);
    EXPECT_FLOAT_EQ(PixelsOf(panel.GetIcon(2)).x, 487.0f);

    // Nothing is drawn for a player without lives.
    roles.roster.players[0].lives = 0;
    EXPECT_FALSE(panel.IsShown());
}

TEST_F(HudPanelsTest, DynamiteKindsChangeEveryIconAndPlayerZeroOfTwoStandsLeft) {
    TwoPlayer();
    cHudIconRowPanel left;
    left.Setup(&context, 0);
    EXPECT_FLOAT_EQ(left.GetText().GetX(), 100.0f);
    // On the left side the row grows to the right: 76, 98, 119. The gaps are 22 and 21, so the
    // places cannot be worked out from one even step.
    left.SetValue(3.0f);
    EXPECT_FLOAT_EQ(PixelsOf(left.GetIcon(0)).x, 76.0f);
    EXPECT_FLOAT_EQ(PixelsOf(left.GetIcon(1)).x, 98.0f);
    EXPECT_FLOAT_EQ(PixelsOf(left.GetIcon(2)).x, 119.0f);
    // Above three the single icon keeps x = 76, the place of the row's first icon; its height is
    // 342, as for the single icon in the one-player layout.
    left.SetValue(7.0f);
    EXPECT_FLOAT_EQ(PixelsOf(left.GetIcon(0)).x, 76.0f);
    EXPECT_FLOAT_EQ(PixelsOf(left.GetIcon(0)).y, 342.0f);

    // Kind 7 shows the same icon as kind 2. Kind 0 comes last so that the change back from another
    // icon is tested, and it is also the kind the check after the loop expects.
    const struct {
        int32_t kind;
        const char* icon;
    } kinds[] = {{1, "land_mine_icon.dds"}, {2, "nitro_icon.dds"}, {7, "nitro_icon.dds"}, {0, "dynamite_icon.dds"}};
    for (const auto& k : kinds) {
        left.SetKind(k.kind);
        // All the icons are checked, including those not drawn at the current value, because a
        // later SetValue may bring them into view without another SetKind.
        for (int32_t i = 0; i < cHudIconRowPanel::ICONS; ++i) {
            EXPECT_EQ(left.GetIcon(i).GetTexture(), TextureOf(k.icon)) << k.kind;
        }
    }
    EXPECT_EQ(left.GetKind(), 0);

    cHudIconRowPanel right;
    right.Setup(&context, 1);
    EXPECT_FLOAT_EQ(right.GetText().GetX(), 534.0f);
    right.SetValue(1.0f);
    EXPECT_FLOAT_EQ(PixelsOf(right.GetIcon(0)).x, 529.0f);
    // Player 1 has three lives from SetUp, so it is the live flag that hides this panel.
    EXPECT_FALSE(right.IsShown()) << "player 1 is not in the game";
}

// ---------------------------------------------------------------------------------------------------------
// Weapons

TEST_F(HudPanelsTest, WeaponsPairTheHeldWeaponWithTheBestOfEachClass) {
    // The readings list type, charge and full charge. The types differ, which is what the pairing
    // goes by, while each real weapon has 5 of 10, so any bar in use must read half full.
    const cWeaponReading none;
    const cWeaponReading shotgun{3, 5.0f, 10};
    const cWeaponReading chainsaw{5, 5.0f, 10};
    const cWeaponReading uzi{8, 5.0f, 10};
    const cWeaponReading gatling{6, 5.0f, 10};
    struct Case {
        const char* name;
        // a and b are the best weapon of the first and second class, c is the one in the player's
        // hands.
        cWeaponReading a, b, c;
        const char* primary;        // icon file, or null for none
        const char* secondary;
    };
    // A held weapon of a third type takes A's place when both classes are filled, yet with A alone
    // it changes nothing: the gatling gun stays although the uzi is held. A held weapon of B's
    // type moves to the front and A, if there is one, drops to second.
    const Case cases[] = {
        {"nothing", none, none, none, nullptr, nullptr},
        {"both classes, none held", shotgun, chainsaw, none, "shotgun_icon.dds", "chainsaw_icon.dds"},
        {"held of neither type replaces A", shotgun, chainsaw, uzi, "Uzi_icon.dds", "chainsaw_icon.dds"},
        {"held of B's type comes first", shotgun, chainsaw, chainsaw, "chainsaw_icon.dds", "shotgun_icon.dds"},
        {"held of B's type without A", none, chainsaw, chainsaw, "chainsaw_icon.dds", nullptr},
        {"held of A's type keeps the pair", shotgun, chainsaw, shotgun, "shotgun_icon.dds", "chainsaw_icon.dds"},
        {"held beside A alone changes nothing", gatling, none, uzi, "gatling_gun_icon.dds", nullptr},
    };
    for (const Case& c : cases) {
        cUIReleaseQueue::Get().Reset();
        roles.weapons.inventories[0].reading.best[0] = c.a;
        roles.weapons.inventories[0].reading.best[1] = c.b;
        roles.weapons.inventories[0].reading.held = c.c;
        // A fresh panel per case is needed because a panel keeps its earlier icon when a weapon
        // brings none of its own; a reused one could carry a texture into the cases that expect
        // null. The queue is emptied first since Setup adds images to it.
        cHudWeaponsPanel panel;
        panel.Setup(&context, 0);
        panel.Update(0.0f);
        EXPECT_EQ(panel.GetPrimaryImage().GetTexture(), c.primary ? TextureOf(c.primary) : nullptr) << c.name;
        EXPECT_EQ(panel.GetSecondaryImage().GetTexture(), c.secondary ? TextureOf(c.secondary) : nullptr) << c.name;
        // 5 of 10 is 0.5, and a slot without a weapon has an empty bar.
        EXPECT_FLOAT_EQ(panel.GetPrimaryBar().GetFill(), c.primary ? 0.5f : 0.0f) << c.name;
        EXPECT_FLOAT_EQ(panel.GetSecondaryBar().GetFill(), c.secondary ? 0.5f : 0.0f) << c.name;
        panel.Render();
    }
}

TEST_F(HudPanelsTest, WeaponChargeFillsTheBarAndDisablesTheFullIcon) {
    struct Case {
        cWeaponReading weapon;
        float fill, alpha;
        uint8_t disabled;
        const char* icon;
    };
    // Both bat rows expect this 0.25 as their fill although their own charges are -1 of 0 and 2 of
    // 5, which shows that the value comes from the roster.
    roles.roster.batCharge = 0.25f;
    // The order of the rows matters. The last two expect the flamethrower's icon because the rows
    // before them left it there. The rows with alpha 1 after the dimmed ones show that the dimming
    // is undone. A charge is raised by 0.99 before the cut, so 2.0 of 10 gives 2 and a fill of
    // 0.2.
    const Case cases[] = {
        {{3, 4.2f, 10}, 0.5f, 1.0f, 0, "shotgun_icon.dds"},       // trunc(5.19) = 5 of 10
        {{3, 9.5f, 10}, 1.0f, 1.0f, 1, "shotgun_icon.dds"},       // trunc(10.49) = 10: full
        {{3, 0.0f, 10}, 0.0f, 1.0f, 0, "shotgun_icon.dds"},
        {{8, -1.0f, 10}, 0.0f, 1.0f, 0, "Uzi_icon.dds"},          // unlimited: -1 units, the bar clamps
        {{0, -1.0f, 0}, 1.0f, 0.2f, 0, "pistol_icon.dds"},        // pistol, torch, brain gun: dimmed full
        {{2, 3.0f, 8}, 1.0f, 0.2f, 0, "torch_icon.dds"},
        {{10, 2.0f, 4}, 1.0f, 0.2f, 0, "brain_gun_icon.dds"},
        {{1, -1.0f, 0}, 0.25f, 1.0f, 0, "baseball_bat_icon.dds"}, // bats: the shared charge at alpha 1
        {{12, 2.0f, 5}, 0.25f, 1.0f, 0, "cricket_bat_icon.dds"},
        // A charge out of the int range is clamped before the cut.
        {{9, 3.0e9f, 10}, 1.0f, 1.0f, 1, "flamethrower_icon.dds"},
        {{9, std::numeric_limits<float>::infinity(), 10}, 1.0f, 1.0f, 1, "flamethrower_icon.dds"},
        // Dynamite keeps the icon shown before (the flamethrower's).
        {{7, 2.0f, 10}, 0.2f, 1.0f, 0, "flamethrower_icon.dds"},
        // A type without an icon keeps it too.
        {{20, 2.0f, 10}, 0.2f, 1.0f, 0, "flamethrower_icon.dds"},
    };
    // A single panel serves all the rows, since the kept icon in the last two can be seen only on
    // a panel that has shown another weapon before.
    cHudWeaponsPanel panel;
    panel.Setup(&context, 0);
    for (const Case& c : cases) {
        // The same reading is held and best of its class, so the pairing puts it first and the
        // primary widgets show the row's weapon.
        roles.weapons.inventories[0].reading.held = c.weapon;
        roles.weapons.inventories[0].reading.best[0] = c.weapon;
        panel.Update(0.0f);
        EXPECT_FLOAT_EQ(panel.GetPrimaryBar().GetFill(), c.fill) << c.weapon.type << " " << c.weapon.charge;
        EXPECT_FLOAT_EQ(panel.GetPrimaryBar().GetAlpha(), c.alpha) << c.weapon.type;
        EXPECT_EQ(panel.GetPrimaryImage().GetDisabled(), c.disabled) << c.weapon.type << " " << c.weapon.charge;
        EXPECT_EQ(panel.GetPrimaryImage().GetTexture(), TextureOf(c.icon)) << c.weapon.type;
    }
}

TEST_F(HudPanelsTest, TwoPlayerScreensMakeNoSecondaryWeaponWidgets) {
    TwoPlayer();
    roles.roster.players[1].live = true;
    // The count is compared as a difference: two Setups add one entry each. A secondary image made
    // by mistake would be queued as well and raise the sum.
    const int32_t queuedBefore = cUIReleaseQueue::Get().GetCount();
    cHudWeaponsPanel left;
    cHudWeaponsPanel right;
    left.Setup(&context, 0);
    right.Setup(&context, 1);
    for (cHudWeaponsPanel* panel : {&left, &right}) {
        EXPECT_FALSE(panel->HasSecondary());
        EXPECT_FALSE(panel->GetSecondaryImage().IsCreated());
        EXPECT_FALSE(panel->GetSecondaryBar().GetFillImage().IsCreated());
        EXPECT_TRUE(panel->GetPrimaryImage().IsCreated());
    }
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), queuedBefore + 2) << "one queued image each";
    // The two panels mirror each other in more than their place: the primary image stands at 52
    // against 549, the bars have different fill modes, and their orange starts with a different
    // colour.
    EXPECT_FLOAT_EQ(PixelsOf(left.GetPrimaryImage()).x, 52.0f);
    EXPECT_FLOAT_EQ(left.GetPrimaryBar().GetBarX(), 78.25f);
    EXPECT_EQ(left.GetPrimaryBar().GetFillMode(), 0);
    EXPECT_EQ(StartColour(left.GetPrimaryBar()), "255,209,39") << "player 0's orange runs the other way";
    EXPECT_FLOAT_EQ(PixelsOf(right.GetPrimaryImage()).x, 549.0f);
    EXPECT_EQ(right.GetPrimaryBar().GetFillMode(), 1);
    EXPECT_EQ(StartColour(right.GetPrimaryBar()), ORANGE_START);

    // Each shows its player's weapon: the secondary class is read, but only the first of the pair is shown.
    roles.weapons.inventories[1].reading.best[1] = {5, 2.0f, 4};
    // This is the pairing case of a held weapon of B's type without A: the chainsaw is the best of
    // the second class, yet it moves to the front, where the one image of this layout can show it.
    roles.weapons.inventories[1].reading.held = {5, 2.0f, 4};
    right.Update(0.0f);
    EXPECT_EQ(right.GetPrimaryImage().GetTexture(), TextureOf("chainsaw_icon.dds"));
    EXPECT_FALSE(right.GetSecondaryImage().IsCreated());
}

// ---------------------------------------------------------------------------------------------------------
// Timer

TEST_F(HudPanelsTest, TimerTurnsToTheComboStyleInTheLastThirtySecondsOfTimedPlay) {
    struct Case {
        int32_t mode;
        bool tutorialStarted;
        float seconds;
        const char16_t* text;
        cTextStyleBase* style;
    };
    // The limit is tested on the seconds, not on the text: 30.5 and 30.0 both read "00:30", but
    // only 30.0 has the combo style. A started tutorial keeps the menu style even at 12 seconds.
    // For the last row the clamp gives 2147483647 seconds, which is 35791394 minutes and 7
    // seconds.
    const Case cases[] = {
        {GAME_MODE_TIMED, false, 30.5f, u"00:30", &gTextStyleMenu},
        {GAME_MODE_TIMED, false, 30.0f, u"00:30", &gTextStyleCombo},
        {GAME_MODE_TIMED, false, 0.0f, u"00:00", &gTextStyleCombo},
        {GAME_MODE_TIMED, true, 12.0f, u"00:12", &gTextStyleMenu},
        {GAME_MODE_SURVIVAL, false, 30.0f, u"00:30", &gTextStyleMenu},
        {GAME_MODE_SURVIVAL, false, 5.0f, u"00:05", &gTextStyleMenu},
        {GAME_MODE_FREE, false, 75.9f, u"01:15", &gTextStyleMenu},
        {GAME_MODE_FREE, false, 3599.0f, u"59:59", &gTextStyleMenu},
        // Out of the int range: clamped before the cut.
        {GAME_MODE_FREE, false, 1.0e12f, u"35791394:07", &gTextStyleMenu},
    };
    for (const Case& c : cases) {
        // The mode and the tutorial flag are set before the panel is made and set up, so each row
        // starts from a panel with no style left over from the row before.
        settings.gameMode = c.mode;
        tweak::bIsTimedTutorialStarted.SetBool(c.tutorialStarted, false);
        cHudLabelPanel panel;
        panel.Setup(&context);
        panel.SetTime(c.seconds);
        EXPECT_EQ(Text(panel.GetTimerBuffer()), Text(c.text)) << c.seconds;
        // Styles are compared by address: the panel has to point at the shared global style, and a
        // copy with equal values would fail.
        EXPECT_EQ(panel.GetTimer().GetStyle(), c.style) << c.mode << " " << c.seconds;
        cUIReleaseQueue::Get().Reset();
    }
}

TEST_F(HudPanelsTest, TimerShowsInTimedSurvivalAndPenPlayAndStandsHigherInSurvival) {
    const struct {
        int32_t mode;
        bool shown;
        float clockY;
    } cases[] = {{GAME_MODE_FREE, false, 364.0f},
                 {GAME_MODE_TIMED, true, 364.0f},
                 {GAME_MODE_DEFENCE, false, 364.0f},
                 {GAME_MODE_SURVIVAL, true, 334.0f},
                 {GAME_MODE_PEN, true, 364.0f}};
    // A smaller y is higher on the screen, so in survival the clock stands 30 above its usual 364.
    // The loop also covers modes where the panel is hidden, as the clock is placed there too.
    for (const auto& c : cases) {
        settings.gameMode = c.mode;
        cHudLabelPanel panel;
        panel.Setup(&context);
        EXPECT_EQ(panel.IsShown(), c.shown) << c.mode;
        EXPECT_FLOAT_EQ(PixelsOf(panel.GetClock()).y, c.clockY) << c.mode;
        EXPECT_EQ(panel.GetClock().GetCornerUV(0).v[0], 1.0f) << "mirrored";
        cUIReleaseQueue::Get().Reset();
    }

    TwoPlayer();
    settings.gameMode = GAME_MODE_TIMED;
    cHudLabelPanel two;
    two.Setup(&context);
    // With two players no clock image is made; the label with the host's string 699 is what tells
    // the players that the number is a time.
    EXPECT_FALSE(two.GetClock().IsCreated());
    EXPECT_EQ(Text(two.GetLabel().GetText()), u"TIME");
    // The expected y is 390 plus the size of the timer's style, so the check follows a change of
    // that size.
    EXPECT_FLOAT_EQ(two.GetTimer().GetY(), 390.0f + gTextStyleHudTimer.GetSize());
}

// ---------------------------------------------------------------------------------------------------------
// Defence

TEST_F(HudPanelsTest, DefenceBarColoursAndPortraitFollowTheDefendedHealth) {
    settings.gameMode = GAME_MODE_DEFENCE;
    const cPoolHandle<cProp> defended = Prop(4, 10.0f, 10.0f, PVector3(0.0f));
    roles.props.state.defended = defended;
    // Lets the test change the defended prop's health behind the panel's back; the panel has to
    // read it again at each Update.
    cRecordingProps::Prop& record = *(cRecordingProps::Prop*)defended.record;
    cHudDefencePanel panel;
    panel.Setup(&context);
    EXPECT_TRUE(panel.IsShown());
    struct Case {
        float health;
        const char* colour;
        const char* portrait;
    };
    // Two seconds apart, so every drop shows the hit portrait for its first half second.
    const Case cases[] = {
        {10.0f, GREEN_START, "ridur.dds"},   {6.1f, GREEN_START, "ridur_hit.dds"},
        {6.0f, ORANGE_START, "ridur_hit.dds"}, {3.1f, ORANGE_START, "ridur_hit.dds"},
        {3.0f, RED_START, "ridur_hit.dds"},  {0.5f, RED_START, "ridur_hit.dds"},
    };
    // The colours change at shares of the full health, and the limits belong to the lower band:
    // 6.1 of 10 is green and 6.0 orange, 3.1 is orange and 3.0 red.
    for (const Case& c : cases) {
        record.state.health = c.health;
        // The hit face is expected right after a step of two seconds, far longer than it lasts, so
        // the time has to start with the update that sees the drop and not be used up by that same
        // step.
        panel.Update(2.0f);
        EXPECT_EQ(StartColour(panel.GetBar()), c.colour) << c.health;
        EXPECT_FLOAT_EQ(panel.GetBar().GetFill(), c.health / 10.0f);
        EXPECT_EQ(panel.GetPortrait().GetTexture(), TextureOf(c.portrait)) << c.health;
    }
    // Once the hit has shown, the portrait tells how battered she is.
    panel.Update(0.6f);
    EXPECT_EQ(panel.GetPortrait().GetTexture(), TextureOf("ridur_exhausted.dds"));
    record.state.health = 4.0f;
    panel.Update(0.1f);
    EXPECT_EQ(panel.GetPortrait().GetTexture(), TextureOf("ridur_battered.dds")) << "the next hit waits a second";

    // The teddy has one portrait; without a defended object the bar reads full and nothing is drawn.
    const cPoolHandle<cProp> teddy = Prop(9, 2.0f, 10.0f, PVector3(0.0f));
    roles.props.state.defended = teddy;
    panel.Update(0.1f);
    EXPECT_EQ(panel.GetPortrait().GetTexture(), TextureOf("teddy_icon_1.dds"));
    // An empty handle stands for no defended object. Its bar must go back to full instead of
    // keeping the teddy's 2 of 10.
    roles.props.state.defended = cPoolHandle<cProp>();
    panel.Update(0.1f);
    EXPECT_FLOAT_EQ(panel.GetBar().GetFill(), 1.0f);
    EXPECT_FALSE(panel.IsShown());
    // A full health of 0 is no division by zero.
    roles.props.state.defended = Prop(4, 0.0f, 0.0f, PVector3(0.0f));
    panel.Update(0.1f);
    EXPECT_FLOAT_EQ(panel.GetBar().GetFill(), 1.0f);
    // There is a defended object again at this point and no Update follows, so the mode alone
    // hides the panel, read at the time of the call.
    settings.gameMode = GAME_MODE_FREE;
    EXPECT_FALSE(panel.IsShown());
}

// ---------------------------------------------------------------------------------------------------------
// Weapon finder

TEST_F(HudPanelsTest, FinderPressesWithinThreeSecondsKeepOnePeriod) {
    cHudWeaponFinder finder;
    finder.Setup(&context, 0);
    host.presses[0] = 1.0f;
    int32_t activeFrames = 0;
    // Forty frames of 0.25 seconds make 10 seconds, long enough for a wrongly started second
    // period to show up in the count.
    for (int32_t frame = 0; frame < 40; ++frame) {
        if (frame == 4) {
            // If this press restarted the time, frames 0 to 15 would be active and the count would
            // be 16 instead of 12. It has to be consumed all the same, or it would open a new
            // period as soon as the first one ended.
            host.presses[0] = -1.0f;    // a second press (either direction) while it shows
        }
        finder.Update(0.25f);
        finder.Render();
        activeFrames += finder.IsActive() ? 1 : 0;
    }
    // 0.25 s frames: the 13th update passes 3 seconds and ends the period.
    EXPECT_EQ(activeFrames, 12);
    EXPECT_EQ(host.presses[0], 0.0f) << "the press is taken";

    // Without a pad nothing opens it.
    host.pads[0] = false;
    host.presses[0] = 1.0f;
    finder.Update(0.25f);
    EXPECT_FALSE(finder.IsActive());
}

TEST_F(HudPanelsTest, FinderBlipsPointAtTheWeaponsAndLiveOneFrame) {
    // The defended prop gets a blip in defence play, so the mode must be set for the first of the
    // two objective blips to appear.
    settings.gameMode = GAME_MODE_DEFENCE;
    // The recording projection puts a world point (x, y, z) at (x, z).
    roles.roster.players[0].body.aimPoint = PVector3(320.0f, 0.0f, 240.0f);   // P; C = (300, 210)
    // The slots have gaps on purpose: slots 3, 7 and 9 must become blips 0, 1 and 2 in that order,
    // with no empty blips between them.
    roles.weapons.looseWeapons[3] = {3, PVector3(600.0f, 0.0f, 210.0f)};  // right of C
    roles.weapons.looseWeapons[7] = {7, PVector3(300.0f, 0.0f, 10.0f)};   // above C
    roles.weapons.looseWeapons[9] = {5, PVector3(300.0f, 0.0f, 210.0f)};  // exactly on C
    // The two objectives lie left of C and below it, so together with the loose weapons all four
    // directions and the centre itself are covered.
    roles.props.state.defended = Prop(4, 10.0f, 10.0f, PVector3(0.0f, 0.0f, 210.0f));
    roles.props.state.renewable = Prop(2, 1.0f, 1.0f, PVector3(300.0f, 0.0f, 400.0f));
    cHudWeaponFinder finder;
    finder.Setup(&context, 0);
    // Taken after Setup, so whatever the finder queues for itself is already in the number; any
    // later growth would come from the blips.
    const int32_t queued = cUIReleaseQueue::Get().GetCount();
    host.presses[0] = 1.0f;
    // The press is queued once, before the loop; frames 1 and 2 rely on the open period alone.
    // Each pass has to build all five blips again, as the draw at its end releases them.
    for (int32_t frame = 0; frame < 3; ++frame) {
        finder.Update(0.25f);
        ASSERT_EQ(finder.GetWeaponBlipCount(), 3);
        ASSERT_EQ(finder.GetObjectiveBlipCount(), 2);
        // A blip stands 100 from C towards its target. The shotgun at (600, 210) is 300 to the
        // right of C = (300, 210), which gives (400, 210); the renewable explosive at (300, 400)
        // is below, which gives (300, 310). The chainsaw has no direction and stays on C.
        const struct {
            cUIImage* blip;
            float x, y;
            const char* icon;
        } blips[] = {
            {&finder.GetWeaponBlip(0), 400.0f, 210.0f, "shotgun_icon.dds"},
            {&finder.GetWeaponBlip(1), 300.0f, 110.0f, "dynamite_icon.dds"},
            {&finder.GetWeaponBlip(2), 300.0f, 210.0f, "chainsaw_icon.dds"},
            {&finder.GetObjectiveBlip(0), 200.0f, 210.0f, "ridur.dds"},
            {&finder.GetObjectiveBlip(1), 300.0f, 310.0f, "dynamite_head_icon.dds"},
        };
        for (const auto& b : blips) {
            EXPECT_TRUE(b.blip->IsCreated());
            EXPECT_EQ(b.blip->GetId(), -1) << "blips are not queued";
            EXPECT_NEAR(PixelsOf(*b.blip).x, b.x, 1e-3f) << b.icon;
            EXPECT_NEAR(PixelsOf(*b.blip).y, b.y, 1e-3f) << b.icon;
            EXPECT_EQ(b.blip->GetTexture(), TextureOf(b.icon));
            // The first frame of 0.25 seconds gives alpha 0.5 and the second gives 1, so the fade
            // takes half a second; frame 2 shows that it stays at 1 after that.
            EXPECT_FLOAT_EQ(b.blip->GetCornerColour(0).v[3], frame == 0 ? 0.5f : 1.0f) << "fading in";
        }
        EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), queued);
        EXPECT_FLOAT_EQ(PixelsOf(finder.GetCompass()).x, 200.0f);
        EXPECT_FLOAT_EQ(PixelsOf(finder.GetCompass()).y, 120.0f);

        // The order is Update, checks, Render: the draw releases the blips and sets both counts to
        // 0, so nothing about them could be checked after it.
        finder.Render();
        EXPECT_EQ(finder.GetWeaponBlipCount(), 0);
        EXPECT_EQ(finder.GetObjectiveBlipCount(), 0);
        for (const auto& b : blips) {
            EXPECT_FALSE(b.blip->IsCreated()) << "released by the frame's draw";
        }
    }
}

TEST_F(HudPanelsTest, FinderMakesAtMostTenWeaponBlipsAndNoneForAMissingPlayer) {
    // Weapons lie in every second slot, so the limit has to count weapons found and not slots
    // passed. Their type is 0, the pistol, which must not be taken for an empty slot.
    for (int32_t slot = 0; slot < cWeaponsRole::WEAPON_SLOTS; slot += 2) {
        roles.weapons.looseWeapons[slot] = {0, PVector3((float)slot, 0.0f, 0.0f)};
    }
    cHudWeaponFinder finder;
    finder.Setup(&context, 0);
    host.presses[0] = 1.0f;
    finder.Update(0.1f);
    EXPECT_EQ(finder.GetWeaponBlipCount(), cHudWeaponFinder::WEAPON_BLIPS);
    EXPECT_EQ(finder.GetObjectiveBlipCount(), 0) << "no defence play, no renewable explosive";
    finder.Update(0.1f);
    EXPECT_EQ(finder.GetWeaponBlipCount(), cHudWeaponFinder::WEAPON_BLIPS) << "a frame without a draw adds none";

    roles.roster.players[0].live = false;
    // A new finder with a new press, because the first one is still open and has consumed its own.
    // The period opens without a live player, but there is no position to point from, so no blips
    // are made.
    cHudWeaponFinder lost;
    lost.Setup(&context, 0);
    host.presses[0] = 1.0f;
    lost.Update(0.1f);
    EXPECT_TRUE(lost.IsActive());
    EXPECT_EQ(lost.GetWeaponBlipCount(), 0);
}

TEST(HudWeaponFinder, BlipPositionHandlesAWeaponOnTheCentre) {
    struct Case {
        PVector2 centre, target, blip;
    };
    const float big = std::numeric_limits<float>::max();
    // The first row traced: the distance from (0, 0) to (300, 400) is 500, so the offset is scaled
    // by 100 / 500 = 0.2 to (60, 80). In the last row the distance overflows a float, and the blip
    // falls back to the centre.
    const Case cases[] = {
        {{0.0f, 0.0f}, {300.0f, 400.0f}, {60.0f, 80.0f}},
        {{10.0f, 10.0f}, {10.0f, 10.0f}, {10.0f, 10.0f}},      // |W - C| = 0: on the centre
        {{10.0f, 10.0f}, {10.0f, 10.5f}, {10.0f, 110.0f}},     // close by: still 100 away
        {{0.0f, 0.0f}, {big, big}, {0.0f, 0.0f}},               // no finite direction
    };
    for (const Case& c : cases) {
        const PVector2 blip = cHudWeaponFinder::BlipPosition(c.centre, c.target);
        EXPECT_TRUE(std::isfinite(blip.x) && std::isfinite(blip.y));
        EXPECT_NEAR(blip.x, c.blip.x, 1e-3f);
        EXPECT_NEAR(blip.y, c.blip.y, 1e-3f);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Blood splats

TEST_F(HudPanelsTest, SplatsDrawCountThenSizeTextureAndPlacePerSplat) {
    cHudBloodSplats splats;
    splats.Setup(&context);
    splats.SetHealth(8);
    splats.Update(0.1f);                        // the first update takes the previous health
    EXPECT_FALSE(splats.IsActive());

    // The same seed is set before the update and again before the replay below. Both sides then
    // read one sequence, so an extra, missing or reordered draw in the splats shifts all later
    // values and fails the test.
    VRDX::seedRandom(77);
    splats.SetHealth(6);
    splats.Update(0.5f);
    ASSERT_TRUE(splats.IsActive());

    // The oracle: the same draws in the documented order.
    VRDX::seedRandom(77);
    // The remainder is 0 to 8, so there are 10 to 18 splats. This draw comes first, before those
    // of any single splat.
    const int32_t count = 10 + VRDX::random15() % 9;
    ASSERT_EQ(splats.GetSplatCount(), count);
    // A splat picks its place independently of the others, so with at least ten splats and nine
    // places some must share one.
    const float places[9][2] = {{32, 48}, {64, 96}, {480, 48}, {544, 144}, {576, 240},
                                {448, 384}, {192, 360}, {96, 316.8f}, {128, 336}};
    const char* const stains[4] = {"blood stain_01.dds", "blood stain_02.dds", "blood stain_03.dds",
                                   "blood stain_04.dds"};
    for (int32_t i = 0; i < count; ++i) {
        // A draw of 0 gives size 200 and the highest draw, 32767, gives 100. The three draws stand
        // in separate statements because their order, size, then texture, then place, is part of
        // what is tested.
        const float size = 200.0f - (float)VRDX::random15() / 32767.0f * 100.0f;
        const char* stain = stains[VRDX::random15() % 4];
        const float* place = places[VRDX::random15() % 9];
        cUIImage& splat = splats.GetSplat(i);
        EXPECT_FLOAT_EQ(splat.GetWidth(), size) << i;
        EXPECT_EQ(splat.GetTexture(), TextureOf(stain)) << i;
        EXPECT_NEAR(PixelsOf(splat).x, place[0], 1e-3f) << i;
        EXPECT_NEAR(PixelsOf(splat).y, place[1], 1e-3f) << i;
        EXPECT_EQ(splat.GetId(), -1) << "not queued";
        // The alpha follows a quarter of a cosine over three seconds. After 0.5 seconds the angle
        // is 0.5 / 3 of a right angle, 15 degrees, so about 0.966; at three seconds it would reach
        // 0.
        EXPECT_NEAR(splat.GetCornerColour(0).v[3], std::cos(0.5f / 3.0f * 1.5707964f), 1e-5f);
    }
    EXPECT_NEAR(splats.GetOverlay().GetCornerColour(0).v[3], std::cos(0.5f / 3.0f * 1.5707964f), 1e-5f);
    EXPECT_TRUE(splats.IsOverlayShown());

    // A further drop while one runs starts nothing new; after three seconds the splats go.
    splats.SetHealth(5);
    splats.Update(1.0f);
    EXPECT_EQ(splats.GetSplatCount(), count);
    splats.Update(1.0f);
    splats.Update(1.0f);
    EXPECT_FALSE(splats.IsActive());
    EXPECT_EQ(splats.GetSplatCount(), 0);
    EXPECT_FALSE(splats.GetSplat(0).IsCreated());
    EXPECT_FALSE(splats.IsOverlayShown());

    // At health 3 and below the overlay stays fully on.
    splats.SetHealth(3);
    splats.Update(0.5f);
    EXPECT_TRUE(splats.IsActive());
    EXPECT_FLOAT_EQ(splats.GetOverlay().GetCornerColour(0).v[3], 1.0f);
}

TEST_F(HudPanelsTest, SplatsShareOnePreviousHealthAcrossScreens) {
    // Both take their context from the fixture and so share one cHudPanelShared, where the
    // previous health is kept. With a previous health per object, split's first update would just
    // store 7 and start nothing.
    cHudBloodSplats single;
    cHudBloodSplats split;
    single.Setup(&context);
    split.Setup(&context);
    single.SetHealth(9);
    single.Update(0.1f);
    // The split screen's splats were never updated, yet they see the single screen's last health.
    split.SetHealth(7);
    split.Update(0.1f);
    EXPECT_TRUE(split.IsActive());
    EXPECT_EQ(shared.splatPreviousHealth, 7);
}

// ---------------------------------------------------------------------------------------------------------
// Button prompt

TEST_F(HudPanelsTest, ButtonPromptCountsToThreeAndArmsTheSwitchOnce) {
    tweak::kbHUDButtonEnabled.SetBool(true, false);
    const cPoolHandle<cProp> button = Prop(11, 0.0f, 0.0f, PVector3(0.0f));
    roles.props.state.switchProp = button;
    // The prop and this flag are set together: Reset does its work only in a level where the flag
    // says that a switch is present.
    roles.props.state.switchPresent = 1;
    log.Label(button.record, "switch");
    cHudButtonPrompt prompt;
    prompt.Init(&context);
    // The place is the button's left edge: 320 less 32, half of its width, is 288.
    EXPECT_FLOAT_EQ(PixelsOf(prompt.GetButton()).x, 320.0f - 32.0f) << "centred on kfHUDSwitchPosX";
    // One call more than the count can take: the fourth must leave it at 3.
    for (int32_t i = 0; i < 4; ++i) {
        prompt.Advance();
    }
    EXPECT_EQ(prompt.GetCount(), 3);
    for (int32_t i = 0; i < cHudButtonPrompt::LIGHTS; ++i) {
        EXPECT_EQ(prompt.GetLight(i).GetTexture(), TextureOf("PushButton_light_ON.dds")) << i;
    }
    EXPECT_EQ(prompt.GetButton().GetTexture(), TextureOf("PushButton_ON.dds"));
    // Read from the prop's own record, to show that the full count reaches the switch in the level
    // and not just the images on the screen.
    EXPECT_EQ(((cRecordingProps::Prop*)button.record)->state.switchArmed, 1);

    // Reset in a level with a switch puts everything out and disarms it.
    log.Clear();
    prompt.Reset();
    EXPECT_EQ(prompt.GetCount(), 0);
    EXPECT_EQ(prompt.GetButton().GetTexture(), TextureOf("PushButton_OFF.dds"));
    EXPECT_EQ(prompt.GetLight(2).GetTexture(), TextureOf("PushButton_light_OFF.dds"));
    EXPECT_EQ(((cRecordingProps::Prop*)button.record)->state.switchArmed, 0);
}

TEST_F(HudPanelsTest, ButtonPromptResetWithoutASwitchOrWhileDisabledChangesNothing) {
    tweak::kbHUDButtonEnabled.SetBool(true, false);
    cHudButtonPrompt prompt;
    prompt.Init(&context);
    // Two steps leave the count between empty and full, so either a reset or one more step would
    // show in it.
    prompt.Advance();
    prompt.Advance();
    prompt.Reset();                             // no switch in the level
    EXPECT_EQ(prompt.GetCount(), 2);
    EXPECT_EQ(prompt.GetLight(1).GetTexture(), TextureOf("PushButton_light_ON.dds"));
    EXPECT_EQ(roles.props.props[0].state.switchArmed, 0) << "no switch to arm";

    // Now the other half: a switch is marked present, but the prompt is disabled. Neither call may
    // act, as Advance would give 3 and Reset 0.
    tweak::kbHUDButtonEnabled.SetBool(false, false);
    roles.props.state.switchPresent = 1;
    prompt.Advance();
    prompt.Reset();
    EXPECT_EQ(prompt.GetCount(), 2);
}

// ---------------------------------------------------------------------------------------------------------
// Layout editor

TEST_F(HudPanelsTest, SetupsRegisterTheirWidgetsUntilTheEditorHoldsThirtyOne) {
    cHudWeaponsPanel weapons;
    cHudIconRowPanel dynamite;
    cHudLabelPanel timer;
    cHudDefencePanel defence;
    // The order of these four calls fixes the order of the entries checked below; the order of the
    // declarations has no effect on it.
    weapons.Setup(&context, 0);
    dynamite.Setup(&context, 0);
    timer.Setup(&context);
    defence.Setup(&context);
    const char16_t* const names[] = {
        u"Primary Weapon Img", u"Primary Weapon Bar", u"Secondary Weapon Img", u"Secondary Weapon Bar",
        u"Dynamite Image 1",   u"Dynamite Image 2",   u"Dynamite Image 3",     u"Dynamite Text",
        u"Clock Image",        u"Time Text",          u"Timer",                u"Defense Image",
        u"Defense Health Bar"};
    // An assertion that stops the test, since the loop below reads 13 entries: 4 from the weapons,
    // 4 from the dynamite, 3 from the timer and 2 from the defence panel.
    ASSERT_EQ(editor.GetCount(), 13);
    for (int32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(Text(editor.GetEntry(i).name), Text(names[i])) << i;
    }
    EXPECT_EQ(editor.GetEntry(0).widget, &weapons.GetPrimaryImage());
    EXPECT_EQ(editor.GetEntry(1).kind, cUILayoutEditor::KIND_BAR);

    // Two more sets of panels: the editor stops at 31 without a word.
    cHudWeaponsPanel moreWeapons[2];
    cHudIconRowPanel moreDynamite[2];
    cHudLabelPanel moreTimers[2];
    // The first pass adds 4 + 4 + 3 = 11 entries and brings the count to 24. In the second the
    // weapons fill 24 to 27 and the three dynamite images 28 to 30, so that panel's text and the
    // last timer find the editor full and are left out.
    for (int32_t i = 0; i < 2; ++i) {
        moreWeapons[i].Setup(&context, 0);
        moreDynamite[i].Setup(&context, 0);
        moreTimers[i].Setup(&context);
    }
    EXPECT_EQ(editor.GetCount(), cUILayoutEditor::MAX_ENTRIES);
    EXPECT_EQ(editor.GetEntry(28).widget, &moreDynamite[1].GetIcon(0));
    EXPECT_EQ(editor.GetEntry(30).widget, &moreDynamite[1].GetIcon(2));
}

// Panels without any seam bound read nothing and draw nothing.
TEST(HudPanelsUnbound, UpdateAndRenderWithoutAContext) {
    // This test runs without the fixture, so it clears the shared draw context and the queue
    // itself, at the start for its own sake and at the end for the tests after it.
    cUIDrawContext::Get().Unbind();
    cUIReleaseQueue::Get().Reset();
    cHudPanelContext empty;
    cHudWeaponsPanel weapons;
    cHudIconRowPanel dynamite;
    cHudLabelPanel timer;
    cHudDefencePanel defence;
    cHudWeaponFinder finder;
    cHudBloodSplats splats;
    cHudButtonPrompt prompt;
    weapons.Setup(&empty, 0);
    dynamite.Setup(&empty, 0);
    timer.Setup(&empty);
    defence.Setup(&empty);
    finder.Setup(&empty, 0);
    splats.Setup(&empty);
    prompt.Init(&empty);
    // More than one frame is run so that an update after a draw is covered as well as the first
    // one.
    for (int32_t frame = 0; frame < 3; ++frame) {
        weapons.Update(0.1f);
        dynamite.Update(0.1f);
        timer.Update(0.1f);
        defence.Update(0.1f);
        finder.Update(0.1f);
        splats.Update(0.1f);
        weapons.Render();
        dynamite.Render();
        timer.Render();
        defence.Render();
        finder.Render();
        splats.Render();
        prompt.Render();
    }
    EXPECT_FALSE(weapons.IsShown());
    EXPECT_FALSE(dynamite.IsShown());
    EXPECT_FALSE(defence.IsShown());
    EXPECT_FALSE(finder.IsActive());
    // Releasing must work too when Setup had nothing to bind to, and it comes before the queue is
    // emptied, so anything it may leave there is cleared as well.
    weapons.ReleaseResources();
    dynamite.ReleaseResources();
    timer.ReleaseResources();
    defence.ReleaseResources();
    finder.ReleaseResources();
    splats.ReleaseResources();
    prompt.ReleaseResources();
    cUIReleaseQueue::Get().Reset();
}

} // namespace
