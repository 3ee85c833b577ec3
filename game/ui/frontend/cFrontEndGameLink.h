#pragma once

#include <cstdint>

class cSteamLeaderboard;
class cUnlockNoticeQueue;
namespace VRDX {
class PTexture;
}

/*
===============================================================================

    cFrontEndGameLink

    What the pages around play (loading, score upload, unlock notices,
    high-score entry, leaderboards, music) ask of the game beyond the
    screen manager's binding: the finished game's settings (players mode,
    level kind, difficulty, the played level index level x 4 + mode), the
    finished game's pending score, the sound manager's music scale, the
    music cues and the zombies' sounds, the program's leaderboard object,
    the post-processing chain's capture texture and the unlock notices
    waiting for the post-game page.

    The program binds one over the game object (game/app); tests bind a
    recording one. A page without a link plays a one-player normal game
    of level 0 with nothing pending, no leaderboard and no notices.

        page.SetGame(&link);                    // before the manager's Init

===============================================================================
*/
class cFrontEndGameLink {
public:
    virtual int32_t GetPlayersMode() = 0;       // ePlayersMode
    virtual int32_t GetLevelKind() = 0;         // eLevelKind
    virtual int32_t GetDifficulty() = 0;        // eDifficulty
    virtual int32_t GetLevelIndex() = 0;        // the played level, level x 4 + mode
    virtual uint64_t GetPendingScore() = 0;
    virtual void SetPendingScore(uint64_t score) = 0;
    virtual void SetMusicScale(float scale) = 0;
    virtual void PlayMusicTrack(const char* cue) = 0;   // that cue starts, the other music stops
    virtual void StopAllZombies() = 0;          // the horde's loop sounds of the background level
    virtual cSteamLeaderboard* GetLeaderboard() = 0;    // null: no leaderboards
    virtual VRDX::PTexture* GetCaptureTexture() = 0;    // null: nothing captured
    virtual cUnlockNoticeQueue* GetNotices() = 0;       // null: no notices

    virtual ~cFrontEndGameLink() = default;
};
