#pragma once

// A started screen manager over recording seams (the owner of the screens under test, whose forward flag the
// slides read), the screens' environment recording into the same call log, and a recording screen in the
// start-up group that hears every message the manager forwards.

#include <gtest/gtest.h>

#include <string>

#include "game/core/screens/tests/ScreensFixture.h"
#include "game/ui/screens/cUIScreen.h"

class cRecordingScreenEnvironment final : public cUIScreenEnvironment {
public:
    explicit cRecordingScreenEnvironment(cCallLog& log) : mLog(log) {}
    void PlaySound(const char* event) override { mLog.Add("PlaySound", event); }
    bool GetChar(char*) override { return false; }

private:
    cCallLog& mLog;
};

class ScreensUIFixture : public ScreensFixture {
protected:
    ScreensUIFixture() {
        AddScreen(cScreenManager::ROW_STARTUP, "group");
        cScreenBinding binding = manager.GetBinding();
        binding.environment = &environment;
        manager.Bind(binding);
        manager.Init();
        log.Clear();
    }

    // The manager's forward flag: set by a message it forwards (40), cleared by back (21).
    void SetForward(bool forward) {
        manager.HandleMessage(forward ? cScreenMessages::MSG_MENU_PAGE : cScreenMessages::MSG_MENU_BACK, 0);
        ASSERT_EQ(manager.IsMessagePassed(), forward);
    }

    cRecordingScreenEnvironment environment{log};
};
