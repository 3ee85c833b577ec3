#include "game/app/cGameHudLink.h"

#include "game/core/game/cGame.h"

void cGameHudLink::PlaySound(const char* event) { (void)mpGame->mSound.PlaySfx(event); }

cTkSoundHandle cGameHudLink::StartSound(const char* event) { return mpGame->mSound.PlaySfx(event); }

void cGameHudLink::StopSound(const cTkSoundHandle& sound) { (void)cTkSoundEvent::Stop(sound); }

bool cGameHudLink::IsSoundPlaying(const cTkSoundHandle& sound) { return cTkSoundEvent::IsPlaying(sound); }

const char16_t* cGameHudLink::GetString(uint32_t index) {
    const char16_t* text = mpGame->mStrings.GetString(index);
    return text != nullptr ? text : u"";
}

void cGameHudLink::SendSessionMessage(cSessionMessage message) {
    mpGame->mSession.HandleMessage(message.Id(), message.Param());
}

bool cGameHudLink::IsScoreMarkerSet() { return mpGame->mDebugFlags[cGame::DEBUG_SCORE] != 0; }

bool cGameHudLink::IsGameOverShown() { return mpGame->mGameOverShown != 0; }

bool cGameHudLink::IsMenuBackgroundLevel() { return mpGame->mWorld.IsUIWorld(); }

uint64_t cGameHudLink::GetLevelRecord() {
    const cProfile& profile = mpGame->mSaveGame.mProfile;
    const cGameSettings& settings = mpGame->mSettings;
    const int32_t level = GetLevelIndex();
    if (settings.playersMode == PLAYERS_MODE_COOP) {
        return profile.GetLevelScoreB(level, GetDifficulty());
    }
    if (settings.levelKind == LEVEL_KIND_CHALLENGE) {
        return profile.GetChallengeScore(level);
    }
    return profile.GetLevelScore(level, GetDifficulty());
}

int32_t cGameHudLink::GetDifficulty() { return mpGame->GetDifficulty(); }

int32_t cGameHudLink::GetLevelIndex() { return mpGame->GetLevelIndex(); }

cProfile* cGameHudLink::GetProfile() { return &mpGame->mSaveGame.mProfile; }

uint8_t cGameHudLink::GetViewFlags() { return mpGame->mCameraSystem.GetViewFlags(); }
