#pragma once

// The pages around play over the selection screens' fixture (a recording owner, context, sounds and a progress
// record) and a recording game link: plain fields for the finished game, its calls on the same log.

#include <string>

#include "game/ui/frontend/cFrontEndGameLink.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

class cRecordingGameLink final : public cFrontEndGameLink {
public:
    explicit cRecordingGameLink(cCallLog& log) : mLog(log) {}

    int32_t GetPlayersMode() override { return playersMode; }
    int32_t GetLevelKind() override { return levelKind; }
    int32_t GetDifficulty() override { return difficulty; }
    int32_t GetLevelIndex() override { return levelIndex; }
    uint64_t GetPendingScore() override { return pendingScore; }
    void SetPendingScore(uint64_t score) override { mLog.Add("SetPendingScore", score), pendingScore = score; }
    void SetMusicScale(float scale) override { musicScale = scale; }
    void PlayMusicTrack(const char* cue) override { mLog.Add("PlayMusicTrack", cue); }
    void StopAllZombies() override { mLog.Add("StopAllZombies"); }
    cSteamLeaderboard* GetLeaderboard() override { return leaderboard; }
    VRDX::PTexture* GetCaptureTexture() override { return capture; }
    cUnlockNoticeQueue* GetNotices() override { return notices; }

    int32_t playersMode = 0;
    int32_t levelKind = 0;
    int32_t difficulty = 1;
    int32_t levelIndex = 0;
    uint64_t pendingScore = 0;
    float musicScale = -1.0f;                   // -1: never set
    cSteamLeaderboard* leaderboard = nullptr;
    VRDX::PTexture* capture = nullptr;
    cUnlockNoticeQueue* notices = nullptr;

private:
    cCallLog& mLog;
};

class PagesFixture : public SelectionFixture {
protected:
    cRecordingGameLink game{log};
};
