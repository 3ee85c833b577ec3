#include "game/player/cPlayer.h"

#include "game/player/body/cWeaponUseState.h"

int32_t cPlayer::UpdateButtonState(bool now, uint8_t& latch) {
    const bool before = latch != 0;
    latch = now ? 1 : 0;
    if (now) {
        return before ? cWeaponUseState::BUTTON_HELD : cWeaponUseState::BUTTON_PRESSED;
    }
    return before ? cWeaponUseState::BUTTON_RELEASED : cWeaponUseState::BUTTON_IDLE;
}

void cPlayer::HandleInput(float dt, cPlayerInput* input) {}

bool cPlayer::KickInput(cPlayerInput* input) { return false; }

void cPlayer::Kick(float dt) {}

bool cPlayer::PickupWeapon(cWeapon* weapon, bool forced) { return false; }

void cPlayer::AddAmmo(int32_t amount) {}

void cPlayer::RequestWeaponSwitch(int32_t unused) {}
