/*
 * Passes the zombie code's requests on to the game object's services and keeps no state but the
 * game pointer. Bind must come first, as the methods that go through that pointer do not check it.
 * Starting, stopping and setting the volume of a sound need only the handle and go straight to
 * cTkSoundEvent, while music, freeing and rumble go through the game. The counting methods write
 * into the save game's profile.
 */
#include "game/app/cGameZombieLink.h"

#include "game/core/game/cGame.h"
#include "game/core/tweak/cCoreTweakables.h"

namespace {

const int32_t DANCE_ACHIEVEMENT = 4;

} // namespace

void cGameZombieLink::PlaySfx(const char* name) { (void)mpGame->GetSound().PlaySfx(name); }

cTkSoundHandle cGameZombieLink::GetMusicEvent(const char* name) { return mpGame->GetSound().GetMusicEvent(name); }

void cGameZombieLink::StartSound(const cTkSoundHandle& sound) { (void)cTkSoundEvent::Start(sound); }

void cGameZombieLink::StopSound(const cTkSoundHandle& sound) { (void)cTkSoundEvent::Stop(sound); }

void cGameZombieLink::SetSoundVolume(const cTkSoundHandle& sound, float volume) {
    (void)cTkSoundEvent::SetVolume(sound, volume);
}

void cGameZombieLink::FreeSound(const cTkSoundHandle& sound) {
    // An invalid handle has no index to give back, so it is ignored and callers need not check
    // first.
    if (sound.IsValid()) {
        mpGame->GetSound().FreeHandle(sound.index);
    }
}

float cGameZombieLink::GetMusicVolume() { return mpGame->GetSound().GetMusicVolume(); }

void cGameZombieLink::SetMusicScale(float scale) { mpGame->GetSound().SetMusicScale(scale); }

int32_t cGameZombieLink::StartRumbleTimed(int32_t pad, float strength, float seconds) {
    // A negative pad stands for no pad. It has to be caught before the cast, which would turn -1
    // into 4294967295; the caller gets -1 in place of a slot.
    return pad < 0 ? -1 : mpGame->GetInput().StartRumbleHeld((uint32_t)pad, strength, seconds);
}

void cGameZombieLink::StopRumble(int32_t& slot) { mpGame->GetInput().StopRumble(slot); }

int32_t cGameZombieLink::StartRumble(int32_t pad, float strength, float seconds) {
    return pad < 0 ? -1 : mpGame->GetInput().StartRumble((uint32_t)pad, strength, seconds);
}

bool cGameZombieLink::UpdateRumble(int32_t& slot, float strength, float seconds) {
    return mpGame->GetInput().UpdateRumble(slot, strength, seconds);
}

void cGameZombieLink::CountDance() {
    // Leaving here keeps tutorial dances out of both the counter and the achievement check.
    if (tweak::bIsTutorial.GetBool()) {
        return;
    }
    (void)mpGame->GetSaveGame().mProfile.IncrementCounter(cSteamGameLink::COUNTER_MURDER_DANCE_FLOOR);
    cSteamAchievements& achievements = mpGame->GetAchievements();
    // The counter has already gone up by now, so a dance still counts when the stats are not ready
    // or the achievement is already unlocked; only the check is skipped.
    if (achievements.IsStatsReady() && !achievements.IsUnlocked(DANCE_ACHIEVEMENT)) {
        achievements.CheckAchievement(DANCE_ACHIEVEMENT);
    }
}

int32_t cGameZombieLink::GetGameMode() { return mpGame->GetSettings().gameMode; }

bool cGameZombieLink::IsFrontEnd() { return mpGame->GetWorld().IsUIWorld(); }

int32_t cGameZombieLink::GetPlayersMode() { return mpGame->GetPlayersMode(); }

bool cGameZombieLink::IsTutorial() { return tweak::bIsTutorial.GetBool(); }

void cGameZombieLink::SendScreenMessage(cScreenMessage message) {
    mpGame->GetScreenManager().HandleMessage(message.Id(), message.Param());
}

void cGameZombieLink::OfferAchievement(int32_t achievement, int32_t value) {
    // TryUnlock takes the value first and the achievement second, the reverse of this method. Both
    // are plain integers, so the compiler would not notice a swap.
    mpGame->GetAchievements().TryUnlock(value, achievement);
}

void cGameZombieLink::SendSessionMessage(cSessionMessage message) {
    mpGame->GetSession().HandleMessage(message.Id(), message.Param());
}

void cGameZombieLink::AddKill(int32_t counter) { (void)mpGame->GetSaveGame().mProfile.IncrementCounter(counter); }

void cGameZombieLink::AddKindKill(int32_t slot) { (void)mpGame->GetSaveGame().mProfile.IncrementTenCounter(slot); }
