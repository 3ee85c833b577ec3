/*
 * Passes the players' reads, setting changes, messages, sounds and rumble to the bound game. Bind
 * must have run before the first call, because the pointer is used unchecked.
 */
#include "game/app/cGamePlayerLink.h"

#include "game/core/game/cGame.h"
#include "game/core/tweak/cCoreTweakables.h"

bool cGamePlayerLink::IsPaused() { return mpGame->GetSession().IsPaused(); }

uint8_t cGamePlayerLink::GetViewFlags() { return mpGame->GetCameraSystem().GetViewFlags(); }

bool cGamePlayerLink::IsWeaponDebugOn() { return mpGame->IsDebugFlagSet(cGame::DEBUG_WEAPON); }

int32_t cGamePlayerLink::GetControlType() { return mpGame->GetControlType(); }

int32_t cGamePlayerLink::GetMouseSensitivity() { return mpGame->GetAimSensitivity(); }

int32_t cGamePlayerLink::GetPlayersMode() { return mpGame->GetPlayersMode(); }

void cGamePlayerLink::SetMouseSensitivity(int32_t sensitivity) { mpGame->SetAimSensitivity(sensitivity); }

void cGamePlayerLink::SendScreenMessage(cScreenMessage message) {
    mpGame->GetScreenManager().HandleMessage(message.Id(), message.Param());
}

// The handle is dropped, so the caller cannot stop this sound later.
void cGamePlayerLink::PlaySfx(const char* name) { (void)mpGame->GetSound().PlaySfx(name); }

int32_t cGamePlayerLink::GetDifficulty() { return mpGame->GetDifficulty(); }

int32_t cGamePlayerLink::GetGameMode() { return mpGame->GetSettings().gameMode; }

void cGamePlayerLink::StartRumble(int32_t pad, float strength, float seconds) {
    // A negative pad gets no rumble. The test has to come before the cast, which would turn -1
    // into 4294967295.
    if (pad >= 0) {
        (void)mpGame->GetInput().StartRumble((uint32_t)pad, strength, seconds);
    }
}
