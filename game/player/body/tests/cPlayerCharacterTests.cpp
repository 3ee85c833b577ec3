// The player's body over a character made the way the game makes them: a character pool of the player's
// asset row, assembled by the character models role from a clip list, and a weapon list built in the test.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cModelPool.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/character/cCharacterModels.h"
#include "game/player/character/tests/cCharacterFixture.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/game/cTestLevel.h"

using namespace VRDX;

namespace {

constexpr int32_t PLAYER_ASSET = 12;
// A clip of 0.5 s lasts about five of these frames, so the states tied to clips end well within
// the 100 frames the loops allow.
constexpr float CHARACTER_FRAME = 0.1f;
// Clip ids run from 0 to 111, which covers the ids the tests ask about.
constexpr int32_t CHARACTER_CLIP_COUNT = 112;

// 112 clips of 0.5 s each, laid over the fixture's 10 s animation (30 frames a second).
std::string BodyClipList() {
    std::string list;
    for (int32_t i = 0; i < CHARACTER_CLIP_COUNT; ++i) {
        // The start wraps after 20 clips to stay inside the animation: clip 19 covers frames 285
        // to 300, the end of the 10 s, and clip 20 starts at 0 again.
        const int32_t start = (i % 20) * 15;
        char line[64];
        std::snprintf(line, sizeof(line), "%d %d clip%d 1.0\n", start, start + 15, i);
        list += line;
    }
    return list;
}

// The first weapon type of an inventory class.
int32_t TypeOfClass(int32_t inventoryClass) {
    for (int32_t type = 0; type < cWeaponTypeInfo::TYPE_COUNT; ++type) {
        if (cWeaponTypeInfo::ROWS[type].inventoryClass == inventoryClass) {
            return type;
        }
    }
    // No row has the class. The button test checks for this value before it builds its weapon
    // list.
    return cWeaponTypeInfo::TYPE_NONE;
}

} // namespace

// One player character in its pool; a body and its weapon list; frames of CHARACTER_FRAME seconds.
class cBodyTest : public cCharacterFixture {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up returns only from that function; the wrapper makes it
        // end this one too.
        ASSERT_NO_FATAL_FAILURE(cCharacterFixture::SetUp());
        assetRow = MakeAsset("BODY", SIBLINGS);
        table = std::make_unique<cAssetTable>();
        cAssetEntry* row = table->GetRow(PLAYER_ASSET);
        *row = assetRow;
        std::snprintf(row->path, sizeof(row->path), "BODY.VRDX.GZ");
        // The clip list is served from memory under the same base name as the asset path set
        // above.
        files.files["BODY.txt"] = BodyClipList();
        ioThread.Init();
        // Sized so that HEAP_CHARACTERS is the last valid index. Only the characters heap gets
        // room, 1 << 20 or 1048576; the two before it just fill their places.
        const cHeapConfig rows[HEAP_CHARACTERS + 1] = {
            {HEAP_KIND_LINEAR, "Static Heap", 0},
            {HEAP_KIND_LINEAR, "Graphics", 0},
            {HEAP_KIND_LINEAR, "Characters", 1 << 20},
        };
        ASSERT_TRUE(heaps.Setup(rows, HEAP_CHARACTERS + 1));
        // The pool gets pointers to the fixture's own members, so these have to live as long as
        // the pool uses them.
        cModelPool::cContext context;
        context.assets = table.get();
        context.renderList = &renderList;
        context.ioThread = &ioThread;
        context.files = &files;
        context.heaps = &heaps;
        context.characterModels = &characterModels;
        pool.Bind(context);
        pool.Reset();
        // The same request is made twice: the first call queues the load and returns false, the
        // job is then run by hand on this thread, and the second call finds the load finished and
        // returns true.
        ASSERT_FALSE(pool.CreateCharactersAsync(1, PLAYER_ASSET, 1, 1));
        ASSERT_TRUE(ioThread.RunNextJob());
        ASSERT_TRUE(pool.CreateCharactersAsync(1, PLAYER_ASSET, 1, 1));
        // One character only, so that a test can see it taken and given back, and can run the pool
        // empty with a second body.
        ASSERT_EQ(pool.GetFreeCount(), 1);
        inventory.Reset();
    }
    // The body is released before the base fixture is torn down, so its character goes back while
    // the pool and the scene still exist.
    void TearDown() override {
        (void)body.Release();
        cCharacterFixture::TearDown();
    }

    // The weapon list: one weapon per type given (unlimited charge), the one at index held.
    void Hold(const std::vector<int32_t>& types, int32_t held) {
        // Brought to full size before any address is taken. The list holds pointers into this
        // vector, and growing it afterwards could move the weapons and leave those pointers
        // dangling.
        weapons.assign(types.size(), cWeapon());
        inventory.Reset();
        for (size_t i = 0; i < types.size(); ++i) {
            weapons[i].SetType(types[i]);
            weapons[i].SetCharge(-1.0f);
            ASSERT_TRUE(inventory.Add(&weapons[i]));
        }
        // Only names the weapon to come; it is in hand once the body has run its switch, which is
        // why tests run to the normal state before they look at the held weapon.
        inventory.SetPending(held);
        inventory.SetEnabled(true);
    }
    // The assertion inside leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    void Spawn() { ASSERT_TRUE(body.Init(nullptr, &inventory, cPoolHandle<cEntity>(), &pool)); }
    // One frame: the clock on, the model's animations, the action state.
    void Frame() {
        // The order matters: the clock moves first so that the animations advance to the new time,
        // and the action state then sees which clips have ended.
        clock += CHARACTER_FRAME;
        PTimeController::setGlobalTime(clock);
        // Bodies made without a pool have no model, and their states must still advance.
        if (body.GetModel() != nullptr) {
            body.GetModel()->UpdateAnimation();
        }
        body.UpdateAction(CHARACTER_FRAME);
    }
    // Frames until the body is in state 0 again (at most 100); the states passed through, in order.
    std::vector<int32_t> RunToNormal() {
        // The current state is the first entry and later ones are added only on a change, so a
        // body already normal gives {0} and a kick gives {5, 0}.
        std::vector<int32_t> states = {body.GetActionState()};
        // The limit makes a stuck state fail the comparison in the test instead of hanging the
        // run.
        for (int i = 0; i < 100 && body.GetActionState() != cPlayerCharacter::STATE_NORMAL; ++i) {
            Frame();
            if (body.GetActionState() != states.back()) {
                states.push_back(body.GetActionState());
            }
        }
        return states;
    }
    // Also false without a model, so a test that expects false should make sure there is one.
    bool Playing(int32_t id) const { return body.GetModel() != nullptr && body.GetModel()->IsAnimPlaying(id); }

    cAssetEntry assetRow;
    std::unique_ptr<cAssetTable> table;
    cMemoryFileDevice files;
    cTkIOThread ioThread;
    cHeapManager heaps;
    cCharacterModels characterModels;
    // Declared after the members its context points to. Members are destroyed in reverse order, so
    // the pool goes before them.
    cModelPool pool;
    std::vector<cWeapon> weapons;
    cWeaponInventory inventory;
    // Declared after the pool and the weapon list it uses, so it is destroyed before both.
    cPlayerCharacter body;
    float clock = 0.0f;
};

// ---------------------------------------------------------------------------------------------------------
// Spawning

TEST_F(cBodyTest, SpawnPlaysItsClipThenPutsAwayAndTakesOutAndEndsNormal) {
    ASSERT_NO_FATAL_FAILURE(Spawn());
    ASSERT_NE(body.GetModel(), nullptr);
    // The pool's only character is now with the body.
    EXPECT_EQ(pool.GetFreeCount(), 0);
    ASSERT_EQ(body.GetModel()->GetNetworkCount(), 2);
    EXPECT_EQ(body.GetActionState(), cPlayerCharacter::STATE_SPAWNING);
    EXPECT_TRUE(Playing(cPlayerCharacter::ANIM_SPAWN));
    EXPECT_TRUE(Playing(6));                            // the idle loop without a weapon
    EXPECT_TRUE(body.IsMovementAllowed());
    // With no weapon in hand the body falls back to the use state of the single shot class.
    EXPECT_EQ(body.GetUseState(), body.GetUseStateOfClass(cWeaponTypeInfo::USE_SINGLE_SHOT));

    // Put-away (1) and take-out (2) without a weapon; each starts as the one before ends.
    std::vector<int32_t> states = {body.GetActionState()};
    bool putAwayWhileSpawning = false;
    bool putAwaySeen = false;
    bool takeOutSeen = false;
    // The loop ends at the normal state only after at least one change has been recorded, and in
    // any case after 100 frames.
    for (int i = 0; i < 100 && !(states.size() > 1 && body.GetActionState() == cPlayerCharacter::STATE_NORMAL); ++i) {
        Frame();
        const int32_t state = body.GetActionState();
        if (state != states.back()) {
            states.push_back(state);
        }
        // The flags gather over all frames. The first must stay false: the put-away clip may not
        // overlap the spawn. The other two need the state, the playing clip and the reported clip
        // id to agree within one frame.
        putAwayWhileSpawning |= state == cPlayerCharacter::STATE_SPAWNING && Playing(1);
        putAwaySeen |= state == cPlayerCharacter::STATE_PUT_AWAY && Playing(1) && body.GetPutAwayAnim() == 1;
        takeOutSeen |= state == cPlayerCharacter::STATE_TAKE_OUT && Playing(2) && body.GetTakeOutAnim() == 2;
    }
    // Spawning (11), put-away (3), take-out (4), normal (0): the body goes through a full switch
    // even with an empty weapon list.
    EXPECT_EQ(states, (std::vector<int32_t>{11, 3, 4, 0}));
    EXPECT_FALSE(putAwayWhileSpawning);
    EXPECT_TRUE(putAwaySeen);
    EXPECT_TRUE(takeOutSeen);
    // Another second of frames shows that the normal state lasts and is not just passed through.
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_EQ(body.GetActionState(), cPlayerCharacter::STATE_NORMAL);

    (void)body.Release();
    EXPECT_EQ(body.GetModel(), nullptr);
    // The character is back in the pool. TearDown releases the body once more, so Release has to
    // accept a body that holds nothing.
    EXPECT_EQ(pool.GetFreeCount(), 1);
}

// The start weapon is not in hand while the body spawns. The put-away is therefore the one for
// empty hands, and the weapon, its idle loop and its use state arrive together with the take-out.
TEST_F(cBodyTest, TheFirstTakeOutShowsTheStartWeaponAndItsUseState) {
    // Looked up by use state, so the test does not depend on the order of the weapon table.
    const int32_t melee = [] {
        for (int32_t type = 0; type < cWeaponTypeInfo::TYPE_COUNT; ++type) {
            if (cWeaponTypeInfo::ROWS[type].useState == cWeaponTypeInfo::USE_MELEE) {
                return type;
            }
        }
        return cWeaponTypeInfo::TYPE_NONE;
    }();
    ASSERT_NE(melee, cWeaponTypeInfo::TYPE_NONE);
    ASSERT_NO_FATAL_FAILURE(Hold({melee}, 0));
    inventory.SetEnabled(false);                        // the list is shown by the first switch
    ASSERT_NO_FATAL_FAILURE(Spawn());
    // Still the idle loop for empty hands, although the list already names a weapon.
    EXPECT_EQ(body.GetLowerBodyLoop(), 6);
    EXPECT_EQ(RunToNormal(), (std::vector<int32_t>{11, 3, 4, 0}));
    const cWeaponTypeInfo& row = cWeaponTypeInfo::ROWS[melee];
    EXPECT_EQ(body.GetPutAwayAnim(), 1);                // nothing in hand yet
    EXPECT_EQ(body.GetTakeOutAnim(), row.holdAnims[cWeaponTypeInfo::HOLD_TAKE_OUT]);
    EXPECT_EQ(body.GetHeldWeapon(), &weapons[0]);
    EXPECT_EQ(body.GetLowerBodyLoop(), row.holdAnims[cWeaponTypeInfo::HOLD_IDLE]);
    EXPECT_EQ(body.GetUseState(), body.GetUseStateOfClass(cWeaponTypeInfo::USE_MELEE));
}

// The model is optional: Init succeeds without a pool, and the states must pass in the same order
// with no clip to wait for.
TEST_F(cBodyTest, WithoutAModelTheStatesRunOnAndNothingIsPlayed) {
    ASSERT_TRUE(body.Init(nullptr, &inventory, cPoolHandle<cEntity>(), nullptr));
    EXPECT_EQ(body.GetModel(), nullptr);
    EXPECT_EQ(RunToNormal(), (std::vector<int32_t>{11, 3, 4, 0}));
    EXPECT_TRUE(body.PlayKickSound());
    // The flinch cuts off the kick just started, so the list below begins with 6 and never shows
    // 5.
    body.Flinch();
    EXPECT_EQ(RunToNormal(), (std::vector<int32_t>{6, 0}));
    // The kick had stopped the legs and never reached its own end, so the flinch has to end with
    // movement allowed again.
    EXPECT_TRUE(body.IsMovementAllowed());
    EXPECT_TRUE(body.Release());

    // An empty pool the same.
    ASSERT_NO_FATAL_FAILURE(Spawn());
    // The first body holds the only character, so this one gets none, yet its Init must still
    // report success.
    cPlayerCharacter second;
    ASSERT_TRUE(second.Init(nullptr, &inventory, cPoolHandle<cEntity>(), &pool));
    EXPECT_EQ(second.GetModel(), nullptr);
    EXPECT_TRUE(second.Release());
}

// ---------------------------------------------------------------------------------------------------------
// Kick and flinch

TEST_F(cBodyTest, AKickInStateNormalPlaysItsClipStopsTheLegsAndReturns) {
    ASSERT_NO_FATAL_FAILURE(Spawn());
    ASSERT_EQ(RunToNormal().back(), cPlayerCharacter::STATE_NORMAL);
    // Starts the whole kick, not just a sound: the body changes to the kicking state, the clip
    // plays and the legs stop. The result tells whether the kick was accepted.
    ASSERT_TRUE(body.PlayKickSound());
    EXPECT_EQ(body.GetActionState(), cPlayerCharacter::STATE_KICKING);
    EXPECT_FALSE(body.IsMovementAllowed());
    EXPECT_TRUE(Playing(8));
    EXPECT_EQ(body.GetLocomotionKind(), cPlayerCharacter::KIND_IDLE);
    EXPECT_FALSE(body.PlayKickSound());                 // already kicking
    EXPECT_EQ(RunToNormal(), (std::vector<int32_t>{5, 0}));
    EXPECT_TRUE(body.IsMovementAllowed());
    EXPECT_FALSE(Playing(8));

    // Only in state 0.
    for (int32_t state : {1, 3, 4, 6, 7, 8, 9, 10, 11}) {
        SCOPED_TRACE(state);
        // Puts the body in the state directly, without what normally leads there, so movement
        // stays allowed. State 5 is absent from the list because the second kick above covers it.
        body.SetActionState(state);
        EXPECT_FALSE(body.PlayKickSound());
        EXPECT_EQ(body.GetActionState(), state);
        // A refused kick must not lock the legs, since no kick would end and free them again.
        EXPECT_TRUE(body.IsMovementAllowed());
    }
}

// The limit lies between 5 and 6: a put-away, a take-out or a kick gives way to the flinch, while
// a flinch in progress and the states numbered above it carry on unchanged.
TEST_F(cBodyTest, AFlinchInterruptsStatesUpToTheKickButNotLaterOnes) {
    const struct Case {
        int32_t state;
        bool flinches;
    } cases[] = {
        {0, true}, {1, true}, {3, true}, {4, true}, {5, true},
        {6, false}, {7, false}, {8, false}, {9, false}, {10, false}, {11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Each round spawns the same body again while it still holds the pool's only character.
        // Init has to give that one back first, or later rounds would have no model and the check
        // for clip 7 would fail.
        ASSERT_NO_FATAL_FAILURE(Spawn());
        ASSERT_EQ(RunToNormal().back(), cPlayerCharacter::STATE_NORMAL);
        // The clip the state would be playing.
        int32_t clip = -1;
        // Put-away and kick are entered by their real calls so that a clip is playing that the
        // flinch can stop. The other states are only set, and clip stays -1 to skip that check.
        if (c.state == cPlayerCharacter::STATE_PUT_AWAY) {
            body.CheckWeaponSwitch(true);
            clip = body.GetPutAwayAnim();
        } else if (c.state == cPlayerCharacter::STATE_KICKING) {
            ASSERT_TRUE(body.PlayKickSound());
            clip = 8;
        } else {
            body.SetActionState(c.state);
        }
        ASSERT_EQ(body.GetActionState(), c.state);
        // False during a kick and true in the other cases; the flinch must keep either value.
        const bool movement = body.IsMovementAllowed();
        body.Flinch();
        EXPECT_EQ(body.GetActionState(), c.flinches ? cPlayerCharacter::STATE_FLINCHING : c.state);
        EXPECT_EQ(Playing(7), c.flinches);
        EXPECT_EQ(body.IsMovementAllowed(), movement);  // the flinch leaves the legs alone
        if (clip >= 0) {
            // One frame passes first, so that the stopped clip is gone by the time it is looked
            // up.
            Frame();
            EXPECT_FALSE(Playing(clip)) << clip;        // stopped at once
        }
        if (c.flinches) {
            EXPECT_EQ(RunToNormal().back(), cPlayerCharacter::STATE_NORMAL);
            // This matters most for the kick: its lock on the legs outlasts the start of the
            // flinch but must be gone at the end.
            EXPECT_TRUE(body.IsMovementAllowed());
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Buttons and weapon classes

TEST_F(cBodyTest, AHigherClassButtonDownMasksTheLowerClass) {
    constexpr int32_t P = cWeaponUseState::BUTTON_PRESSED;
    constexpr int32_t R = cWeaponUseState::BUTTON_RELEASED;
    constexpr int32_t H = cWeaponUseState::BUTTON_HELD;
    constexpr int32_t I = cWeaponUseState::BUTTON_IDLE;
    // One weapon for each inventory class, so an index in this list is also the class number and
    // the button number.
    const std::vector<int32_t> types = {TypeOfClass(0), TypeOfClass(1), TypeOfClass(2)};
    for (int32_t type : types) {
        ASSERT_NE(type, cWeaponTypeInfo::TYPE_NONE);
    }
    const struct Case {
        int32_t held;           // index of the held weapon (its class); -1 none
        int32_t buttons[3];
        int32_t expected;
    } cases[] = {
        {0, {H, I, H}, I},      // the primary with the throwable held reads idle
        {0, {P, P, I}, I},
        {0, {P, R, R}, P},      // released and idle do not mask
        {0, {H, I, I}, H},
        {1, {I, H, I}, H},
        {1, {I, H, P}, I},
        {1, {P, R, I}, R},      // a lower class never masks
        {2, {H, H, R}, R},
        {-1, {P, H, H}, I},     // without a weapon the primary button, masked like the primary
        {-1, {R, I, I}, R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << ": " << c.buttons[0] << c.buttons[1] << c.buttons[2]);
        // The case without a weapon uses an empty list, where the pending index 0 points at
        // nothing.
        ASSERT_NO_FATAL_FAILURE(Hold(c.held >= 0 ? types : std::vector<int32_t>{}, c.held >= 0 ? c.held : 0));
        ASSERT_NO_FATAL_FAILURE(Spawn());
        for (int32_t k = 0; k < 3; ++k) {
            body.SetButton(k, c.buttons[k]);
        }
        // Read without running a frame: the masking is worked out from the buttons as they were
        // last set.
        EXPECT_EQ(body.GetUseButton(), c.expected);
    }
}

// The secondary weapon is out only as long as its button is down. This switch skips the put-away
// and take-out states that a requested switch goes through.
TEST_F(cBodyTest, HoldingTheSecondaryButtonSwitchesAtOnceAndLettingGoReturnsNextFrame) {
    const int32_t primary = TypeOfClass(0);
    const int32_t secondary = TypeOfClass(1);
    ASSERT_NO_FATAL_FAILURE(Hold({primary, secondary}, 0));
    ASSERT_NO_FATAL_FAILURE(Spawn());
    ASSERT_EQ(RunToNormal().back(), cPlayerCharacter::STATE_NORMAL);
    ASSERT_EQ(body.GetHeldWeapon(), &weapons[0]);
    // The clip ids come from the weapon rows, so the test follows the table if its animations
    // change.
    const int32_t primaryIdle = cWeaponTypeInfo::ROWS[primary].holdAnims[cWeaponTypeInfo::HOLD_IDLE];
    const int32_t secondaryIdle = cWeaponTypeInfo::ROWS[secondary].holdAnims[cWeaponTypeInfo::HOLD_IDLE];
    const int32_t putAway = cWeaponTypeInfo::ROWS[primary].holdAnims[cWeaponTypeInfo::HOLD_PUT_AWAY];

    body.SetButton(1, cWeaponUseState::BUTTON_PRESSED);
    // A single frame has to do both the switch and the first use of the new weapon.
    Frame();
    EXPECT_EQ(body.GetHeldWeapon(), &weapons[1]);
    // The secondary weapon is out at once, and its press uses it in the same frame.
    EXPECT_EQ(body.GetActionState(), cPlayerCharacter::STATE_WEAPON_BUSY);
    EXPECT_FALSE(Playing(putAway));
    // No request may be left over, or the next frame would start another switch.
    EXPECT_FALSE(inventory.IsSwitchRequested());
    EXPECT_EQ(body.GetLowerBodyLoop(), secondaryIdle);
    EXPECT_EQ(body.GetUseState(), body.GetUseStateOfClass(cWeaponTypeInfo::ROWS[secondary].useState));

    body.SetButton(1, cWeaponUseState::BUTTON_HELD);
    Frame();
    EXPECT_EQ(body.GetHeldWeapon(), &weapons[1]);

    // Let go, the weapon in use stops first (the body busy until it has); the frame after that returns to the
    // primary weapon, without a put-away.
    body.SetButton(1, cWeaponUseState::BUTTON_RELEASED);
    EXPECT_EQ(RunToNormal().back(), cPlayerCharacter::STATE_NORMAL);
    // Reaching the normal state and changing back are separate frames: here the secondary weapon
    // is still in hand.
    EXPECT_EQ(body.GetHeldWeapon(), &weapons[1]);
    Frame();
    EXPECT_EQ(body.GetHeldWeapon(), &weapons[0]);
    EXPECT_FALSE(Playing(putAway));
    EXPECT_EQ(body.GetActionState(), cPlayerCharacter::STATE_NORMAL);
    EXPECT_EQ(body.GetLowerBodyLoop(), primaryIdle);
    EXPECT_TRUE(Playing(primaryIdle));
}

TEST_F(cBodyTest, ARequestedSwitchPutsTheWeaponAwayAndTakesTheNextOut) {
    const int32_t primary = TypeOfClass(0);
    // A second weapon of the primary class. With both in one class no button decides between them,
    // so only the request can cause the switch.
    const int32_t other = [&] {
        for (int32_t type = 0; type < cWeaponTypeInfo::TYPE_COUNT; ++type) {
            if (type != primary && cWeaponTypeInfo::ROWS[type].inventoryClass == 0) {
                return type;
            }
        }
        return cWeaponTypeInfo::TYPE_NONE;
    }();
    ASSERT_NE(other, cWeaponTypeInfo::TYPE_NONE);
    ASSERT_NO_FATAL_FAILURE(Hold({primary, other}, 0));
    ASSERT_NO_FATAL_FAILURE(Spawn());
    ASSERT_EQ(RunToNormal().back(), cPlayerCharacter::STATE_NORMAL);

    // The index says which weapon comes next and the request starts the switch; the test gives
    // both before the frame that acts on them.
    inventory.SetPending(1);
    body.RequestWeaponSwitch();
    Frame();
    EXPECT_EQ(body.GetActionState(), cPlayerCharacter::STATE_PUT_AWAY);
    // The request is used up when the put-away starts, so it cannot start a second one.
    EXPECT_FALSE(body.IsWeaponSwitchRequested());
    EXPECT_EQ(body.GetPutAwayAnim(), cWeaponTypeInfo::ROWS[primary].holdAnims[cWeaponTypeInfo::HOLD_PUT_AWAY]);
    // The old weapon stays in hand through the put-away; the new one replaces it only after that.
    EXPECT_EQ(body.GetHeldWeapon(), &weapons[0]);
    EXPECT_EQ(RunToNormal(), (std::vector<int32_t>{3, 4, 0}));
    EXPECT_EQ(body.GetHeldWeapon(), &weapons[1]);
    EXPECT_EQ(body.GetTakeOutAnim(), cWeaponTypeInfo::ROWS[other].holdAnims[cWeaponTypeInfo::HOLD_TAKE_OUT]);
}

// ---------------------------------------------------------------------------------------------------------
// Two players

TEST(cPlayerCharacterPartner, TheProposedPositionKeepsWithinReachOfThePartner) {
    // The cases fix the limits separately for each axis. Across, 24 or more from the partner is
    // refused in both directions. In z, a partner 15 or more ahead is refused in both directions,
    // but one 9 or more behind only blocks moves towards +z. In the last case x is 29 away and z
    // is 21 past the partner and rising, so both fall back to 0 while y keeps its 3.
    const struct Case {
        const char* name;
        PVector3 current, partner, proposed, expected;
    } cases[] = {
        {"24 across is refused, y kept", {0, 0, 0}, {20, 0, 0}, {-4, 1, 0}, {0, 1, 0}},
        {"under 24 across is allowed", {0, 0, 0}, {20, 0, 0}, {-3.9f, 0, 0}, {-3.9f, 0, 0}},
        {"24 across refused towards the partner too", {-30, 0, 0}, {0, 0, 0}, {-25, 0, 0}, {-30, 0, 0}},
        {"under 24 allowed away from the partner", {0, 0, 0}, {0, 0, 0}, {23, 0, 0}, {23, 0, 0}},
        {"partner ahead 15 is refused", {0, 0, 6}, {0, 0, 20}, {0, 0, 5}, {0, 0, 6}},
        {"partner ahead 15 refused towards it", {0, 0, 4}, {0, 0, 20}, {0, 0, 5}, {0, 0, 4}},
        {"partner ahead under 15 is allowed", {0, 0, 6}, {0, 0, 20}, {0, 0, 5.1f}, {0, 0, 5.1f}},
        {"partner behind 9, towards +z refused", {0, 0, 8.5f}, {0, 0, 0}, {0, 0, 9}, {0, 0, 8.5f}},
        {"partner behind 9, towards -z allowed", {0, 0, 10}, {0, 0, 0}, {0, 0, 9.5f}, {0, 0, 9.5f}},
        {"partner behind under 9 allowed", {0, 0, 8}, {0, 0, 0}, {0, 0, 8.9f}, {0, 0, 8.9f}},
        {"partner level is never refused in z", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
        {"both axes at once", {0, 2, 0}, {30, 0, -20}, {1, 3, 1}, {0, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passed by reference and corrected in place: a refused axis goes back to the current
        // value, an allowed one keeps the proposed value.
        PVector3 position = c.proposed;
        cPlayerCharacter::KeepNearPartner(c.current, c.partner, position);
        // Exact comparison works because each coordinate is a copy of the current or the proposed
        // one, never a computed value.
        EXPECT_EQ(position.x, c.expected.x);
        EXPECT_EQ(position.y, c.expected.y);
        EXPECT_EQ(position.z, c.expected.z);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The weapon list's choice of a class

TEST(cWeaponInventoryChoice, TheLastUsableWeaponOfAClassThatIsNotTheDefaultWins) {
    const int32_t shotgun = cWeaponTypeInfo::TYPE_SHOTGUN;      // the primary default
    const int32_t plank = cWeaponTypeInfo::TYPE_PLANK;          // the secondary default
    const int32_t gatling = cWeaponTypeInfo::TYPE_GATLINGUN;
    const int32_t chainsaw = cWeaponTypeInfo::TYPE_CHAINSAW;
    // The cases count both weapons as primary, so a change of class in the table should stop the
    // test here and not show up as wrong choices below.
    ASSERT_EQ(cWeaponTypeInfo::ROWS[gatling].inventoryClass, 0);
    ASSERT_EQ(cWeaponTypeInfo::ROWS[chainsaw].inventoryClass, 0);
    // A weapon is usable with charge left or with the unlimited -1. Among {gatling 5, chainsaw 1,
    // shotgun -1} the first two are usable and not the default, so the later one, index 1, wins
    // even though the default comes after it. The default is taken only when no other weapon of
    // the class is usable.
    const struct Case {
        const char* name;
        std::vector<std::pair<int32_t, float>> held;   // type, charge
        int32_t inventoryClass;
        int32_t pending;        // -1: unchanged and no switch asked for
    } cases[] = {
        {"a charged weapon beats the default", {{shotgun, -1.0f}, {gatling, 80.0f}}, 0, 1},
        {"an empty one does not", {{shotgun, -1.0f}, {gatling, 0.0f}}, 0, 0},
        {"the default before it does not win", {{gatling, 5.0f}, {shotgun, -1.0f}}, 0, 0},
        {"the last of two wins", {{gatling, 5.0f}, {chainsaw, 1.0f}, {shotgun, -1.0f}}, 0, 1},
        {"another class is not looked at", {{shotgun, -1.0f}, {plank, -1.0f}}, 1, 1},
        {"nothing of the class", {{shotgun, -1.0f}}, 2, -1},
        {"nothing usable", {{gatling, 0.0f}}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized once before the list takes addresses, and declared before the list so that it
        // outlives it.
        std::vector<cWeapon> weapons(c.held.size());
        cWeaponInventory inventory;
        inventory.Reset();
        for (size_t i = 0; i < c.held.size(); ++i) {
            weapons[i].SetType(c.held[i].first);
            weapons[i].SetCharge(c.held[i].second);
            ASSERT_TRUE(inventory.Add(&weapons[i]));
        }
        // No case has eight weapons, so a 7 afterwards proves that the choice left the pending
        // index alone.
        inventory.SetPending(7);
        // The same call the throw makes with the primary class when its last stick is gone.
        inventory.SelectWeaponOfClass(c.inventoryClass);
        EXPECT_EQ(inventory.GetPending(), c.pending >= 0 ? c.pending : 7);
        // A switch is asked for exactly when a weapon was found; otherwise the body would put its
        // weapon away with nothing chosen to follow.
        EXPECT_EQ(inventory.IsSwitchRequested(), c.pending >= 0);
    }
}
