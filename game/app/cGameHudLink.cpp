/*
 * Turns the HUD's calls into calls on the bound game and stores only the game pointer, so answers
 * follow the game's state at the moment of asking. Bind must come first, as the pointer is used
 * unchecked. A looping sound is run by the handle StartSound returns, which IsSoundPlaying and
 * StopSound take without going through the game.
 */
#include "game/app/cGameHudLink.h"

#include "game/core/game/cGame.h"

void cGameHudLink::PlaySound(const char* event) { (void)mpGame->GetSound().PlaySfx(event); }

cTkSoundHandle cGameHudLink::StartSound(const char* event) { return mpGame->GetSound().PlaySfx(event); }

void cGameHudLink::StopSound(const cTkSoundHandle& sound) { (void)cTkSoundEvent::Stop(sound); }

bool cGameHudLink::IsSoundPlaying(const cTkSoundHandle& sound) { return cTkSoundEvent::IsPlaying(sound); }

const char16_t* cGameHudLink::GetString(uint32_t index) {
    const char16_t* text = mpGame->GetStrings().GetString(index);
    // A missing text becomes an empty string, so callers can read the result without a null check.
    return text != nullptr ? text : u"";
}

void cGameHudLink::SendSessionMessage(cSessionMessage message) {
    mpGame->GetSession().HandleMessage(message.Id(), message.Param());
}

bool cGameHudLink::IsScoreMarkerSet() { return mpGame->IsDebugFlagSet(cGame::DEBUG_SCORE); }

bool cGameHudLink::IsGameOverShown() { return mpGame->GetGameOverMark() != 0; }

bool cGameHudLink::IsMenuBackgroundLevel() { return mpGame->GetWorld().IsUIWorld(); }

uint64_t cGameHudLink::GetLevelRecord() {
    const cProfile& profile = mpGame->GetSaveGame().mProfile;
    const cGameSettings& settings = mpGame->GetSettings();
    const int32_t level = GetLevelIndex();
    // Co-op is tested first, so a co-op challenge takes its record from here and not from the
    // challenge scores.
    if (settings.playersMode == PLAYERS_MODE_COOP) {
        return profile.GetLevelScoreB(level, GetDifficulty());
    }
    if (settings.levelKind == LEVEL_KIND_CHALLENGE) {
        // Challenge records are looked up by level alone; difficulty plays no part.
        return profile.GetChallengeScore(level);
    }
    return profile.GetLevelScore(level, GetDifficulty());
}

int32_t cGameHudLink::GetDifficulty() { return mpGame->GetDifficulty(); }

int32_t cGameHudLink::GetLevelIndex() { return mpGame->GetLevelIndex(); }

cProfile* cGameHudLink::GetProfile() { return &mpGame->GetSaveGame().mProfile; }

uint8_t cGameHudLink::GetViewFlags() { return mpGame->GetCameraSystem().GetViewFlags(); }
