#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"

class cEntity;
class cModelInstance;
class cPlayer;
class cPlayerBodyOwner;
class cWeapon;

/*
===============================================================================

    cWeaponHolder

    What a weapon asks of the one who holds it, and the weapon manager of
    the ones who may pick weapons up: the holder as an entity (position,
    facing, hits), its player slot (0 or 1: rumble pads, credited kills),
    its body model (the hand bone, the melee swing; null without one),
    the rampage power-up, the weapon switch a spent weapon asks for, the
    forced strafe of the brain gun's suck, the score popup of a kill, the
    hand-over of a weapon walked over or given at the start, the
    player record the roles name it by (projectile owners, kill credit)
    and the body owner the weapon-use states ask (cPlayerBodyOwner).
    The players answer it (cPlayer); tests may give their own.

        weapon.AttachToHolder(&player);         // a cPlayer is a holder
        binding.players = &playerManager;       // the manager answers the holders by slot

    Main thread only.

===============================================================================
*/
class cWeaponHolder {
public:
    virtual cPlayer* GetHolderPlayer() = 0;
    // The holder as the owner of the body that uses its weapons.
    virtual cPlayerBodyOwner* GetHolderBody() = 0;
    virtual cEntity& GetHolderEntity() = 0;
    virtual int32_t GetHolderSlot() const = 0;
    // The body's model (null without one) and whether it stands placed in the world.
    virtual cModelInstance* GetHolderBodyModel() const = 0;
    virtual bool IsHolderBodyPlaced() const = 0;
    virtual bool IsHolderInRampage() const = 0;
    virtual void AskWeaponSwitch() = 0;
    virtual void SetHolderForcedStrafe(bool on) = 0;
    virtual void PostHolderScore(int32_t score, const VRDX::PVector3& position) = 0;
    // The weapon handed over (forced: without the refusal rules); false when refused.
    virtual bool TakeWeapon(cWeapon* weapon, bool forced) = 0;

protected:
    ~cWeaponHolder() = default;
};

// The holders a weapon manager hands weapons to and blasts may hurt, by player slot (0 and 1): null for a slot
// without a live holder.
class cWeaponHolders {
public:
    static constexpr int32_t SLOTS = 2;
    virtual cWeaponHolder* GetHolderInSlot(int32_t slot) = 0;

protected:
    ~cWeaponHolders() = default;
};
