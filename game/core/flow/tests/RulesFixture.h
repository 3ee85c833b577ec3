/*
 * Drives a real cGameSession against recording doubles, so that tests can check what the rules ask
 * of the world and in which order. The roles and the context write into one shared log, while the
 * screen machine keeps its messages in a list of its own. SetUp rebuilds the session and puts the
 * doubles back to known values; a test may call it again in mid-test for each row of a table. Then
 * come the tweakables a level reads at its start, and after them EnterPlay or StartPlaying.
 */
#pragma once

// A rules world for tests: the recording seams, a recording context and screen manager, a save device
// that counts its saves, and the game settings. Every core tweakable is back at its default, unlocked.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/core/flow/cGameRules.h"
#include "game/core/flow/cGameSession.h"
#include "game/core/save/cSaveGame.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "testing/game/cRecordingRoles.h"

// The screen manager as far as the rules see it: every message it is sent.
class cRecordingMachine : public cStateMachine {
public:
    // The param is kept as it came. Where it is an address, the record behind it is not copied: a
    // test reads its present contents, and the sender must still be alive.
    struct Message {
        uint32_t id;
        uintptr_t param;
    };
    // Replaces the base's forwarding to a current state, so this machine works without Start or a
    // table.
    void HandleMessage(uint32_t message, uintptr_t param) override { messages.push_back({message, param}); }
    // Ids in order of arrival, repeats included, so that front() is the first message sent.
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const Message& m : messages) {
            ids.push_back(m.id);
        }
        return ids;
    }
    int Count(uint32_t id) const {
        int n = 0;
        for (const Message& m : messages) {
            n += m.id == id ? 1 : 0;
        }
        return n;
    }
    std::vector<Message> messages;
};

class cCountingSaveGame : public cSaveGame {
public:
    // Touches no device: it counts the call, writes the block size into the profile's size field
    // and reports success. Tests compare the count before and after an event.
    bool Save() override {
        saves++;
        mProfile.SetSizeField((int32_t)cProfile::BLOCK_SIZE);
        return true;
    }
    int saves = 0;
};

// Questions are answered from the public fields, which a test sets beforehand; actions become log
// lines of the name and its arguments, such as "SetLevelNumber 2". Best score, best time and field
// of view are stored without a line.
class cRecordingRulesContext final : public cRulesContext {
public:
    explicit cRecordingRulesContext(cCallLog& log) : mLog(log) {}

    void UpdateWorld(float dt) override { mLog.Add("UpdateWorld", dt); }
    void UnloadWorld() override { mLog.Add("UnloadWorld"); }
    int32_t GetLevelNumber() override { return levelNumber; }
    uint64_t GetBestScore() override { return bestScore; }
    void SetBestScore(uint64_t score) override { bestScore = score; }
    float GetBestTime() override { return bestTime; }
    void SetBestTime(float time) override { bestTime = time; }
    // The player goes to the log as a plain pointer, which comes out as a label: "SetCameraMode 2
    // player0", or "SetCameraMode 6 null" without a player.
    void SetCameraMode(int32_t mode, cPlayer* player) override { mLog.Add("SetCameraMode", mode, (const void*)player); }
    float GetCameraFieldOfView() override { return fieldOfView; }
    void SetCameraFieldOfView(float degrees) override { fieldOfView = degrees; }
    void RenderScene(int32_t viewports) override { mLog.Add("RenderScene", viewports); }
    void ReleaseGiblets() override { mLog.Add("ReleaseGiblets"); }
    void LaunchGibletBursts(int32_t count, float x, float y, float z) override {
        mLog.Add("LaunchGibletBursts", count, VRDX::PVector3(x, y, z));
    }
    void SetDisintegrateAmount(cPlayer* player, float amount) override {
        mLog.Add("SetDisintegrateAmount", (const void*)player, amount);
    }
    void ResetPlayerAnimationValue(cPlayer* player) override { mLog.Add("ResetPlayerAnimationValue", (const void*)player); }

    void StartIOThread() override { mLog.Add("StartIOThread"); }
    void StopIOThread() override { mLog.Add("StopIOThread"); }
    void ClearLevelLoaded() override { mLog.Add("ClearLevelLoaded"); }
    // Each poll leaves a line, finished or not. With notYet["ScriptLoaded"] at 1 the first poll
    // answers false and the second true, so the log holds two lines.
    bool LoadScriptAsync(const char* path) override {
        mLog.Add("LoadScriptAsync", path);
        return mLog.Step("ScriptLoaded");
    }
    void RunLevelStartWalk() override { mLog.Add("RunLevelStartWalk"); }
    void NotifyLevelScript(cTweakable* levelCounter) override {
        mLog.Add("LevelScript Notify", (const void*)levelCounter);
    }

    void ReleaseRain() override { mLog.Add("ReleaseRain"); }
    void StartRain() override { mLog.Add("StartRain"); }
    void SetRainOn() override { mLog.Add("SetRainOn"); }
    void FreeLoadedSoundData() override { mLog.Add("FreeLoadedSoundData"); }
    void RunStartOfPlayWalk() override { mLog.Add("RunStartOfPlayWalk"); }
    // The cell is written even when the answer is false, so a caller has to go by the result and
    // not by the outputs.
    bool FindPlayerStart(int32_t* cellX, int32_t* cellY) override {
        *cellX = startX;
        *cellY = startY;
        return hasStart;
    }
    VRDX::PVector3 GetLevelOrigin() override { return origin; }
    // Cells are 2 units wide and the result is the cell's centre: cell (3, 4) gives (7, 0, 9). The
    // level origin is not added.
    VRDX::PVector3 CellToWorld(int32_t cellX, int32_t cellY) override {
        return VRDX::PVector3(2.0f * cellX + 1.0f, 0.0f, 2.0f * cellY + 1.0f);
    }
    void SetLevelNumber(int32_t level) override {
        levelNumber = level;
        mLog.Add("SetLevelNumber", level);
    }
    void PlayMusicTrack(const char* name) override { mLog.Add("PlayMusicTrack", name); }

    // An action stays pressed on each query until the test changes the field; there is no edge
    // detection here. Two fields allow two actions at once.
    bool IsActionPressed(int32_t action) override { return action == pressed || action == pressedToo; }
    void PlaySound(const char* event) override { mLog.Add("PlaySound", event); }
    bool IsMusicPlaying() override { return musicPlaying; }
    void StopMusic() override {
        musicPlaying = false;
        mLog.Add("StopMusic");
    }
    void PlayFrontEndMusic() override { mLog.Add("PlayFrontEndMusic"); }
    void AwardLevelMedal(uint64_t score) override { mLog.Add("AwardLevelMedal", score); }
    void AwardCompletionRewards(int32_t levelKind) override { mLog.Add("AwardCompletionRewards", levelKind); }

    // Repeats the initial values of the members below; a changed default has to be changed in both
    // places, or the first and later set-ups differ.
    void ResetFields() {
        levelNumber = 2;
        bestScore = 0;
        bestTime = 0.0f;
        fieldOfView = 38.2309f;
        hasStart = true;
        startX = 3;
        startY = 4;
        origin = VRDX::PVector3(0.0f);
        pressed = pressedToo = -1;
        musicPlaying = false;
    }

    int32_t levelNumber = 2;
    uint64_t bestScore = 0;
    float bestTime = 0.0f;
    float fieldOfView = 38.2309f;
    bool hasStart = true;
    int32_t startX = 3;
    int32_t startY = 4;
    VRDX::PVector3 origin = VRDX::PVector3(0.0f);
    int32_t pressed = -1;
    int32_t pressedToo = -1;
    bool musicPlaying = false;

private:
    cCallLog& mLog;
};

struct RulesFixture : ::testing::Test {
    // Both members are built on the log, which is declared before them and so exists first and is
    // destroyed last.
    RulesFixture() : roles(log), context(log) {}

    void SetUp() override {
        // The tweakables are globals: without this, a value or lock from an earlier test or table
        // row would leak into the next one.
        for (int i = 0; i < CORE_TWEAKABLE_COUNT; i++) {
            CORE_TWEAKABLES[i]->Reset();
            CORE_TWEAKABLES[i]->SetLocked(false);
        }
        log.Clear();
        log.notYet.clear();
        screen.messages.clear();
        for (auto& player : roles.roster.players) {
            player.Clear();
        }
        roles.props.state = cPropsState();
        roles.props.propsSpawned = 0;
        context.ResetFields();
        settings = cGameSettings();
        memset(debugFlags, 0, sizeof(debugFlags));
        levelInProgress = 0;
        // One live player with 3 lives is the starting point. A test for two players makes
        // players[1] live itself, after SetUp and before play begins.
        roles.roster.players[0].live = true;
        roles.roster.players[0].lives = 3;
        // Lets expected lines name the tweakable instead of an address that changes from run to
        // run.
        log.Label(&tweak::iLevelCounter, "iLevelCounter");
        save = std::make_unique<cCountingSaveGame>();
        save->mProfile.ResetProgress();
        binding.roles = roles.Roles();
        binding.context = &context;
        binding.screen = &screen;
        binding.save = save.get();
        binding.settings = &settings;
        binding.debugFlags = debugFlags;
        binding.levelInProgress = &levelInProgress;
        // Binding and attaching come before Begin because Begin runs each state's Init and makes
        // the boot state current.
        session = std::make_unique<cGameSession>();
        session->Bind(binding);
        session->Attach(&screen);
        session->Begin();
    }
    void TearDown() override {
        for (int i = 0; i < CORE_TWEAKABLE_COUNT; i++) {
            CORE_TWEAKABLES[i]->Reset();
            CORE_TWEAKABLES[i]->SetLocked(false);
        }
    }

    // Into play: the boot frame, then message 1.
    void EnterPlay() {
        // Message 1 starts play in the front end, and the boot state needs one frame to get there.
        session->Update(0.0f);
        session->HandleMessage(1, 0);
    }
    cGameRules& Rules() { return session->GetInGame().GetRulesMachine().GetRules(); }
    // Frames of dt until the rules have played for the given seconds.
    void Run(float seconds, float dt) {
        // Half a frame of slack keeps rounding in the sum from adding a frame: 1.5 s at 0.1 s
        // gives 15 frames. dt must be above 0, or the loop does not end.
        for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt) {
            session->Update(dt);
        }
    }
    // Past the intro, into phase 2, with the log cleared.
    void StartPlaying() {
        EnterPlay();
        // The intro still holds at exactly 6 s, so 25 frames of 0.25 s end on the first frame of
        // play.
        Run(6.25f, 0.25f);
        // A failed ASSERT leaves this helper but not the test that called it; the log then stays
        // uncleared.
        ASSERT_EQ(Rules().GetPhase(), cGameRulesBase::PHASE_PLAYING);
        log.Clear();
        screen.messages.clear();
    }

    cCallLog log;
    cRecordingRoles roles;
    cRecordingRulesContext context;
    cRecordingMachine screen;
    std::unique_ptr<cCountingSaveGame> save;
    cGameSettings settings;
    uint8_t debugFlags[8] = {};
    uint8_t levelInProgress = 0;
    cGameRulesBinding binding;
    std::unique_ptr<cGameSession> session;
};
