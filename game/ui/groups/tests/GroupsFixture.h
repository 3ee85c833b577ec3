#pragma once

// The user interface's 26 groups bound into a screen manager over the recording seams, with recording screens
// put in as first screens and the screens' sounds on the same call log.

#include "game/core/screens/tests/ScreensFixture.h"
#include "game/ui/cUserInterface.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/groups/cUIGroups.h"

class cRecordingScreenSounds final : public cUIScreenEnvironment {
public:
    explicit cRecordingScreenSounds(cCallLog& log) : mLog(log) {}
    void PlaySound(const char* event) override { mLog.Add("UISound", event); }
    bool GetChar(char*) override { return false; }

private:
    cCallLog& mLog;
};

class GroupsFixture : public ScreensFixture {
protected:
    GroupsFixture() {
        groups.Bind(manager);
        // The real release queue behind the image sets role, so a change of group empties it.
        cScreenBinding binding = manager.GetBinding();
        binding.roles.imageSets = &ui.GetImageSets();
        binding.environment = &sounds;
        manager.Bind(binding);
        cUIReleaseQueue::Get().Reset();
    }
    ~GroupsFixture() override {
        cUIReleaseQueue::Get().Reset();
    }

    // A recording screen as a page group's first screen.
    template <class tGroup>
    cRecordingScreen& FirstScreen(tGroup& group, const char* name, int transitionSteps = 1) {
        screens.push_back(std::make_unique<cRecordingScreen>(log, name));
        cRecordingScreen& screen = *screens.back();
        screen.transitionSteps = transitionSteps;
        group.SetFirstScreen(&screen);
        return screen;
    }

    // Starts the manager and brings the flow to a row, its in-transitions ended.
    void StartAt(int32_t row) {
        manager.Init();
        GoTo(row);
        Frames(3);
    }

    void Back() { manager.HandleMessage(cScreenMessages::MSG_MENU_BACK, 0); }

    cUserInterface ui;
    cRecordingScreenSounds sounds{log};
    cUIScreenGroups groups;
};
