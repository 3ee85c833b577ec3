/*
 * Forwards the front-end pages' questions and commands to live game objects and caches no answers.
 * Bind must run first, because the game pointer is used without a check; the zombie manager and
 * post effects may be null.
 */
#include "game/app/cGameFrontEndLink.h"

#include "game/core/game/cGame.h"
#include "game/world/effects/cPostEffects.h"
#include "game/zombies/cZombieManager.h"

int32_t cGameFrontEndLink::GetPlayersMode() { return mpGame->GetSettings().playersMode; }

int32_t cGameFrontEndLink::GetLevelKind() { return mpGame->GetSettings().levelKind; }

int32_t cGameFrontEndLink::GetDifficulty() { return mpGame->GetWorld().mDifficulty; }

int32_t cGameFrontEndLink::GetLevelIndex() { return mpGame->GetWorld().mLevelNumber; }

uint64_t cGameFrontEndLink::GetPendingScore() { return mpGame->GetSaveGame().GetPendingScore(); }

void cGameFrontEndLink::SetPendingScore(uint64_t score) { mpGame->GetSaveGame().SetPendingScore(score); }

void cGameFrontEndLink::SetMusicScale(float scale) { mpGame->GetSound().SetMusicScale(scale); }

void cGameFrontEndLink::PlayMusicTrack(const char* cue) { mpGame->GetContext().PlayMusicTrack(cue); }

void cGameFrontEndLink::StopAllZombies() {
    // With no zombie manager bound, the request does nothing.
    if (mpZombies != nullptr) {
        mpZombies->StopAll();
    }
}

cSteamLeaderboard* cGameFrontEndLink::GetLeaderboard() { return &mpGame->GetLeaderboards(); }

VRDX::PTexture* cGameFrontEndLink::GetCaptureTexture() {
    // Null tells the caller that no post effects are bound.
    return mpPost != nullptr ? mpPost->GetCaptureTarget() : nullptr;
}
