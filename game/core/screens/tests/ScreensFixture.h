#pragma once

// A screen manager over the recording seams, a recording context and session, and recording screens that a
// test puts into the groups it needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/screens/cScreenManager.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "testing/game/cRecordingRoles.h"

// Questions are answered from the public fields, which a test may change at any time; actions are
// logged with their arguments.
class cRecordingScreenContext final : public cScreenContext {
public:
    explicit cRecordingScreenContext(cCallLog& log) : mLog(log) {}

    // Plain reads like this one are not logged, as the manager asks some of them every frame and
    // they would bury the actions.
    int32_t GetStartupStep() override { return startupStep; }
    int32_t GetGlobalLoadState() override { return loadState; }
    bool AreGibletsEnabled() override { return giblets; }

    void PlaySound(const char* event) override { mLog.Add("PlaySound", event); }
    // A number without an entry in words answers its own text, so 294 gives "string 294" and a
    // test can tell which string was asked for.
    const char16_t* GetString(uint32_t index) override {
        mLog.Add("GetString", index);
        if (const auto own = words.find(index); own != words.end()) {
            return own->second;
        }
        std::u16string text = u"string ";
        // Widening one character at a time is enough, as to_string of an unsigned number yields
        // only digits.
        for (char c : std::to_string(index)) {
            text += (char16_t)c;
        }
        // The caller keeps a bare pointer to the text. A deque leaves its elements in place when
        // it grows at the end, so earlier pointers stay valid; a vector could move them.
        strings.push_back(text);
        return strings.back().c_str();
    }
    void PlayFrontEndMusic() override { mLog.Add("PlayFrontEndMusic"); }
    bool GetSaveFlagA() override { return saveFlagA; }
    bool GetSaveFlagB() override { return saveFlagB; }
    // The comma logs first and then answers true, so saving succeeds in every test.
    bool SaveProgress() override { return mLog.Add("SaveProgress"), true; }
    bool ResetProgress() override { return mLog.Add("ResetProgress"), true; }

    // The options in force: plain fields, changes logged.
    float GetEffectsVolume() override { return effectsVolume; }
    // Logs and stores, so the getter gives the new value back afterwards.
    void SetEffectsVolume(float volume) override { mLog.Add("SetEffectsVolume", volume), effectsVolume = volume; }
    float GetMusicVolume() override { return musicVolume; }
    void SetMusicVolume(float volume) override { mLog.Add("SetMusicVolume", volume), musicVolume = volume; }
    int32_t GetAimSensitivity() override { return aimSensitivity; }
    void SetAimSensitivity(int32_t value) override { mLog.Add("SetAimSensitivity", value), aimSensitivity = value; }
    int32_t GetControlType() override { return controlType; }
    void SetControlType(int32_t type) override { mLog.Add("SetControlType", type), controlType = type; }
    int32_t GetLanguage() override { return language; }

    // Every attempt is logged, the unfinished ones too: with loadsPending at 2 the answers are
    // false, false, true, and the log holds three lines.
    bool LoadWorld(const char* path, bool uiWorld) override {
        mLog.Add("LoadWorld", path, uiWorld);
        if (loadsPending > 0) {
            --loadsPending;
            return false;
        }
        return true;
    }
    void UnloadWorld() override { mLog.Add("UnloadWorld"); }
    void UpdateWorld(float dt) override { mLog.Add("UpdateWorld", dt); }
    void ReleaseLevel() override { mLog.Add("ReleaseLevel"); }
    void ReleaseGiblets() override { mLog.Add("ReleaseGiblets"); }
    // The cell is written even when the answer is false, so a caller must go by the return value.
    bool FindPlayerStart(int32_t* cellX, int32_t* cellY) override {
        *cellX = startX;
        *cellY = startY;
        return hasPlayerStart;
    }
    VRDX::PVector3 GetLevelOrigin() override { return origin; }
    void SetMenuCamera(const cCameraTransform& transform) override {
        // Only the position reaches the log; the whole transform is kept in menuCamera.
        mLog.Add("SetMenuCamera", transform.position);
        menuCamera = transform;
    }
    // The address of an int posing as a camera system: it may be passed on and compared, but never
    // dereferenced.
    cCameraSystem* GetWorldCameras() override { return (cCameraSystem*)&mCameras; }

    void StartIOThread() override { mLog.Add("StartIOThread"); }
    void StopIOThread() override { mLog.Add("StopIOThread"); }

    void PrepareHeaps() override { mLog.Add("PrepareHeaps"); }
    void OptimiseGlobalDatabase() override { mLog.Add("OptimiseGlobalDatabase"); }
    void SetFaderLevel(float level) override { mLog.Add("SetFaderLevel", level); }
    void ResetFade() override { mLog.Add("ResetFade"); }
    void SetLevelNumber(int32_t level) override { mLog.Add("SetLevelNumber", level); }
    void SetDifficulty(int32_t difficulty) override { mLog.Add("SetDifficulty", difficulty); }
    int32_t GetLevelNumber() override { return levelNumber; }
    int32_t GetDifficulty() override { return difficulty; }
    void RequestQuit() override { mLog.Add("RequestQuit"); }

    // Names the token's address for the log, as a bare address would differ from run to run.
    void LabelCameras() { mLog.Label(&mCameras, "worldCameras"); }

    // At 8 the manager updates the world behind the menus, so UpdateWorld lines appear unless a
    // test lowers it.
    int32_t startupStep = 8;
    // The save notice is not made until a test raises this above 6.
    int32_t loadState = 0;
    bool giblets = false;
    bool saveFlagA = false;
    bool saveFlagB = false;
    int loadsPending = 0;                       // LoadWorld answers false this many times first
    bool hasPlayerStart = true;
    // The two cells differ, as do the origin's x and z, so swapped axes show: the right camera is
    // at x 17, z 29, while swapped cells would give 19 and 27.
    int32_t startX = 3;
    int32_t startY = 4;
    VRDX::PVector3 origin = VRDX::PVector3(10.0f, 0.5f, 20.0f);
    cCameraTransform menuCamera;
    std::deque<std::u16string> strings;
    // Numbers that answer a word of the test's instead of "string <n>" (null: the table lacks the number).
    std::map<uint32_t, const char16_t*> words;
    float effectsVolume = 1.0f;
    float musicVolume = 1.0f;
    int32_t aimSensitivity = 150;
    int32_t controlType = 3;
    int32_t language = 0;
    int32_t levelNumber = 0;                    // the choice in force
    int32_t difficulty = 1;

private:
    cCallLog& mLog;
    int mCameras = 0;                           // a token standing for the world's cameras
};

// The session as the manager sees it: every message, with the byte that message 10 points at.
class cRecordingSession final : public cStateMachine {
public:
    explicit cRecordingSession(cCallLog& log) : mLog(log) {}
    void HandleMessage(uint32_t message, uintptr_t param) override {
        if (message == 10) {
            // The parameter is an address, so the byte behind it is read at once. The cast makes
            // it log as a number, not as a character; leaving play gives 1.
            mLog.Add("Session 10 byte", (int32_t) * (const uint8_t*)param);
        } else {
            mLog.Add("Session", message, (uint64_t)param);
        }
    }

private:
    cCallLog& mLog;
};

// A text and an image of the save notice.
class cRecordingImage final : public cUIImageLink {
public:
    explicit cRecordingImage(cCallLog& log) : mLog(log) {}
    void CreateDefault() override { mLog.Add("NoticeImage CreateDefault"); }
    // The notice image takes no databases; only the background is given any.
    bool AddDatabase(VRDX::PDatabase*) override { return false; }
    void Render() override { mLog.Add("NoticeImage Render"); }

private:
    cCallLog& mLog;
};

class cRecordingBackground final : public cUIImageLink {
public:
    explicit cRecordingBackground(cCallLog& log) : mLog(log) {}
    void CreateDefault() override { mLog.Add("Background CreateDefault"); }
    void Update(float dt) override { mLog.Add("Background Update", dt); }
    bool AddDatabase(VRDX::PDatabase*) override {
        // Keeps the background's limit: given 161 databases, the last is refused and count stays
        // at 160. The pointers are not looked at, so a test may pass any.
        if (count == 160) {
            return false;
        }
        ++count;
        return true;
    }
    int count = 0;

private:
    cCallLog& mLog;
};

class ScreensFixture : public testing::Test {
protected:
    ScreensFixture() {
        context.LabelCameras();
        log.Label(&manager, "manager");
        // A local is enough, since Bind and BindElements copy the structs; only the objects they
        // point at must outlive the manager's use of them.
        cScreenBinding binding;
        binding.roles = roles.Roles();
        binding.context = &context;
        binding.settings = &settings;
        manager.Bind(binding);
        cScreenElements elements;
        // The databases stay at null with a count of 0, so AttachSession adds none unless a test
        // binds its own elements.
        elements.background = &background;
        elements.noticeImage = &noticeImage;
        elements.noticeText = &noticeText;
        manager.BindElements(elements);
    }

    // A recording screen put in a group (the group's first screen, or chained after the last one).
    cRecordingScreen& AddScreen(int32_t row, const char* name, int transitionSteps = 1) {
        // Each screen has its own allocation, so returned references and the groups' pointers
        // survive the vector's growth.
        screens.push_back(std::make_unique<cRecordingScreen>(log, name));
        cRecordingScreen& screen = *screens.back();
        screen.transitionSteps = transitionSteps;
        cScreenGroup& group = manager.GetGroup(row);
        if (group.GetFirstScreen() == nullptr) {
            group.SetScreen(&screen);
        } else {
            // The cast holds only while the group's chain is made of recording screens; do not add
            // to a group that already has a screen of another type.
            cRecordingScreen* last = static_cast<cRecordingScreen*>(group.GetFirstScreen());
            while (last->GetNextScreen() != nullptr) {
                last = static_cast<cRecordingScreen*>(last->GetNextScreen());
            }
            last->SetNext(&screen);
        }
        return screen;
    }

    // Makes a row current the way the game does: a jump, then frames until the change has happened.
    void GoTo(int32_t row) {
        // An element of GROUP_IDS serves as the record, as a jump reads just the id at its start.
        // The jump is lost if the manager is not started or a change is under way.
        manager.HandleMessage(cScreenMessages::MSG_JUMP, (uintptr_t)&cScreenManager::GROUP_IDS[row]);
        // Also waits for the request byte to clear, or the next GoTo would be ignored. Screens
        // that need more than ten frames to leave make the assertion below fail.
        for (int i = 0; i < 10 && (!manager.IsCurrentRow(row) || manager.IsChangeRequested()); ++i) {
            manager.UpdateInput(0.1f, nullptr);
        }
        // A fatal assertion in a helper returns from the helper only; the calling test runs on.
        ASSERT_TRUE(manager.IsCurrentRow(row));
    }

    // n frames of the manager's input step.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // There is no input device here, so screens used with this must cope with null.
            manager.UpdateInput(0.1f, nullptr);
        }
    }

    // NO_ROW when the current id is not in the table.
    int32_t CurrentRow() const { return cScreenManager::FindRow(manager.GetCurrentStateId()); }

    // Compares whole lines, arguments included, so a name alone does not match a call logged with
    // values.
    int Count(const std::string& line) const { return (int)std::count(log.calls.begin(), log.calls.end(), line); }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    // The position of the first line equal to line, or -1.
    int IndexOf(const std::string& line) const {
        // Finds the first match only. When comparing positions, check that both lines exist, since
        // -1 sorts before every real position.
        auto found = std::find(log.calls.begin(), log.calls.end(), line);
        return found == log.calls.end() ? -1 : (int)(found - log.calls.begin());
    }

    // Must stay the first member: the recorders below take a reference to it when they are built,
    // and members are destroyed in reverse order, so it also outlives them.
    cCallLog log;
    cRecordingRoles roles{log};
    cRecordingScreenContext context{log};
    cRecordingSession session{log};
    cRecordingBackground background{log};
    cRecordingImage noticeImage{log};
    cRecordingText noticeText;
    cGameSettings settings;
    cScreenManager manager;
    std::vector<std::unique_ptr<cRecordingScreen>> screens;
};
