#include "game/player/body/cPlayerCharacter.h"

#include "game/player/character/cModelInstance.h"

// Stand-in locomotion until the body's own: the model's clips advance and the action states run.

void cPlayerCharacter::UpdateLocomotion(float dt) {
    if (mpModel != nullptr) {
        mpModel->UpdateAnimation();
    }
    UpdateAction(dt);
}

void cPlayerCharacter::UpdateFootfalls() {}

void cPlayerCharacter::UpdateSpeedTrail(float moveSpeed) {}

int32_t cPlayerCharacter::GetLocomotionAnim(int32_t slot, const cWeapon* weapon) const {
    return HoldAnimOf(weapon != nullptr ? weapon : GetHeldWeapon(), slot);
}

void cPlayerCharacter::UpdateAutomaticTurning(float dt) {}
