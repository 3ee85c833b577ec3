#pragma once

#include "game/core/flow/cStateMachine.h"
#include "game/core/screens/cScreenManagerLink.h"
#include "testing/game/cCallLog.h"

// A screen manager that records what the game asks of it (in the services' call log) and answers the
// group question as the test says.
class RecordingScreens final : public cScreenManagerLink {
public:
    explicit RecordingScreens(cCallLog& log) : mLog(log) {}

    cStateMachine& GetMachine() override { return machine; }
    void Init() override { mLog.Add("ScreensInit"); }
    void AttachSession(cGameSession* session) override { mLog.Add("ScreensAttachSession", (const void*)session); }
    void UpdateInput(float dt, cTkInputDevice* input) override { mLog.Add("ScreensUpdateInput", dt); }
    void Render() override { mLog.Add("ScreensRender"); }
    bool IsPlayOrLevelLoadCurrent() override {
        mLog.Add("ScreensAskGroup");
        return playOrLevelLoad;
    }
    bool PrepareShutdown() override {
        mLog.Add("ScreensPrepareShutdown");
        return true;
    }
    void Shutdown() override { mLog.Add("ScreensShutdown"); }

    cStateMachine machine;
    bool playOrLevelLoad = false;

private:
    cCallLog& mLog;
};
