/*
 * Gives the weapons their sounds, rumble, score pop-ups and kill counting through the bound game,
 * which Bind must set first. Sounds and rumbles come in two steps: a start call returns a handle
 * or slot, and the later adjusting calls need that value back.
 */
#include "game/app/cGameWeaponLink.h"

#include "game/core/game/cGame.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/player/cPlayer.h"

namespace {

const int32_t EXPLOSION_KILL_ACHIEVEMENT = 7;

} // namespace

int32_t cGameWeaponLink::GetGameMode() { return mpGame->GetSettings().gameMode; }

void cGameWeaponLink::PlaySfx(const char* name) { (void)mpGame->GetSound().PlaySfx(name); }

cTkSoundHandle cGameWeaponLink::PlaySound(const char* name) { return mpGame->GetSound().PlaySfx(name); }

void cGameWeaponLink::SetSoundParameter(const cTkSoundHandle& sound, float value) {
    (void)cTkSoundEvent::SetParameter(sound, value, 0);
}

void cGameWeaponLink::StopSound(const cTkSoundHandle& sound) { (void)cTkSoundEvent::Stop(sound); }

void cGameWeaponLink::SetSoundPitch(const cTkSoundHandle& sound, float octaves) {
    (void)cTkSoundEvent::SetPitch(sound, octaves);
}

void cGameWeaponLink::StartSound(const cTkSoundHandle& sound) { (void)cTkSoundEvent::Start(sound); }

int32_t cGameWeaponLink::StartRumble(int32_t pad, float strength, float seconds) {
    // A negative pad returns -1 without reaching the input device; a valid one returns the
    // device's own result.
    return pad < 0 ? -1 : mpGame->GetInput().StartRumble((uint32_t)pad, strength, seconds);
}

// The slot alone picks the rumble to change, so the pad is ignored.
void cGameWeaponLink::UpdateRumble(int32_t, int32_t& slot, float strength, float seconds) {
    (void)mpGame->GetInput().UpdateRumble(slot, strength, seconds);
}

// The kill's points go to the holder's HUD as its kill-score pop-up, which the score panel counts in.
void cGameWeaponLink::PostScorePopup(cPlayer* holder, int32_t score, const VRDX::PVector3& position) {
    // A kill without a holder posts no score.
    if (holder != nullptr) {
        holder->PostScorePopup(score, position.x, position.y, position.z);
    }
}

void cGameWeaponLink::CountExplosionKill() {
    // Tutorial kills leave before both the counter and the unlock attempt.
    if (tweak::bIsTutorial.GetBool()) {
        return;
    }
    // The counter stops rising past its limit (cProfile::IncrementCounter).
    (void)mpGame->GetSaveGame().mProfile.IncrementCounter(cSteamGameLink::COUNTER_DYNAMITE);
    // The increment's result is ignored, so the unlock is tried on each kill outside tutorials,
    // even with the counter at its limit.
    mpGame->GetAchievements().TryUnlock(0, EXPLOSION_KILL_ACHIEVEMENT);
}
