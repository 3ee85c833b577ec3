// A spawned player's buttons, kick and weapon hand-off: player 0 with a character model of its own (every clip
// 1.5 s), the recording roles and an input whose actions a test sets frame by frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "game/player/cWeaponSeam.h"
#include "game/player/tests/cSpawnedPlayerFixture.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

using namespace VRDX;

namespace {

constexpr int32_t INPUT_CLIP_COUNT = 112;
// 45 frames over 1.5 s is 30 a second. The clip list writes its 1.5 separately, so a change here
// has to be made there too.
constexpr int32_t INPUT_CLIP_FRAMES = 45;           // 1.5 s
// Four of these make 0.5 s, the first total past the kick's 0.4 s; three make only 0.375 s. A
// different step moves the frame numbers the kick tests expect.
constexpr float INPUT_FRAME = 0.125f;               // the kick's hit comes in the fourth frame after the press
constexpr int32_t PRESSED = cWeaponUseState::BUTTON_PRESSED;
constexpr int32_t RELEASED = cWeaponUseState::BUTTON_RELEASED;
constexpr int32_t HELD = cWeaponUseState::BUTTON_HELD;
constexpr int32_t INPUT_IDLE = cWeaponUseState::BUTTON_IDLE;

// Builds the text clip table, one line an id with first frame, last frame, name and seconds. Six
// frame ranges are shared by all the ids: id 7 gives 7 % 6 = 1 and so the line "45 90 clip7 1.5".
std::string InputClipList() {
    std::string list;
    for (int32_t id = 0; id < INPUT_CLIP_COUNT; ++id) {
        const int32_t start = (id % 6) * INPUT_CLIP_FRAMES;
        char line[64];
        std::snprintf(line, sizeof(line), "%d %d clip%d 1.5\n", start, start + INPUT_CLIP_FRAMES, id);
        list += line;
    }
    return list;
}

// Action values for the next frame; a consumed read takes the press away, as the game's input device does.
struct cButtonInput final : cPlayerInput {
    // An action that is not in the map reads 0, so clearing the map lets go of everything at once.
    float GetAction(int32_t action) override {
        const auto found = actions.find(action);
        return found != actions.end() ? found->second : 0.0f;
    }
    // The value is read before the entry is erased. The action is noted even when it was not set,
    // so the consumed list shows which actions the player asked for, not which were pressed.
    float ConsumeAction(int32_t action) override {
        const float value = GetAction(action);
        actions.erase(action);
        consumed.push_back(action);
        return value;
    }
    bool IsKeyDown(int32_t) override { return false; }
    PVector3 GetCursor() override { return PVector3(0.0f); }
    bool GetClientSize(int32_t* w, int32_t* h) override {
        *w = 640;
        *h = 480;
        return true;
    }
    void WarpCursor(int32_t, int32_t) override {}

    // An entry stays until it is consumed or cleared, so a value set once reads as held over the
    // following frames.
    std::map<int32_t, float> actions;
    std::vector<int32_t> consumed;
};

// A kickable thing: a prop or a zombie of the recording roles.
struct cKickTarget final : cEntity {};

} // namespace

// Player 0 on a 10 x 10 grid at (9, 0, 9), spawned and settled in the normal state, controls locked.
class cPlayerInputTest : public cSpawnedPlayerFixture {
protected:
    void SetUp() override {
        // A fatal assertion leaves only the function it stands in. The wrapper makes a failed base
        // setup or spawn end this setup as well, before the player is used.
        ASSERT_NO_FATAL_FAILURE(cSpawnedPlayerFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(SpawnPlayer(InputClipList(), PVector3(9.0f, 0.0f, 9.0f)));
        player->SetControlsLocked(true);
        // Runs without input until the spawn is over, for at most 100 frames or 12.5 s of game
        // time, so that a body stuck in its spawn fails the assertion below instead of looping for
        // ever.
        for (int i = 0; i < 100 && Body().GetActionState() != cPlayerCharacter::STATE_NORMAL; ++i) {
            Frame(false);
        }
        ASSERT_EQ(Body().GetActionState(), cPlayerCharacter::STATE_NORMAL);
        // The spawn's own calls are dropped, so a test counts only what it caused itself.
        log.Clear();
    }
    void TearDown() override {
        // The targets go while the base fixture still stands. The kick table has by then released
        // its props once already, so a release has to bear being repeated.
        for (cKickTarget& target : targets) {
            target.Release();
        }
        cSpawnedPlayerFixture::TearDown();
    }

    // The player holds one weapon of the type, unlimited.
    void Hold(int32_t type) {
        // The fixture has a single weapon object, so a second call in one test would change the
        // type of the weapon already held. The weapon is added last, which makes its index the
        // count less one: 0 in an empty inventory.
        weapon.SetType(type);
        weapon.SetCharge(-1.0f);
        ASSERT_TRUE(player->GetInventory().Add(&weapon));
        player->GetInventory().SetPending(player->GetInventory().GetCount() - 1);
        player->GetInventory().SetEnabled(true);
    }
    // One whole player frame, reading the input (or none).
    void Frame(bool withInput = true) {
        // The clock and the global time move on before the update, so the update works with this
        // frame's time. The input is handed over again each time, which lets a test take it away
        // for a single frame.
        clock += INPUT_FRAME;
        PTimeController::setGlobalTime(clock);
        players.SetInputOverride(&input, withInput);
        players.UpdatePlayers(INPUT_FRAME, nullptr);
    }
    std::vector<int32_t> Buttons() {
        return {Body().GetButton(0), Body().GetButton(1), Body().GetButton(2)};
    }
    // Something the kick probe finds, at the position.
    cKickTarget& Kickable(uint32_t kind, const PVector3& at) {
        // A deque keeps references to its elements good when more are added, so targets handed out
        // earlier stay usable. The size is read after the new one is in: the first target gets
        // serial 31 and index 1.
        cKickTarget& target = targets.emplace_back();
        (void)target.Init(nullptr, (uint16_t)(30 + targets.size()), (uint16_t)targets.size(), at);
        target.SetKindFlags(kind);
        // The role holds one kickable handle, so the newest target takes the place of the one
        // before.
        roles.collision.kickable = target.GetHandle();
        return target;
    }

    cButtonInput input;
    cWeapon weapon;
    std::deque<cKickTarget> targets;
};

// ---------------------------------------------------------------------------------------------------------
// Buttons

TEST_F(cPlayerInputTest, EachButtonCodesPressHeldReleaseAndIdleFromItsOwnActionsAndThreshold) {
    // Each row holds one action for three frames and lets go for two, which has to read pressed,
    // held, held, released, idle on its own button and idle on the other two. The primary button
    // takes any value but 0, even -0.01, while the others need more than 0.5.
    Hold(cWeaponTypeInfo::TYPE_SHOTGUN);
    struct Case {
        const char* what;
        int32_t action;
        float value;
        int32_t button;             // the body's button it drives; -1: none
    } cases[] = {
        {"primary, mouse", cTkInputDevice::ACTION_FIRE_PRIMARY, 1.0f, 0},
        {"primary, any deflection", cTkInputDevice::ACTION_FIRE, -0.01f, 0},
        {"secondary", cTkInputDevice::ACTION_FIRE_SECONDARY, 0.6f, 1},
        {"secondary at half", cTkInputDevice::ACTION_FIRE_SECONDARY, 0.5f, -1},
        {"dynamite", cTkInputDevice::ACTION_DYNAMITE, 0.6f, 2},
        {"dynamite at half", cTkInputDevice::ACTION_DYNAMITE, 0.5f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<int32_t>> seen;
        for (int frame = 0; frame < 5; ++frame) {
            input.actions.clear();
            if (frame < 3) {
                input.actions[c.action] = c.value;
            }
            Frame();
            seen.push_back(Buttons());
            // Rows that drive no button look at latch 0, which has to stay 0.
            EXPECT_EQ(player->GetButtonLatch(c.button < 0 ? 0 : c.button), c.button >= 0 && frame < 3 ? 1 : 0);
        }
        for (int32_t b = 0; b < 3; ++b) {
            // The codes were gathered frame by frame; here they are regrouped by button, so that
            // each button's whole course is compared at once.
            const std::vector<int32_t> expected =
                b == c.button ? std::vector<int32_t>{PRESSED, HELD, HELD, RELEASED, INPUT_IDLE}
                              : std::vector<int32_t>{INPUT_IDLE, INPUT_IDLE, INPUT_IDLE, INPUT_IDLE, INPUT_IDLE};
            std::vector<int32_t> codes;
            for (const std::vector<int32_t>& frame : seen) {
                codes.push_back(frame[b]);
            }
            EXPECT_EQ(codes, expected) << "button " << b;
        }
        EXPECT_EQ(std::count(input.consumed.begin(), input.consumed.end(), c.action), 0)
            << "fire buttons are not taken away";
    }

    // Held when the input goes away: every button idle and every latch cleared at once.
    input.actions[cTkInputDevice::ACTION_FIRE_PRIMARY] = 1.0f;
    Frame();
    // Losing the input is not a release: the button goes straight to idle without a RELEASED
    // frame. The action stays in the map, so the next frame with input finds it down with its
    // latch cleared and codes a fresh press.
    Frame(false);
    EXPECT_EQ(Buttons(), (std::vector<int32_t>{INPUT_IDLE, INPUT_IDLE, INPUT_IDLE}));
    EXPECT_EQ(player->GetButtonLatch(0), 0);
    Frame();
    EXPECT_EQ(Buttons()[0], PRESSED) << "pressed again when it comes back";
}

TEST_F(cPlayerInputTest, OneOffButtonsAreTakenAwayAndDetonateOrDrop) {
    Hold(cWeaponTypeInfo::TYPE_SHOTGUN);
    input.actions[cTkInputDevice::ACTION_REMOTE_DYNAMITE] = 1.0f;
    input.actions[cTkInputDevice::ACTION_DROP_WEAPON] = -1.0f;
    Frame();
    // The kick was never set and still appears, because asking for it is enough to be noted. The
    // list also fixes the order in which the three are read.
    EXPECT_EQ(input.consumed, (std::vector<int32_t>{cTkInputDevice::ACTION_REMOTE_DYNAMITE,
                                                    cTkInputDevice::ACTION_DROP_WEAPON, cTkInputDevice::ACTION_KICK}));
    EXPECT_EQ(log.Starting("DetonateOldest").size(), 1u);
    EXPECT_TRUE(input.actions.empty());
    // Outside the normal and busy states only the detonation is read.
    Body().SetActionState(cPlayerCharacter::STATE_FLINCHING);
    input.consumed.clear();
    input.actions[cTkInputDevice::ACTION_FIRE_PRIMARY] = 1.0f;
    // The input is handled directly rather than through a whole frame, so nothing else of the
    // player's update runs between setting the state and reading the buttons.
    player->HandleInput(INPUT_FRAME, &input);
    EXPECT_EQ(input.consumed, std::vector<int32_t>{cTkInputDevice::ACTION_REMOTE_DYNAMITE});
    EXPECT_EQ(player->GetButtonLatch(0), 0);
}

// ---------------------------------------------------------------------------------------------------------
// The kick

TEST_F(cPlayerInputTest, TheKickHitsOnceAfterItsTimeAndMovesOnlyLowPropsOfKickableTypes) {
    struct Case {
        int32_t type;
        float height;
        bool kicked;
    } cases[] = {
        {1, 0.0f, true},  {1, 0.29f, true}, {1, 0.3f, false}, {1, 0.5f, false}, {12, 0.0f, true},
        {13, 0.0f, false}, {16, 0.0f, false}, {18, 0.0f, false}, {19, 0.0f, true}, {9, 0.0f, true},
    };
    // The rows set two conditions: the height has to be under 0.3, so 0.29 flies and 0.3 stays,
    // and the type must not be 13, 16 or 18. The probe runs in both cases; only the push differs.
    Hold(cWeaponTypeInfo::TYPE_SHOTGUN);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.height);
        cKickTarget& prop = Kickable(cEntity::KIND_PROP, PVector3(9.0f, c.height, 9.5f));
        roles.props.MakeProp(0, &prop);
        roles.props.props[0].state.type = c.type;
        log.Label(&prop, "prop0");
        log.Clear();
        input.actions[cTkInputDevice::ACTION_KICK] = 1.0f;
        std::vector<int> probes;
        // Frame 3 stands at 0.375 s and frame 4 at 0.5 s, so the probe comes in frame 4. Two more
        // frames show that it does not come again. The press is consumed in the first frame, so
        // one entry starts one kick.
        for (int frame = 1; frame <= 6; ++frame) {
            Frame();
            if (!log.Starting("FindKickable").empty()) {
                probes.push_back(frame);
                log.Clear();
            }
        }
        EXPECT_EQ(probes, std::vector<int>{4}) << "once, after more than 0.4 s";
        EXPECT_LT(player->GetKickTimer(), cPlayer::KICK_TIMER_PARKED + 1.0f) << "parked after the hit";
        const PVector3 push = prop.GetMotion();
        if (c.kicked) {
            EXPECT_EQ(push.y, 7.5f);
            EXPECT_NEAR(std::sqrt(push.x * push.x + push.z * push.z), 5.0f, 1e-4f);
        } else {
            EXPECT_EQ(push.y, 0.0f);
        }
        // Wait for the kick to end before the next one.
        for (int i = 0; i < 20 && Body().GetActionState() == cPlayerCharacter::STATE_KICKING; ++i) {
            Frame();
        }
        ASSERT_EQ(Body().GetActionState(), cPlayerCharacter::STATE_NORMAL);
        // The slot is emptied as well as the prop released, so the next row does not start with a
        // record that points to a released entity.
        prop.Release();
        roles.props.props[0].state.entity = nullptr;
    }
}

TEST_F(cPlayerInputTest, TheProbeLooksAheadOfTheModelAndAKickedZombieComplains) {
    cKickTarget& zombie = Kickable(cEntity::KIND_ZOMBIE, PVector3(9.0f, 0.0f, 9.5f));
    roles.zombies.MakeZombie(0, &zombie);
    // Without a weapon the kick still works.
    input.actions[cTkInputDevice::ACTION_KICK] = 1.0f;
    for (int frame = 0; frame < 4; ++frame) {
        Frame();
    }
    // The probe point follows the model's third column, flattened and brought back to length 1,
    // then 0.5 ahead and 0.1 up from the player. It can be worked out after the hit because the
    // locked player has not moved.
    const PVector3 forward = Body().GetModel()->GetTransform().col[2];
    PVector3 flat(forward.x, 0.0f, forward.z);
    flat.normalizeInPlace();
    const PVector3 probe = player->GetPosition() + PVector3(0.0f, 0.1f, 0.0f) + flat * 0.5f;
    char expected[128];
    std::snprintf(expected, sizeof(expected), "FindKickable (%g,%g,%g) 2", (double)probe.x, (double)probe.y,
                  (double)probe.z);
    EXPECT_EQ(log.Starting("FindKickable"), std::vector<std::string>{expected});
    EXPECT_EQ(log.Starting("PlayKickedSound"), std::vector<std::string>{"PlayKickedSound zombie0"});
    EXPECT_EQ(zombie.GetMotion().y, 0.0f) << "zombies are not pushed";
}

TEST_F(cPlayerInputTest, WithoutAWeaponAPressWhileKickingPutsTheHitOff) {
    Kickable(cEntity::KIND_PROP, PVector3(9.0f, 0.0f, 9.5f));
    std::vector<int> probes;
    // Frame 3's press starts the time again: 0.125 s in that frame, 0.375 s in frame 5 and 0.5 s
    // in frame 6. Without it the hit would come in frame 4. The log is cleared every frame, so a
    // probe is counted in the frame it happened.
    for (int frame = 1; frame <= 8; ++frame) {
        if (frame == 1 || frame == 3) {
            input.actions[cTkInputDevice::ACTION_KICK] = 1.0f;
        }
        log.Clear();
        Frame();
        if (!log.Starting("FindKickable").empty()) {
            probes.push_back(frame);
        }
    }
    EXPECT_EQ(probes, std::vector<int>{6}) << "0.4 s after the second press";
}

// ---------------------------------------------------------------------------------------------------------
// Hand-off

TEST_F(cPlayerInputTest, ASwitchRequestCancelsABusyWeaponAndLetsGoOfTheButtons) {
    Hold(cWeaponTypeInfo::TYPE_SHOTGUN);
    input.actions[cTkInputDevice::ACTION_FIRE_PRIMARY] = 1.0f;
    Frame();
    // The latch has to be set first, or finding it 0 after the request would prove nothing.
    ASSERT_EQ(player->GetButtonLatch(0), 1);
    Body().SetActionState(cPlayerCharacter::STATE_WEAPON_BUSY);
    player->RequestWeaponSwitch(0);
    EXPECT_EQ(Body().GetActionState(), cPlayerCharacter::STATE_NORMAL) << "the use state's next state";
    EXPECT_TRUE(Body().IsWeaponSwitchRequested());
    EXPECT_EQ(player->GetButtonLatch(0), 0);
    // The fire action was never taken out of the map. With the latch cleared by the request, the
    // same held button codes PRESSED and not HELD.
    Frame();
    EXPECT_EQ(Buttons()[0], PRESSED) << "a button still down counts as a new press";
}

// ---------------------------------------------------------------------------------------------------------
// The player light's questions

// The weapons answer the current weapon's type over the roster's inventory (-1 without one), the roster where
// the bone that holds it stands (the translation of the holder's weapon bone).
TEST_F(cPlayerInputTest, TheCurrentWeaponTypeAndItsBoneAreAnswered) {
    cWeaponSeam weapons;
    // Reads the type the way an outside caller does, through the player's inventory. A null player
    // passes a null inventory on, and the answer has to be -1 as it is for an empty one.
    const auto held = [&](cPlayer* of) {
        cInventoryReading reading;
        weapons.ReadInventory(of != nullptr ? players.GetPlayerState(of)->inventory : nullptr, reading);
        return reading.held.type;
    };
    EXPECT_EQ(held(player), -1);
    EXPECT_EQ(held(nullptr), -1);
    Hold(cWeaponTypeInfo::TYPE_FLAMETHROWER);
    Frame();
    ASSERT_NE(player->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(held(player), cWeaponTypeInfo::TYPE_FLAMETHROWER);
    // The fourth column of the holder's bone matrix is its translation. The comparison is exact,
    // so the answer has to be that translation and not something near it.
    const PVector3 bone = players.GetWeaponBonePosition(player);
    const PVector4 expected = weapon.GetHolderBoneMatrix().col[3];
    EXPECT_EQ(bone.x, expected.x);
    EXPECT_EQ(bone.y, expected.y);
    EXPECT_EQ(bone.z, expected.z);
}
