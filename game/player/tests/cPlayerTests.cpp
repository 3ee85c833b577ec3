/*
 * Checks the players and their manager from level start to unload: spawning, the nearest-player
 * search, asset loading, pad and mouse control, the crowd slowdown, pause, the ring, the debug
 * weapon keys and release. The fixture loads a small level, binds the entities and then the
 * players to recording roles, a fake game and a fake input. A test makes players in their slots,
 * sets the fakes' fields, and either runs a manager update, which gives every player the same
 * input, or calls a player or its body directly. Results come from getters, from the text the fake
 * game gathers and from the shared call log. Both records keep growing, so a test clears them just
 * before the step it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "game/core/entity/cCellList.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/level/cLevel.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/player/cPlayerManager.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/tests/cExactVectors.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PTransform3;
using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

constexpr float PLAYER_TEST_PI = std::numbers::pi_v<float>;

// The game around the players, as plain fields; the messages and sounds it was given, in order.
struct cFakeGame final : cPlayerGameLink {
    bool IsPaused() override { return paused; }
    uint8_t GetViewFlags() override { return viewFlags; }
    bool IsWeaponDebugOn() override { return weaponDebug; }
    int32_t GetControlType() override { return controlType; }
    int32_t GetMouseSensitivity() override { return sensitivity; }
    void SetMouseSensitivity(int32_t value) override { sensitivity = value; }
    int32_t GetPlayersMode() override { return playersMode; }
    // Messages and sounds go into one string, each closed by a semicolon, so their order among
    // each other shows too. A pause request reads "message 19;".
    void SendScreenMessage(cScreenMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id(); told += "message " + std::to_string(message) + ";"; }
    void PlaySfx(const char* name) override { told += std::string("sfx ") + name + ";"; }

    bool paused = false;
    uint8_t viewFlags = 0;
    bool weaponDebug = false;
    int32_t controlType = cPlayer::CONTROL_PAD;
    int32_t sensitivity = 150;
    int32_t playersMode = 0;
    std::string told;
};

// A player's controls this frame: action values, keys held, the cursor and the client area; the warps asked for.
struct cFakeInput final : cPlayerInput {
    // An action that is not set reads 0. For a stick axis that is full left or full up, not rest,
    // which is why a test starts from the centred input.
    float GetAction(int32_t action) override {
        const auto found = actions.find(action);
        return found != actions.end() ? found->second : 0.0f;
    }
    // The count comes first because indexing the map would add an entry for a key nobody set.
    bool IsKeyDown(int32_t key) override { return keys.count(key) != 0 && keys[key]; }
    PVector3 GetCursor() override { return cursor; }
    // The size is written even when there is no window, so the caller has to go by the returned
    // value.
    bool GetClientSize(int32_t* w, int32_t* h) override {
        *w = width;
        *h = height;
        return window;
    }
    void WarpCursor(int32_t x, int32_t y) override { warps += std::to_string(x) + "," + std::to_string(y) + ";"; }

    // The left stick centred, nothing else held.
    void Centre() {
        // Drops everything a former case held, then puts both axes at 0.5, their rest value; an
        // axis left out would read as fully deflected.
        actions.clear();
        actions[cTkInputDevice::ACTION_LEFT_X] = 0.5f;
        actions[cTkInputDevice::ACTION_LEFT_Y] = 0.5f;
    }

    std::map<int32_t, float> actions;
    std::map<int32_t, bool> keys;
    PVector3 cursor = PVector3(0.0f);
    bool window = true;
    int32_t width = 640;
    int32_t height = 480;
    std::string warps;
};

// Angles compared modulo a whole turn.
float PlayerWrapped(float angle) {
    // fmod keeps the sign of its argument, so a negative rest gets one turn added: -pi/2 becomes 3
    // pi/2. Expected headings are therefore written from 0 up to a whole turn.
    float a = std::fmod(angle, 2.0f * PLAYER_TEST_PI);
    return a < 0.0f ? a + 2.0f * PLAYER_TEST_PI : a;
}

// Players on a 10 x 10 grid with the recording roles, the fake game and the fake input.
class cPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The grid is written in memory and put into the test's file table under the name that the
        // load then asks for.
        GridWriter grid(10, 10);
        test.files.files["grid"] = grid.bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
        // The entity binding is a member because its address is handed over and has to last until
        // the teardown binds null. The game-over flag is passed by address too, so a test only
        // changes the field.
        entities.level = &test.level;
        entities.zombies = &roles.zombies;
        entities.decals = &roles.decals;
        entities.fires = &roles.fires;
        entities.gameOverShown = &gameOverShown;
        // The entities are bound before the players are reset, since players are entities and
        // stand in the level's cells.
        cEntity::Bind(&entities);
        cPlayerBinding binding;
        binding.roles = roles.Roles();
        binding.game = &game;
        players.Bind(binding);
        players.Reset();
        tweak::iNumOfPlayers.SetInt(2, false);
        input.Centre();
    }
    void TearDown() override {
        // The players go while the entity binding still holds the level and the roles. The
        // tweakables are global and would carry a changed value, such as the two players asked for
        // in the setup, into the next test.
        players.GetPool().Clear();
        for (int i = 0; i < PLAYER_TWEAKABLE_COUNT; ++i) {
            PLAYER_TWEAKABLES[i]->Reset();
        }
        tweak::iNumOfPlayers.Reset();
        cEntity::Bind(nullptr);
    }

    // Player slot i made at a position, with its index.
    cPlayer& Make(int32_t i, const PVector3& position) {
        // The reference points into the manager's pool, so it goes on naming the slot after the
        // player is released. The check is an EXPECT because a gtest ASSERT can only stand in a
        // function that returns void.
        cPoolHandle<cPlayer> handle = players.CreatePlayer(position, i);
        EXPECT_TRUE(handle.IsValid());
        handle.Get()->SetPlayerIndex(i);
        return *handle.Get();
    }
    // An update of every player, all reading the fake input (null: no active record).
    void Update(float dt, bool withInput = true) {
        // The override is set again before each update, so one call without input does not affect
        // the next. All players read the same fake, and differences between them come from their
        // own state.
        players.SetInputOverride(&input, withInput);
        players.UpdatePlayers(dt, nullptr);
    }

    // The log stands before the roles because members are built in the order of declaration and
    // the roles are built from it.
    cCallLog log;
    cRecordingRoles roles{log};
    cTestLevel test;
    uint8_t gameOverShown = 0;
    cEntityBinding entities;
    cFakeGame game;
    cFakeInput input;
    cPlayerManager players;
};

// ---------------------------------------------------------------------------------------------------------
// Level start and the nearest player

TEST_F(cPlayerTest, LevelStartPutsBothPlayersOnTheFirstPlayerStartWithTheirStartValues) {
    // Kind 1 first (a zombie spawn point), then two player starts: the first of kind 0 counts.
    cLevelObject objects[3] = {};
    // The fourth and fifth values are the cell and the sixth is the kind. A cell is 2 units wide,
    // so cell (3, 4) has its centre at (2 * 3 + 1, 2 * 4 + 1) = (7, 9), the expected start.
    objects[0] = {0, {}, 0.0f, 1, 1, 1, 0, 0};
    objects[1] = {0, {}, 0.0f, 3, 4, 0, 0, 0};
    objects[2] = {0, {}, 0.0f, 6, 6, 0, 0, 0};
    struct Case {
        const char* name;
        int32_t objectCount;
        PVector3 expected;
    } cases[] = {
        {"first kind-0 cell's centre", 3, PVector3(7.0f, 0.0f, 9.0f)},
        {"no player start", 1, PVector3(8.0f, 0.0f, 8.0f)},
        {"no objects at all", 0, PVector3(8.0f, 0.0f, 8.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would get the first case's players back, since creating an
        // index that exists answers the existing player at its old position.
        players.GetPool().Clear();
        // The same array is cut by its count: with 1 only the kind-1 object is seen and with 0
        // nothing, and both fall back to (8, 0, 8).
        test.level.SetObjects(objects, c.objectCount);
        players.SpawnAtLevelStart();
        ASSERT_NE(players.GetPlayer(0), nullptr);
        ASSERT_NE(players.GetPlayer(1), nullptr);
        cPlayer& first = *players.GetPlayer(0);
        cPlayer& second = *players.GetPlayer(1);
        for (cPlayer* player : {&first, &second}) {
            EXPECT_EQ(player->GetPosition(), c.expected);
            EXPECT_EQ(player->GetSpawnPosition(), c.expected);
            EXPECT_TRUE(player->IsKind(cEntity::KIND_PLAYER));
        }
        EXPECT_EQ(first.GetPlayerIndex(), 0);
        EXPECT_EQ(second.GetPlayerIndex(), 1);
        EXPECT_EQ(first.GetLives(), 3);
        EXPECT_EQ(first.GetHealth(), 10.0f);
        EXPECT_EQ(first.GetMultiplier(), 1);
        // The second player starts with 1 life and 5 health against the first one's 3 and 10. The
        // level reset further down makes no such difference and gives both of them 3 and 10.
        EXPECT_EQ(second.GetLives(), 1);
        EXPECT_EQ(second.GetHealth(), 5.0f);
        EXPECT_EQ(second.GetMultiplierFloat(), 1.0f);

        // The last level's figures, none of them a start value, so that the reset shows in every one.
        for (cPlayer* player : {&first, &second}) {
            player->SetScore(123456u);
            player->SetLives(1);
            player->SetHealth(2.5f);
            player->SetMultiplier(7);
            player->SetProtected(true);
            player->SetOutOfPlay(true);
            player->SetSpeedMultiplier(2.0f);
        }
        for (cPlayer* player : {&first, &second}) {
            // The reset leaves the multiplier at 0, not at the 1 a level start gives, in both its
            // whole and its float form.
            players.ResetForLevel(player);
            EXPECT_EQ(player->GetLives(), 3);
            EXPECT_EQ(player->GetHealth(), 10.0f);
            EXPECT_EQ(player->GetScore(), 0u);
            EXPECT_EQ(player->GetMultiplier(), 0);
            EXPECT_EQ(player->GetMultiplierFloat(), 0.0f);
            EXPECT_FALSE(player->IsProtected());
            EXPECT_FALSE(player->IsOutOfPlay());
            EXPECT_EQ(player->GetSpeedMultiplier(), 1.0f);
        }
    }
    // Found at position 0 means that this sound was the very first thing the game was told, not
    // merely that it was heard.
    EXPECT_EQ(game.told.find("sfx PickUpEffectEnd;"), 0u) << game.told;
}

TEST_F(cPlayerTest, ASecondCreateOfAnIndexAnswersTheExistingPlayer) {
    cPlayer& first = Make(0, PVector3(3.0f, 0.0f, 3.0f));
    // The second call's position is ignored: the same record comes back, the count stays at 1 and
    // the player does not move.
    const cPoolHandle<cPlayer> again = players.CreatePlayer(PVector3(5.0f, 0.0f, 5.0f), 0);
    EXPECT_EQ(again.Get(), &first);
    EXPECT_EQ(players.GetPool().Count(), 1);
    EXPECT_EQ(first.GetPosition(), PVector3(3.0f, 0.0f, 3.0f));
}

// At x = 5 both players are 2 away and slot 0 wins. At x = 6 the distances are 3 and 1, so the
// second is nearer until it is taken out of play. With both out, the answer is an invalid handle.
TEST_F(cPlayerTest, FindNearestPlayerKeepsTheFirstOnATieAndSkipsPlayersOutOfPlay) {
    cPlayer& first = Make(0, PVector3(3.0f, 0.0f, 5.0f));
    cPlayer& second = Make(1, PVector3(7.0f, 0.0f, 5.0f));
    struct Case {
        const char* name;
        PVector3 point;
        bool firstOut;
        bool secondOut;
        cPlayer* expected;
    } cases[] = {
        {"a tie", PVector3(5.0f, 0.0f, 5.0f), false, false, &first},
        {"nearer the second", PVector3(6.0f, 0.0f, 5.0f), false, false, &second},
        {"the nearer one out of play", PVector3(6.0f, 0.0f, 5.0f), false, true, &first},
        {"both out of play", PVector3(6.0f, 0.0f, 5.0f), true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first.SetOutOfPlay(c.firstOut);
        second.SetOutOfPlay(c.secondOut);
        const cPoolHandle<cPlayer> nearest = players.FindNearestPlayer(c.point);
        EXPECT_EQ(nearest.Get(), c.expected);
        EXPECT_EQ(nearest.IsValid(), c.expected != nullptr);
    }
}

// A slot given back while its player was out of play (the level ended on a death) and taken again at the next
// level's start holds a player in play: the nearest-player search finds it and it is not dead.
TEST_F(cPlayerTest, APlayerTakenAgainFromItsSlotStartsInPlay) {
    cPlayer& dead = Make(0, PVector3(3.0f, 0.0f, 5.0f));
    dead.SetOutOfPlay(true);
    // Taking the player out of play has to show as dead in its state first; otherwise the false at
    // the end would prove nothing.
    ASSERT_TRUE(players.GetPlayerState(&dead)->dead);
    players.GetPool().Clear();
    cPlayer& again = Make(0, PVector3(3.0f, 0.0f, 5.0f));
    // Only the same slot can carry the dead flag over, so a different one would make the checks
    // below empty.
    ASSERT_EQ(&again, &dead) << "the same slot";
    EXPECT_FALSE(again.IsOutOfPlay());
    EXPECT_FALSE(players.GetPlayerState(&again)->dead);
    EXPECT_EQ(players.FindNearestPlayer(PVector3(4.0f, 0.0f, 5.0f)).Get(), &again);
}

TEST_F(cPlayerTest, AssetLoadingMakesOnePoolACallAndWaitsForItsJob) {
    cPlayerBinding binding = players.GetBinding();
    // The loader queues its work on the test's own thread object, which runs a job only when
    // asked. That lets each step be seen both before and after its job is done.
    binding.models.ioThread = &test.ioThread;
    players.Bind(binding);
    players.Reset();
    struct Call {
        bool runJobsFirst;          // the input/output jobs queued so far done before the call
        bool done;
        int32_t state, subState;
    } calls[] = {
        {false, false, 1, 7},       // the player characters queued
        {false, false, 1, 7},       // still loading: the state stays
        {true, false, 2, 7},        // the grabbing hands queued
        {true, false, 3, 7},        // the giblets, a pool a call
        {true, false, 3, 8},   {true, false, 3, 9},   {true, false, 3, 10}, {true, false, 3, 11},
        {true, false, 3, 13},  {true, false, 3, 14},  {true, false, 3, 15}, {true, false, 3, 19},
        {true, false, 4, 19},       // the last giblets done: on to 4, but this call answers false
        {true, false, 4, 19},       // the drop-in queued
        {true, false, 5, 19},       // the drop-in sparks queued
        {true, true, 0, 19},
    };
    // Each call moves on by at most one pool, and only once the former pool's job has run: the
    // second row leaves the queue alone, so the state stays at 1. The sub-state names the giblet
    // pool in work and goes through 7 to 11, 13 to 15 and 19. Only the last call answers true,
    // with the state back at 0.
    for (size_t i = 0; i < sizeof(calls) / sizeof(calls[0]); ++i) {
        SCOPED_TRACE(i);
        if (calls[i].runJobsFirst) {
            // Runs the queue until it is empty, so the call below finds the former step's job
            // finished.
            while (test.ioThread.RunNextJob()) {
            }
        }
        EXPECT_EQ(players.LoadAssets(), calls[i].done);
        EXPECT_EQ(players.GetLoaderState(), calls[i].state);
        EXPECT_EQ(players.GetLoaderSubState(), calls[i].subState);
    }
    EXPECT_EQ(players.GetCharacterPool().GetAssetId(), cPlayerManager::CHARACTER_ASSET);
    // Made once: a second load runs through without jobs, stopping only where the giblets end.
    EXPECT_FALSE(players.LoadAssets());
    EXPECT_EQ(players.GetLoaderState(), 4);
    EXPECT_TRUE(players.LoadAssets());
    EXPECT_FALSE(test.ioThread.RunNextJob());
}

// ---------------------------------------------------------------------------------------------------------
// Pad control

TEST_F(cPlayerTest, PadControlTurnsTheStickIntoHeadingAndSpeed) {
    // A heading of 0 is down the screen and pi/2 is right, with up at pi. While strafing, speed
    // depends on the turn away from the locked heading of pi/2: none gives the full 5, a quarter
    // turn 2.5 and a half turn 5 * 0.33 = 1.65.
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    struct Case {
        const char* name;
        float stickX, stickY;       // actions 22 and 23
        float strafe;               // action 13
        bool lockedAhead;           // strafe lock held facing +z (heading pi/2 in the locked form)
        float heading;              // modulo a whole turn; -1: unchanged
        float speed;
    } cases[] = {
        // Full right: X = 1, Z = -0.0.
        {"full right", 1.0f, 0.5f, 0.0f, false, PLAYER_TEST_PI / 2.0f, 5.0f},
        {"full up", 0.5f, 0.0f, 0.0f, false, PLAYER_TEST_PI, 5.0f},
        {"full down", 0.5f, 1.0f, 0.0f, false, 0.0f, 5.0f},
        {"full left", 0.0f, 0.5f, 0.0f, false, 3.0f * PLAYER_TEST_PI / 2.0f, 5.0f},
        // m = 0.5 exactly: stands, heading kept.
        {"m = 0.5", 0.75f, 0.25f, 0.0f, false, -1.0f, 0.0f},
        {"centred", 0.5f, 0.5f, 0.0f, false, -1.0f, 0.0f},
        // Strafing against the locked facing: ahead, sideways, back.
        {"strafe ahead", 1.0f, 0.5f, 1.0f, true, PLAYER_TEST_PI / 2.0f, 5.0f},
        {"strafe sideways", 0.5f, 0.0f, 1.0f, true, PLAYER_TEST_PI, 2.5f},
        {"strafe back", 0.0f, 0.5f, 1.0f, true, 3.0f * PLAYER_TEST_PI / 2.0f, 5.0f * 0.33f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cPlayerCharacter& body = player.GetBody();
        // A lock still held from the former case would keep its old heading, because a lock
        // captures the facing only when it turns on.
        body.ClearStrafeLock();
        body.ClearAimLock();
        // 0.25 is no case's expected heading, so finding it afterwards shows that a stick too near
        // its rest left the heading alone.
        body.SetMoveHeading(0.25f);
        if (c.lockedAhead) {
            // The heading has to be set before the lock, which captures it at the moment it turns
            // on.
            body.SetMoveHeading(PLAYER_TEST_PI / 2.0f);
            body.SetStrafeLock(true);
        }
        player.SetCrowdFactor(1.0f);
        input.Centre();
        input.actions[cTkInputDevice::ACTION_LEFT_X] = c.stickX;
        input.actions[cTkInputDevice::ACTION_LEFT_Y] = c.stickY;
        input.actions[cTkInputDevice::ACTION_STRAFE] = c.strafe;
        player.MoveByPad(0.1f, &input, 1.0f);
        if (c.heading < 0.0f) {
            EXPECT_EQ(body.GetMoveHeading(), 0.25f);
        } else {
            EXPECT_NEAR(PlayerWrapped(body.GetMoveHeading()), c.heading, 1e-5f);
        }
        EXPECT_NEAR(body.GetMoveSpeed(), c.speed, 1e-5f);
        // The strafe action drives the lock itself, so a case without it also has to leave the
        // body unlocked.
        EXPECT_EQ(body.IsStrafeLocked(), c.strafe > 0.5f);
    }
}

TEST_F(cPlayerTest, FullRightMovesAlongPlusXAtMaximumSpeed) {
    game.controlType = cPlayer::CONTROL_PAD;
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    input.actions[cTkInputDevice::ACTION_LEFT_X] = 1.0f;
    Update(0.1f);
    cPlayerCharacter& body = player.GetBody();
    // Under pad control the move vector is turned by the rotation handed in, so the body's own
    // heading is given here. Full right is pi/2, which has to come out as 5 along +x and nothing
    // along z.
    body.UpdateMoveVector(PTransform3::rotationY(body.GetMoveHeading()));
    const PVector3 move = body.GetMoveVector();
    EXPECT_NEAR(move.x, 5.0f, 1e-5f);
    EXPECT_NEAR(move.y, 0.0f, 1e-6f);
    EXPECT_NEAR(move.z, 0.0f, 1e-5f);
}

TEST_F(cPlayerTest, KeysStandInForAStickAxisUnderHalfDeflection) {
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    struct Case {
        const char* name;
        int32_t keyA, keyB;         // -1: none
        float heading;
    } cases[] = {
        {"right", cTkInputDevice::ACTION_RIGHT, -1, PLAYER_TEST_PI / 2.0f},
        {"left after right wins", cTkInputDevice::ACTION_RIGHT, cTkInputDevice::ACTION_LEFT, 3.0f * PLAYER_TEST_PI / 2.0f},
        {"up", cTkInputDevice::ACTION_UP, -1, PLAYER_TEST_PI},
        {"down after up wins", cTkInputDevice::ACTION_UP, cTkInputDevice::ACTION_DOWN, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.Centre();
        // The stick rests at 0.5, so the keys decide. When two opposite keys are down they do not
        // cancel out: left wins over right and down over up, at full speed.
        input.actions[c.keyA] = 1.0f;
        if (c.keyB >= 0) {
            input.actions[c.keyB] = 1.0f;
        }
        player.MoveByPad(0.1f, &input, 1.0f);
        EXPECT_NEAR(PlayerWrapped(player.GetBody().GetMoveHeading()), c.heading, 1e-5f);
        EXPECT_NEAR(player.GetBody().GetMoveSpeed(), 5.0f, 1e-5f);
    }
}

TEST_F(cPlayerTest, LockedControlsOrDisabledInputStandStill) {
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    input.actions[cTkInputDevice::ACTION_LEFT_X] = 1.0f;
    player.SetControlsLocked(true);
    player.MoveByPad(0.1f, &input, 1.0f);
    EXPECT_EQ(player.GetBody().GetMoveSpeed(), 0.0f);
    // The lock is lifted before the input is disabled, so each of the two has to stop the player
    // by itself.
    player.SetControlsLocked(false);
    player.SetInputDisabled(true);
    player.MoveByPad(0.1f, &input, 1.0f);
    EXPECT_EQ(player.GetBody().GetMoveSpeed(), 0.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Crowd slowdown

TEST_F(cPlayerTest, ZombiesInTheEdgeCellsSlowThePlayerDownAndItRecovers) {
    // Cells are 2 units wide, so the player's cell runs from 8 to 10 on both axes. x = 10 is
    // already the right-hand neighbour and slows the player, (10.2, 10.2) lies in the diagonal
    // cell and does not, nor does a zombie in the player's own cell.
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));     // cell (4, 4), its centre
    cEntity zombieRecords[2];
    struct Case {
        const char* name;
        PVector3 at;
        float target;
    } cases[] = {
        {"one unit away in the right cell", PVector3(10.0f, 0.0f, 9.0f), 0.4f},
        {"in the own cell", PVector3(9.5f, 0.0f, 9.0f), 1.0f},
        {"one unit away in a diagonal cell", PVector3(10.2f, 0.0f, 10.2f), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.SetCrowdFactor(1.0f);
        // The record is not taken from a pool, so its handle is made by hand. The serial is peeked
        // for the handle and given to the record as well, so the two match; then the counter moves
        // on so that the next record gets another.
        cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(&zombieRecords[0], cPoolSerial::Peek());
        cPoolSerial::Advance();
        ASSERT_TRUE(zombieRecords[0].Init(zombieRecords, self.serial, 0, c.at));
        zombieRecords[0].SetKindFlags(cEntity::KIND_ZOMBIE);
        roles.zombies.MakeZombie(0, &zombieRecords[0]);
        // Down at 1.0 a second to the target.
        float expected = 1.0f;
        // At 0.1 a frame the factor falls from 1.0 to 0.4 in six frames, and the other four show
        // that it stops there. With a target of 1.0 it does not move at all.
        for (int frame = 0; frame < 10; ++frame) {
            expected = std::fmax(expected - 0.1f, c.target);
            EXPECT_NEAR(player.SlowDownByZombies(0.1f), expected, 1e-5f) << frame;
        }
        // Gone: back up at 2.0 a second.
        zombieRecords[0].ResetPooled();
        // At 0.2 a frame 0.4 is back at 1.0 after three frames, and the fourth shows that it goes
        // no higher.
        for (int frame = 0; frame < 4; ++frame) {
            expected = std::fmin(expected + 0.2f, 1.0f);
            EXPECT_NEAR(player.SlowDownByZombies(0.1f), expected, 1e-5f) << frame;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Mouse and keys

TEST_F(cPlayerTest, DirectionKeysMoveAtFullSpeedWhateverTheMultiplier) {
    game.controlType = cPlayer::CONTROL_MOUSE;
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    // Neither the multiplier of 1.75 nor the crowd factor of 0.4 may show: the expected speed
    // stays 5. Two keys together also give 5 and not a longer diagonal.
    player.SetSpeedMultiplier(1.75f);
    player.SetCrowdFactor(0.4f);
    struct Case {
        const char* name;
        float up, down, left, right;
        float angle;
        float speed;
    } cases[] = {
        {"up", 1, 0, 0, 0, PLAYER_TEST_PI, 5.0f},
        {"down", 0, 1, 0, 0, 0.0f, 5.0f},
        {"left", 0, 0, 1, 0, -PLAYER_TEST_PI / 2.0f, 5.0f},
        {"right", 0, 0, 0, 1, PLAYER_TEST_PI / 2.0f, 5.0f},
        {"up and right", 1, 0, 0, 1, 3.0f * PLAYER_TEST_PI / 4.0f, 5.0f},
        {"down and right", 0, 1, 0, 1, PLAYER_TEST_PI / 4.0f, 5.0f},
        {"up and left", 1, 0, 1, 0, 5.0f * PLAYER_TEST_PI / 4.0f, 5.0f},
        {"down and left", 0, 1, 1, 0, 7.0f * PLAYER_TEST_PI / 4.0f, 5.0f},
        {"at 0.2, not above", 0.2f, 0, 0, 0, 0.0f, 0.0f},
        {"nothing", 0, 0, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.Centre();
        input.actions[cTkInputDevice::ACTION_UP] = c.up;
        input.actions[cTkInputDevice::ACTION_DOWN] = c.down;
        input.actions[cTkInputDevice::ACTION_LEFT] = c.left;
        input.actions[cTkInputDevice::ACTION_RIGHT] = c.right;
        Update(0.1f);
        // The rotation handed in is the pad's; keyboard control ignores it.
        player.GetBody().UpdateMoveVector(PTransform3::rotationY(1.0f));
        const PVector3 move = player.GetBody().GetMoveVector();
        // The vector is the speed times (sin, cos) of the angle. Up is pi, so it is (0, 0, -5),
        // and up and right at 3 pi/4 gives about (3.54, 0, -3.54).
        EXPECT_NEAR(move.x, c.speed * std::sin(c.angle), 1e-5f);
        EXPECT_NEAR(move.z, c.speed * std::cos(c.angle), 1e-5f);
        EXPECT_EQ(move.y, 0.0f);
    }
    // Locked controls, out of play and a kick stand still.
    input.actions[cTkInputDevice::ACTION_UP] = 1.0f;
    player.SetControlsLocked(true);
    player.GetBody().UpdateMoveVector(PTransform3::identity());
    EXPECT_EQ(player.GetBody().GetMoveVector(), PVector3(0.0f));
    // The lock is taken off before the kick is set, so the kick alone has to stop the player. The
    // up key is down throughout, so a zero vector cannot come from a missing press.
    player.SetControlsLocked(false);
    player.GetBody().SetActionState(cPlayerCharacter::STATE_KICKING);
    player.GetBody().UpdateMoveVector(PTransform3::identity());
    EXPECT_EQ(player.GetBody().GetMoveVector(), PVector3(0.0f));
}

TEST_F(cPlayerTest, MouseAimFollowsTheCursorWithinTheVirtualScreen) {
    game.controlType = cPlayer::CONTROL_MOUSE;
    input.width = 1280;                          // twice the virtual screen: half a unit a pixel
    input.height = 960;
    // The sensitivity is also the reach of the aim offset: each axis is held between -20 and 20,
    // which turns the first step's 320 and 239 into 20 and 20.
    game.sensitivity = 20;
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    struct Step {
        const char* name;
        PVector3 cursor;
        bool aimLock;
        PVector3 offset;            // after the step
        PVector3 last;
        const char* warps;
    } steps[] = {
        // From the reset's (0, 1): the cursor at (640, 480) reads (320, 240): deltas 320 and 239, clamped.
        {"first move clamps", PVector3(640.0f, 480.0f, 0.0f), false, PVector3(20.0f, 20.0f, 0.0f),
         PVector3(320.0f, 240.0f, 0.0f), ""},
        // 3 pixels left read 1.5: truncated to 1.
        {"whole numbers", PVector3(637.0f, 480.0f, 0.0f), false, PVector3(19.0f, 20.0f, 0.0f),
         PVector3(318.5f, 240.0f, 0.0f), ""},
        // Outside on one axis: both re-centred, no aim movement, the cursor warped to the client's centre.
        {"outside", PVector3(-4.0f, 100.0f, 0.0f), false, PVector3(19.0f, 20.0f, 0.0f),
         PVector3(320.0f, 240.0f, 0.0f), "640,480;"},
        // The aim lock holds everything.
        {"aim lock", PVector3(0.0f, 0.0f, 0.0f), true, PVector3(19.0f, 20.0f, 0.0f), PVector3(320.0f, 240.0f, 0.0f),
         ""},
        {"down the screen", PVector3(640.0f, 960.0f, 0.0f), false, PVector3(19.0f, 20.0f, 0.0f),
         PVector3(320.0f, 480.0f, 0.0f), ""},
        {"far left", PVector3(0.0f, 960.0f, 0.0f), false, PVector3(-20.0f, 20.0f, 0.0f),
         PVector3(0.0f, 480.0f, 0.0f), ""},
    };
    // The steps build on one another, since the offset and the last cursor carry over. The second
    // step reads 637 * 0.5 = 318.5, which is 1.5 less than before. The offset moves by the whole
    // part, 20 to 19, but the last cursor keeps 318.5.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        input.warps.clear();
        input.Centre();
        input.actions[cTkInputDevice::ACTION_LOCK_ON] = s.aimLock ? 1.0f : 0.0f;
        input.cursor = s.cursor;
        const float before = player.GetBody().GetMoveHeading();
        Update(0.1f);
        EXPECT_EQ(player.GetMouseAimOffset(), s.offset);
        EXPECT_EQ(player.GetLastCursor(), s.last);
        EXPECT_EQ(input.warps, s.warps);
        const PVector3 o = s.offset;
        const float n = std::sqrt(o.x * o.x + o.y * o.y);
        if (s.aimLock) {
            EXPECT_EQ(player.GetBody().GetMoveHeading(), before);
        } else {
            // The heading is the angle of the offset from its y axis, with the sign of x. An
            // offset of (19, 20) has length 27.59 and gives acos(0.725), about 0.76; (-20, 20)
            // gives -pi/4.
            const float expected = o.x > 0.0f ? std::acos(o.y / n) : -std::acos(o.y / n);
            EXPECT_NEAR(player.GetBody().GetMoveHeading(), expected, 1e-6f);
        }
        // The mouse never sets the speed.
        EXPECT_EQ(player.GetBody().GetMoveSpeed(), 0.0f);
    }
}

TEST_F(cPlayerTest, WithoutAClientAreaTheMouseAimsNothing) {
    game.controlType = cPlayer::CONTROL_MOUSE;
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    const struct {
        const char* name;
        bool window;
        int32_t width, height;
    } cases[] = {{"no window", false, 640, 480}, {"zero width", true, 0, 480}, {"zero height", true, 640, 0}};
    // The size of the client area gives the units a pixel, as 640 / 1280 gave a half above, so a
    // missing window or a zero side leaves nothing to scale by. The offset and the last cursor
    // both have to keep their starting (0, 1).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input.window = c.window;
        input.width = c.width;
        input.height = c.height;
        input.cursor = PVector3(100.0f, 100.0f, 0.0f);
        Update(0.1f);
        EXPECT_EQ(player.GetMouseAimOffset(), PVector3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(player.GetLastCursor(), PVector3(0.0f, 1.0f, 0.0f));
    }
}

TEST_F(cPlayerTest, LocksCaptureTheFacingOnlyWhenTheyTurnOn) {
    cPlayerCharacter& body = Make(0, PVector3(9.0f, 0.0f, 9.0f)).GetBody();
    body.SetMoveHeading(0.5f);
    body.SetStrafeLock(true);
    EXPECT_EQ(body.GetLockedHeading(), 0.5f);
    // The locked facing is (cos, 0, sin) of the heading, while the move vector uses sin for x and
    // cos for z. The two forms must not be exchanged.
    EXPECT_EQ(body.GetLockedFacing(), PVector3(std::cos(0.5f), 0.0f, std::sin(0.5f)));
    body.SetMoveHeading(1.0f);
    body.SetStrafeLock(true);                   // held: kept
    body.SetAimLock(true);                      // not held: captured
    EXPECT_EQ(body.GetLockedHeading(), 1.0f);
    // Only the strafe lock is let go here. The aim lock still holds the heading of 1.0, so turning
    // the strafe lock on again at 2.0 must not capture anew.
    body.SetStrafeLock(false);
    body.SetMoveHeading(2.0f);
    body.SetStrafeLock(true);                   // under a held aim lock: only the flag
    EXPECT_TRUE(body.IsStrafeLocked());
    EXPECT_EQ(body.GetLockedHeading(), 1.0f);
}

TEST_F(cPlayerTest, TwoPlayersStayTogetherOnlyInTwoPlayerPlayWithTheViewFlag) {
    cPlayer& first = Make(0, PVector3(5.0f, 0.0f, 5.0f));
    (void)Make(1, PVector3(35.0f, 0.0f, 5.0f));         // 30 apart in x
    const struct Case {
        int32_t playersMode;
        uint8_t viewFlags;
        bool kept;
    } cases[] = {
        {1, 0x08, true},
        {2, 0x48, true},
        {0, 0x08, false},       // one player
        {1, 0x40, false},       // the camera does not keep them together
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playersMode << " " << (int)c.viewFlags);
        game.playersMode = c.playersMode;
        game.viewFlags = c.viewFlags;
        // The body stands at x = 5 and asks for 6, with the partner 30 away. When the two are kept
        // together, x goes back to 5 while y and z pass through. That takes both a mode other than
        // 0 and the 0x08 bit, which 0x48 has and 0x40 lacks.
        PVector3 position(6.0f, 0.5f, 5.0f);
        first.GetBody().ClampToPartner(position);
        EXPECT_EQ(position, PVector3(c.kept ? 5.0f : 6.0f, 0.5f, 5.0f));
    }
}

TEST_F(cPlayerTest, TheKickIsHeard) {
    cPlayerCharacter& body = Make(0, PVector3(9.0f, 0.0f, 9.0f)).GetBody();
    EXPECT_FALSE(body.PlayKickSound());                 // still spawning
    EXPECT_EQ(game.told.find("KickSound"), std::string::npos);
    // The body is moved out of its spawn by hand. The same call that answered false and stayed
    // silent now answers true and plays the sound.
    body.SetActionState(cPlayerCharacter::STATE_NORMAL);
    EXPECT_TRUE(body.PlayKickSound());
    EXPECT_NE(game.told.find("sfx KickSound;"), std::string::npos) << game.told;
}

// ---------------------------------------------------------------------------------------------------------
// The frame

TEST_F(cPlayerTest, WhilePausedSixtyUpdatesChangeNothing) {
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    player.SetSpeedMultiplier(1.5f);
    input.actions[cTkInputDevice::ACTION_LEFT_X] = 1.0f;
    input.actions[cTkInputDevice::ACTION_START] = 1.0f;
    // One running update first gives the player state that an unpaused update would change, so
    // equality afterwards means something.
    Update(0.1f);                               // the timers running, the ring shown
    game.paused = true;
    game.told.clear();
    log.Clear();
    alignas(cPlayer) unsigned char before[sizeof(cPlayer)];
    // The whole record is compared byte by byte. Copying the raw bytes takes the padding along, so
    // only a real write can make the two differ. Effects outside the record are caught by the
    // game's text and the call log.
    std::memcpy(before, (const void*)&player, sizeof(cPlayer));
    for (int frame = 0; frame < 60; ++frame) {
        Update(1.0f / 60.0f);
    }
    EXPECT_EQ(std::memcmp(before, (const void*)&player, sizeof(cPlayer)), 0);
    EXPECT_EQ(game.told, "");
    EXPECT_EQ(log.calls.size(), 0u) << log.Joined();
}

TEST_F(cPlayerTest, TheFirstPlayerAsksForThePauseWithItsInput) {
    cPlayer& first = Make(0, PVector3(5.0f, 0.0f, 5.0f));
    Make(1, PVector3(9.0f, 0.0f, 9.0f));
    input.actions[cTkInputDevice::ACTION_START] = 1.0f;
    Update(0.1f);
    EXPECT_EQ(game.told, "message 19;");      // once: the second player does not ask
    game.told.clear();
    // Start is still down, so only the disabled input can keep the message from being sent.
    first.SetInputDisabled(true);
    Update(0.1f);
    EXPECT_EQ(game.told, "");
}

TEST_F(cPlayerTest, TheRingComesWithLivesAndGoesAtGameOverOrWithoutThem) {
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    struct Case {
        const char* name;
        bool ringBefore;
        int32_t lives;
        bool gameOver;
        uint8_t viewFlags;
        const char* calls;          // the ring's calls of one update
        bool ringAfter;
    } cases[] = {
        {"requested", false, 3, false, 0, "AddPlayerRing 0 (9,0,9)|PlaceDecal ring0 (9,0,9) 1", true},
        {"kept and following", true, 3, false, 0, "PlaceDecal ring0 (9,0,9) 1", true},
        {"given back without lives", true, 0, false, 0, "ReturnPlayerRing ring0", false},
        {"none without lives", false, 0, false, 0, "", false},
        {"given back at game over", true, 3, true, 0, "ReturnPlayerRing ring0", false},
        {"not requested under view flag 0x40", false, 3, false, 0x40, "", false},
        {"kept under view flag 0x40", true, 3, false, 0x40, "PlaceDecal ring0 (9,0,9) 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Game over, view flags and lives are put back to harmless values before the ring is
        // prepared, so the former case cannot prevent the ring this one needs.
        gameOverShown = 0;
        game.viewFlags = 0;
        player.SetLives(3);
        // Brings the ring to the state the case starts from. Taking it away releases all players,
        // so the player has to be made again, and the assertion makes sure that it is in the same
        // slot and the reference still names it.
        if (c.ringBefore != (player.GetRingDecal() != nullptr)) {
            c.ringBefore ? player.ShowPlayerRing() : players.ReleaseAll();
        }
        if (players.GetPlayer(0) == nullptr) {
            Make(0, PVector3(9.0f, 0.0f, 9.0f));
        }
        ASSERT_EQ(players.GetPlayer(0), &player);
        player.SetLives(c.lives);
        gameOverShown = c.gameOver ? 1 : 0;
        game.viewFlags = c.viewFlags;
        // Cleared after the preparation, so that only the calls of the one update below are
        // compared.
        log.Clear();
        Update(0.1f);
        std::string calls;
        for (const std::string& line : log.calls) {
            // Both spellings are needed: "PlaceDecal ring0" has only the small one, and the add
            // and return calls have the capital.
            if (line.find("Ring") != std::string::npos || line.find("ring") != std::string::npos) {
                calls += (calls.empty() ? "" : "|") + line;
            }
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(player.GetRingDecal() != nullptr, c.ringAfter);
    }
}

TEST_F(cPlayerTest, DebugKeysStepThroughTheWeaponsOnceAPressAndWrapBothWays) {
    game.weaponDebug = true;
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    // Labels give the player and its inventory fixed names in the log, so the expected text can
    // spell them out.
    log.Label(&player, "player0");
    log.Label(&player.GetInventory(), "inventory0");
    // The keys work once the body has spawned (state 0).
    for (int i = 0; i < 10 && player.GetBody().GetActionState() != cPlayerCharacter::STATE_NORMAL; ++i) {
        Update(0.1f);
    }
    ASSERT_EQ(player.GetBody().GetActionState(), cPlayerCharacter::STATE_NORMAL);
    const int32_t next = cPlayerManager::KEY_NEXT_WEAPON;
    const int32_t previous = cPlayerManager::KEY_PREVIOUS_WEAPON;
    struct Frame {
        int32_t key;                // 0: none held
        const char* calls;          // the weapon and pick-up calls of the update
    } frames[] = {
        {next, "CreateWeapon 3 (0.1,0.1,0.1)|ClearCharges inventory0"},    // the first ']' gives the shotgun
        {next, ""},                                                          // held: once
        {0, ""},
        {previous, "CreateWeapon 0 (0.1,0.1,0.1)|ClearCharges inventory0"},
        {0, ""},
        {previous, "CreateWeapon 11 (0.1,0.1,0.1)|ClearCharges inventory0"},  // below the first: the last
        {0, ""},
        {next, "CreateWeapon 0 (0.1,0.1,0.1)|ClearCharges inventory0"},      // past the last: the first
    };
    auto WeaponCalls = [this]() {
        std::string calls;
        for (const std::string& line : log.calls) {
            // rfind with position 0 can match only at the start of the line, so this keeps the
            // calls that begin with one of the four names.
            if (line.rfind("CreateWeapon", 0) == 0 || line.rfind("ClearCharges", 0) == 0 ||
                line.rfind("SpawnPickup", 0) == 0 || line.rfind("Collect", 0) == 0) {
                calls += (calls.empty() ? "" : "|") + line;
            }
        }
        return calls;
    };
    // A step comes only when a key goes down, so the rows with no key stand between two presses.
    // The steps go from the weapon in hand: 3, back to 0, below it to 11, and on from 11 to 0
    // again.
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
        SCOPED_TRACE(i);
        input.keys.clear();
        if (frames[i].key != 0) {
            input.keys[frames[i].key] = true;
        }
        log.Clear();
        Update(0.1f);
        EXPECT_EQ(WeaponCalls(), frames[i].calls);
    }
    // Seven presses on from the gun: the dynamite, a pick-up collected at once and no charges cleared.
    for (int press = 0; press < 8; ++press) {
        // Each round first runs an update with the key up, or the next press would count as held.
        // The log is cleared before each press, so after the loop it holds the last press alone.
        input.keys.clear();
        Update(0.1f);
        input.keys[next] = true;
        log.Clear();
        Update(0.1f);
    }
    EXPECT_EQ(WeaponCalls(), "CreateWeapon 7 (0.1,0.1,0.1)|SpawnPickup (0,0,0) 2 (0,0,0)|Collect pickup player0");

    // A held key while dying (a state the body stays in), or without the developer marker, changes nothing.
    input.keys.clear();
    // The key is let go for one update while the body is still normal, so that holding it while
    // dying counts as a new press that has to be refused.
    Update(0.1f);
    input.keys[next] = true;
    player.GetBody().SetActionState(cPlayerCharacter::STATE_DYING);
    log.Clear();
    Update(0.1f);
    EXPECT_EQ(WeaponCalls(), "");
    player.GetBody().SetActionState(cPlayerCharacter::STATE_NORMAL);
    game.weaponDebug = false;
    Update(0.1f);
    EXPECT_EQ(WeaponCalls(), "");
}

TEST_F(cPlayerTest, UnloadReleasesThePlayersWithTheirEffectsAndRing) {
    cPlayer& player = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    log.Label(&player.GetEffects(), "effects0");
    // One update gives the player its ring, which the assertion below makes sure of; without it
    // there would be nothing to give back.
    Update(0.1f);
    ASSERT_NE(player.GetRingDecal(), nullptr);
    // The cell is noted before the unload because the player answers -1 afterwards, and the
    // level's own list also has to be seen empty.
    const int32_t cell = player.GetCell();
    log.Clear();
    players.UnloadPlayers();
    EXPECT_EQ(log.Starting("StopAllAttached"), std::vector<std::string>{"StopAllAttached effects0"});
    EXPECT_EQ(log.Starting("ReturnPlayerRing"), std::vector<std::string>{"ReturnPlayerRing ring0"});
    EXPECT_EQ(players.GetPlayer(0), nullptr);
    EXPECT_EQ(player.GetCell(), -1);
    EXPECT_EQ(test.level.GetCellList(cell)->count, 0);
    EXPECT_EQ(players.GetLoaderState(), 0);
}

TEST_F(cPlayerTest, ReleaseAndResetLeaveNoLiveRecord) {
    Make(0, PVector3(5.0f, 0.0f, 5.0f));
    Make(1, PVector3(9.0f, 0.0f, 9.0f));
    EXPECT_EQ(players.GetPool().Count(), 2);
    players.ReleaseAll();
    EXPECT_EQ(players.GetPlayer(0), nullptr);
    EXPECT_EQ(players.GetPlayer(1), nullptr);
    // After the release no index answers a player any more. The reset then brings the pool's
    // records back to their start values, which are read from the slot itself since no handle
    // names it now.
    players.Reset();
    EXPECT_EQ(players.GetPool().Count(), 0);
    // A fresh record: start values of (0, 1), cursor and aim offset (0, 1).
    const cPlayer& record = players.GetPool().Record(1);
    EXPECT_EQ(record.GetLives(), 3);
    EXPECT_EQ(record.GetHealth(), 10.0f);
    EXPECT_EQ(record.GetMouseAimOffset(), PVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(record.GetSpeedMultiplier(), 1.0f);
}

TEST_F(cPlayerTest, OverlapsComparesTheSquaredDistanceWithTheSquaredRadii) {
    // The limit is the sum of the squared radii, 1 + 1 = 2, not the square of their sum. At 1.4
    // apart the square is 1.96 and they overlap; at 1.5 it is 2.25 and they do not.
    cPlayer& player = Make(0, PVector3(5.0f, 0.0f, 5.0f));
    cEntity other;
    const struct {
        PVector3 at;
        bool overlaps;
    } cases[] = {{PVector3(6.0f, 0.0f, 5.0f), true},
                 {PVector3(6.4f, 0.0f, 5.0f), true},
                 {PVector3(6.5f, 0.0f, 5.0f), false}};   // 2.25 against 1 + 1
    for (const auto& c : cases) {
        ASSERT_TRUE(other.Init(nullptr, 7, 0, c.at));
        EXPECT_EQ(player.Overlaps(&other), c.overlaps) << c.at.x;
    }
}

// The second player plays by the second pad whatever the control type: the keyboard and the mouse are the first
// player's. Under keyboard and mouse control a full-right stick moves player 2 and the cursor aims nothing of
// his; player 1 takes the cursor and no stick.
TEST_F(cPlayerTest, TheSecondPlayerPlaysByPadWhateverTheControlType) {
    game.controlType = cPlayer::CONTROL_MOUSE;
    input.width = 1280;
    input.height = 960;
    cPlayer& first = Make(0, PVector3(9.0f, 0.0f, 9.0f));
    cPlayer& second = Make(1, PVector3(13.0f, 0.0f, 9.0f));
    EXPECT_EQ(first.GetControlType(), cPlayer::CONTROL_MOUSE);
    EXPECT_EQ(second.GetControlType(), cPlayer::CONTROL_PAD);
    input.actions[cTkInputDevice::ACTION_LEFT_X] = 1.0f;
    // In a 1280 by 960 client this cursor reads (320, 240), far from the starting (0, 1), so the
    // player that follows the mouse cannot keep its resting offset. Both players get the same
    // stick and cursor in one update, and only their control types tell them apart.
    input.cursor = PVector3(640.0f, 480.0f, 0.0f);
    Update(0.1f);
    EXPECT_GT(second.GetBody().GetMoveSpeed(), 0.0f) << "the stick moves player 2";
    const PVector3 resting(0.0f, 1.0f, 0.0f);     // the aim offset a player starts with
    EXPECT_EQ(second.GetMouseAimOffset(), resting) << "the cursor is not his";
    EXPECT_EQ(first.GetBody().GetMoveSpeed(), 0.0f) << "player 1 reads no stick";
    EXPECT_NE(first.GetMouseAimOffset(), resting);
}

} // namespace
