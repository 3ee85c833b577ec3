#include "game/app/cGameZombieLink.h"

#include "game/core/game/cGame.h"
#include "game/core/tweak/cCoreTweakables.h"

namespace {

const int32_t DANCE_ACHIEVEMENT = 4;

} // namespace

void cGameZombieLink::PlaySfx(const char* name) { (void)mpGame->mSound.PlaySfx(name); }

cTkSoundHandle cGameZombieLink::GetMusicEvent(const char* name) { return mpGame->mSound.GetMusicEvent(name); }

void cGameZombieLink::StartSound(const cTkSoundHandle& sound) { (void)cTkSoundEvent::Start(sound); }

void cGameZombieLink::StopSound(const cTkSoundHandle& sound) { (void)cTkSoundEvent::Stop(sound); }

void cGameZombieLink::SetSoundVolume(const cTkSoundHandle& sound, float volume) {
    (void)cTkSoundEvent::SetVolume(sound, volume);
}

void cGameZombieLink::FreeSound(const cTkSoundHandle& sound) {
    if (sound.IsValid()) {
        mpGame->mSound.FreeHandle(sound.index);
    }
}

float cGameZombieLink::GetMusicVolume() { return mpGame->mSound.GetMusicVolume(); }

void cGameZombieLink::SetMusicScale(float scale) { mpGame->mSound.SetMusicScale(scale); }

int32_t cGameZombieLink::StartRumbleTimed(int32_t pad, float strength, float seconds) {
    return pad < 0 ? -1 : mpGame->mInput.StartRumbleHeld((uint32_t)pad, strength, seconds);
}

void cGameZombieLink::StopRumble(int32_t& slot) { mpGame->mInput.StopRumble(slot); }

int32_t cGameZombieLink::StartRumble(int32_t pad, float strength, float seconds) {
    return pad < 0 ? -1 : mpGame->mInput.StartRumble((uint32_t)pad, strength, seconds);
}

bool cGameZombieLink::UpdateRumble(int32_t& slot, float strength, float seconds) {
    return mpGame->mInput.UpdateRumble(slot, strength, seconds);
}

void cGameZombieLink::CountDance() {
    if (tweak::bIsTutorial.GetBool()) {
        return;
    }
    (void)mpGame->mSaveGame.mProfile.IncrementCounter(cSteamGameLink::COUNTER_MURDER_DANCE_FLOOR);
    cSteamAchievements& achievements = mpGame->mAchievements;
    if (achievements.IsStatsReady() && !achievements.IsUnlocked(DANCE_ACHIEVEMENT)) {
        achievements.CheckAchievement(DANCE_ACHIEVEMENT);
    }
}

int32_t cGameZombieLink::GetGameMode() { return mpGame->mSettings.gameMode; }

bool cGameZombieLink::IsFrontEnd() { return mpGame->mWorld.IsUIWorld(); }

int32_t cGameZombieLink::GetPlayersMode() { return mpGame->GetPlayersMode(); }

bool cGameZombieLink::IsTutorial() { return tweak::bIsTutorial.GetBool(); }

void cGameZombieLink::SendScreenMessage(cScreenMessage message) {
    mpGame->GetScreenManager().HandleMessage(message.Id(), message.Param());
}

void cGameZombieLink::OfferAchievement(int32_t achievement, int32_t value) {
    mpGame->mAchievements.TryUnlock(value, achievement);
}

void cGameZombieLink::SendSessionMessage(cSessionMessage message) {
    mpGame->mSession.HandleMessage(message.Id(), message.Param());
}

void cGameZombieLink::AddKill(int32_t counter) { (void)mpGame->mSaveGame.mProfile.IncrementCounter(counter); }

void cGameZombieLink::AddKindKill(int32_t slot) { (void)mpGame->mSaveGame.mProfile.IncrementTenCounter(slot); }
