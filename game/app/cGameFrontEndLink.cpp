#include "game/app/cGameFrontEndLink.h"

#include "game/core/game/cGame.h"
#include "game/world/effects/cPostEffects.h"
#include "game/zombies/cZombieManager.h"

int32_t cGameFrontEndLink::GetPlayersMode() { return mpGame->mSettings.playersMode; }

int32_t cGameFrontEndLink::GetLevelKind() { return mpGame->mSettings.levelKind; }

int32_t cGameFrontEndLink::GetDifficulty() { return mpGame->mWorld.mDifficulty; }

int32_t cGameFrontEndLink::GetLevelIndex() { return mpGame->mWorld.mLevelNumber; }

uint64_t cGameFrontEndLink::GetPendingScore() { return mpGame->mSaveGame.GetPendingScore(); }

void cGameFrontEndLink::SetPendingScore(uint64_t score) { mpGame->mSaveGame.SetPendingScore(score); }

void cGameFrontEndLink::SetMusicScale(float scale) { mpGame->mSound.SetMusicScale(scale); }

void cGameFrontEndLink::PlayMusicTrack(const char* cue) { mpGame->mContext.PlayMusicTrack(cue); }

void cGameFrontEndLink::StopAllZombies() {
    if (mpZombies != nullptr) {
        mpZombies->StopAll();
    }
}

cSteamLeaderboard* cGameFrontEndLink::GetLeaderboard() { return &mpGame->mLeaderboards; }

VRDX::PTexture* cGameFrontEndLink::GetCaptureTexture() {
    return mpPost != nullptr ? mpPost->GetCaptureTarget() : nullptr;
}
