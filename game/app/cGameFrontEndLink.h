#pragma once

#include "game/ui/frontend/cFrontEndGameLink.h"

class cGame;
class cPostEffects;
class cUnlockNoticeQueue;
class cZombieManager;

/*
===============================================================================

    cGameFrontEndLink

    The pages around play over the game object: the game settings and
    the world's difficulty and level number, the save device's pending
    score, the sound manager's music scale, the music cues, the zombie
    manager's loop sounds, the game's leaderboard object, the world
    objects' post-processing capture and the user interface's unlock
    notices.

        cGameFrontEndLink link;
        link.Bind(cGame::Get(), &zombieManager, &world.GetPostEffects(), &ui.GetUnlockNotices());

===============================================================================
*/
class cGameFrontEndLink final : public cFrontEndGameLink {
public:
    void Bind(cGame& game, cZombieManager* zombies, cPostEffects* post, cUnlockNoticeQueue* notices) {
        mpGame = &game;
        mpZombies = zombies;
        mpPost = post;
        mpNotices = notices;
    }

    int32_t GetPlayersMode() override;
    int32_t GetLevelKind() override;
    int32_t GetDifficulty() override;
    int32_t GetLevelIndex() override;
    uint64_t GetPendingScore() override;
    void SetPendingScore(uint64_t score) override;
    void SetMusicScale(float scale) override;
    void PlayMusicTrack(const char* cue) override;
    void StopAllZombies() override;
    cSteamLeaderboard* GetLeaderboard() override;
    VRDX::PTexture* GetCaptureTexture() override;
    cUnlockNoticeQueue* GetNotices() override { return mpNotices; }

private:
    cGame* mpGame = nullptr;
    cZombieManager* mpZombies = nullptr;
    cPostEffects* mpPost = nullptr;
    cUnlockNoticeQueue* mpNotices = nullptr;
};
