/*
 * Serves props and pick-ups from one bound game, which must be set before the first call. Named
 * sounds go through the game's sound manager; once a caller holds a handle, its later calls go
 * directly to cTkSoundEvent, so the caller has to keep the handle for as long as it wants control.
 */
#include "game/app/cGamePropLink.h"

#include "game/core/game/cGame.h"

void cGamePropLink::PlaySfx(const char* name) { (void)mpGame->GetSound().PlaySfx(name); }

cTkSoundHandle cGamePropLink::PlaySound(const char* name) { return mpGame->GetSound().PlaySfx(name); }

void cGamePropLink::StopSound(const cTkSoundHandle& sound) { (void)cTkSoundEvent::Stop(sound); }

void cGamePropLink::StartRumble(int32_t pad, float strength, float seconds) {
    // Negative pads are dropped before the unsigned cast, which would make them huge pad numbers.
    if (pad >= 0) {
        (void)mpGame->GetInput().StartRumble((uint32_t)pad, strength, seconds);
    }
}

int32_t cGamePropLink::GetPlayersMode() { return mpGame->GetPlayersMode(); }

VRDX::PVector3 cGamePropLink::GetLightColour(const VRDX::PVector3& position) {
    return mpGame->GetWorld().GetLevel().SampleLightColour(position);
}

// ----- Behaviour.

void cGamePropLink::SetSoundParameter(const cTkSoundHandle& sound, float value) {
    (void)cTkSoundEvent::SetParameter(sound, value, 0);
}

// Works on a handle the caller already holds, whereas PlaySound goes by name and returns one.
void cGamePropLink::StartSound(const cTkSoundHandle& sound) { (void)cTkSoundEvent::Start(sound); }

void cGamePropLink::SendScreenMessage(cScreenMessage message) {
    mpGame->GetScreenManager().HandleMessage(message.Id(), message.Param());
}

void cGamePropLink::SendSessionMessage(cSessionMessage message) {
    mpGame->GetSession().HandleMessage(message.Id(), message.Param());
}

// ----- Switches.

void cGamePropLink::SetSoundVolume(const cTkSoundHandle& sound, float volume) {
    (void)cTkSoundEvent::SetVolume(sound, volume);
}

bool cGamePropLink::IsSoundPlaying(const cTkSoundHandle& sound) { return cTkSoundEvent::IsPlaying(sound); }

bool cGamePropLink::IsGamePaused() { return mpGame->GetSession().IsPaused(); }
// ----- The pick-ups' texts.

const char16_t* cGamePropLink::GetText(uint32_t number) { return mpGame->GetStrings().GetString(number); }
