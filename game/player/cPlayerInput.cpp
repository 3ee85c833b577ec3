// A player's buttons, the kick and the player's side of weapon hand-over: the three edge-coded button states
// the weapon-use states read, remote detonation, the weapon drop, the kick and its one hit, taking an offered
// weapon, ammunition, and the switch away from a weapon that was used up or dropped.

#include <cmath>

#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/player/body/cWeaponUseState.h"
#include "game/player/cPlayer.h"
#include "game/player/binding/cPlayerBinding.h"
#include "game/player/cPlayerManager.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponSpawnPoint.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

using VRDX::PVector3;

namespace {

constexpr float KICK_RAISE = 0.1f;              // the probe's height above the player
constexpr float KICK_REACH = 0.5f;              // the probe ahead of the player
constexpr float KICK_RADIUS = 2.0f;
constexpr float KICK_GROUND_HEIGHT = 0.3f;      // a prop higher than this is not moved
constexpr float KICK_PUSH = 5.0f;               // along the kick, on the ground plane
constexpr float KICK_LIFT = 7.5f;
constexpr int32_t KICK_SWITCH_PROP_FIRST = 13;  // the switch-effect props are never moved
constexpr int32_t KICK_SWITCH_PROP_LAST = 18;
constexpr float HALF_PRESS = 0.5f;              // the secondary and dynamite buttons' threshold

bool PickupBothOfType(const cWeapon* offered, const cWeapon* held, int32_t type) {
    return offered->GetType() == type && held->GetType() == type;
}

} // namespace

int32_t cPlayer::UpdateButtonState(bool now, uint8_t& latch) {
    const bool before = latch != 0;
    latch = now ? 1 : 0;
    if (now) {
        return before ? cWeaponUseState::BUTTON_HELD : cWeaponUseState::BUTTON_PRESSED;
    }
    return before ? cWeaponUseState::BUTTON_RELEASED : cWeaponUseState::BUTTON_IDLE;
}

// ---------------------------------------------------------------------------------------------------------
// Buttons

void cPlayer::HandleInput(float dt, cPlayerInput* input) {
    if (input == nullptr) {
        return;
    }
    // 1. Remote detonation (an empty ring sets off nothing).
    if (input->ConsumeAction(cTkInputDevice::ACTION_REMOTE_DYNAMITE) != 0.0f) {
        const cPlayerBinding* binding = Binding();
        if (binding != nullptr && binding->roles.props != nullptr) {
            binding->roles.props->DetonateOldest(mRemoteExplosives);
        }
    }
    // 2. The rest only in the normal and the weapon-busy state.
    const int32_t state = mBody.GetActionState();
    if (state != cPlayerCharacter::STATE_NORMAL && state != cPlayerCharacter::STATE_WEAPON_BUSY) {
        return;
    }
    if (std::fabs(input->ConsumeAction(cTkInputDevice::ACTION_DROP_WEAPON)) > 0.0f) {
        mInventory.DropCurrentClass();
    }
    const bool primary = std::fabs(input->GetAction(cTkInputDevice::ACTION_FIRE_PRIMARY)) > 0.0f ||
                         std::fabs(input->GetAction(cTkInputDevice::ACTION_FIRE)) > 0.0f;
    const bool secondary = input->GetAction(cTkInputDevice::ACTION_FIRE_SECONDARY) > HALF_PRESS;
    const bool dynamite = input->GetAction(cTkInputDevice::ACTION_DYNAMITE) > HALF_PRESS;
    const bool now[BUTTON_COUNT] = {primary, secondary, dynamite};
    for (int32_t i = 0; i < BUTTON_COUNT; ++i) {
        mBody.SetButton(i, UpdateButtonState(now[i], mButtonLatches[i]));
    }
    if (std::fabs(input->ConsumeAction(cTkInputDevice::ACTION_KICK)) > 0.0f) {
        mKickTimer = 0.0f;
        (void)mBody.PlayKickSound();
    }
}

bool cPlayer::KickInput(cPlayerInput* input) {
    if (input == nullptr || std::fabs(input->ConsumeAction(cTkInputDevice::ACTION_KICK)) <= 0.0f) {
        return false;
    }
    // A press while kicking only sets the timer back: the hit comes KICK_HIT_TIME after the last press.
    mKickTimer = 0.0f;
    return mBody.PlayKickSound();
}

// ---------------------------------------------------------------------------------------------------------
// The kick

void cPlayer::Kick(float dt) {
    if (mBody.GetActionState() != cPlayerCharacter::STATE_KICKING) {
        return;
    }
    mKickTimer += dt;
    if (mKickTimer <= KICK_HIT_TIME || mBody.GetModel() == nullptr) {
        return;
    }
    // Once per kick.
    mKickTimer = KICK_TIMER_PARKED;
    const cPlayerBinding* binding = Binding();
    if (binding == nullptr || binding->roles.collision == nullptr) {
        return;
    }
    const cRoles& roles = binding->roles;
    const PVector3 origin = GetPosition() + PVector3(0.0f, KICK_RAISE, 0.0f);
    const PVector3 axis = mBody.GetModel()->GetTransform().col[2];
    PVector3 forward(axis.x, 0.0f, axis.z);
    if (forward.lengthSquared() > 0.0f) {
        forward.normalizeInPlace();
    }
    const PVector3 probe = origin + forward * KICK_REACH;
    const cPoolHandle<cEntity> found = roles.collision->FindKickable(probe, KICK_RADIUS);
    if (!found.IsValid()) {
        return;
    }
    cEntity* target = found.Get();
    if (target->IsKind(KIND_PROP)) {
        cPropState* prop = roles.props != nullptr ? roles.props->AsProp(target) : nullptr;
        if (prop == nullptr) {
            return;
        }
        const int32_t type = prop->type;
        if (target->GetPosition().y >= KICK_GROUND_HEIGHT ||
            (type >= KICK_SWITCH_PROP_FIRST && type <= KICK_SWITCH_PROP_LAST)) {
            return;
        }
        target->SetImpulse(forward.x * KICK_PUSH, KICK_LIFT, forward.z * KICK_PUSH);
        roles.props->KickProp(prop);
    } else if (target->IsKind(KIND_ZOMBIE)) {
        // The collision query answers props only today; a zombie it may answer later only complains.
        cZombie* zombie = roles.zombies != nullptr ? roles.zombies->AsZombie(target) : nullptr;
        if (zombie != nullptr) {
            roles.zombies->PlayKickedSound(zombie);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Weapon hand-over

bool cPlayer::PickupWeapon(cWeapon* weapon, bool forced) {
    if (weapon == nullptr) {
        return false;
    }
    const cWeapon* primary = mInventory.FindBestInSlot(cWeaponTypeInfo::CLASS_PRIMARY);
    const cWeapon* secondary = mInventory.FindBestInSlot(cWeaponTypeInfo::CLASS_SECONDARY);
    if (!forced && primary != nullptr) {
        // One bat of a kind in the hand is enough; a cricket bat is taken beside a baseball bat.
        if (PickupBothOfType(weapon, primary, cWeaponTypeInfo::TYPE_BASEBALLBAT) ||
            PickupBothOfType(weapon, primary, cWeaponTypeInfo::TYPE_CRICKETBAT)) {
            return false;
        }
        if (weapon->GetType() != cWeaponTypeInfo::TYPE_DYNAMITE && primary->GetType() == cWeaponTypeInfo::TYPE_GUN &&
            !primary->IsVisible() && secondary != nullptr && !secondary->IsVisible()) {
            return false;
        }
    }
    // Read before AddWeapon: a weapon merged into a held one goes back to its pool inside it.
    cWeaponSpawnPoint* point = weapon->GetSpawnPoint();
    bool taken = false;
    if (mInventory.AddWeapon(weapon, taken)) {
        weapon->AttachToHolder(this);
        if (point != nullptr) {
            point->ForgetWeapon();
        }
    }
    const cPlayerBinding* binding = Binding();
    if (taken && mAnnounceWeapons != 0 && binding != nullptr && binding->game != nullptr) {
        binding->game->PlaySfx("PickupWeapon");
    }
    return taken;
}

void cPlayer::AddAmmo(int32_t amount) {
    const cWeapon* current = mInventory.GetHeldWeapon();
    if (current != nullptr) {
        mInventory.AddCharge(current, amount);
    }
}

void cPlayer::RequestWeaponSwitch(int32_t) {
    mInventory.SelectBestOfCurrentClass();
    cWeaponUseState* use = mBody.GetUseState();
    if (use != nullptr) {
        if (mBody.GetActionState() == cPlayerCharacter::STATE_WEAPON_BUSY) {
            use->Cancel();
            mBody.SetActionState(use->GetNextActionState());
        }
        use->Leave();
    }
    mBody.RequestWeaponSwitch();
    for (uint8_t& latch : mButtonLatches) {
        latch = 0;
    }
}
