#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"

class cEffectPool;
class cModelPool;
class cPlayerInput;
struct cPlayerBinding;
struct cPropHandleRing;

/*
===============================================================================

    cPlayerBodyOwner

    What a player's body, its weapon-use states and its weapon inventory
    ask of the player that owns them: the record's place and flags
    (controls locked, protected, out of play), its health restored at
    the end of a death, its slot, input and control type, the weapon
    switch a spent weapon asks for, the remote explosives and dynamite a
    throw fills and spends, and what the player's manager holds for the
    body (the player binding, the death and drop-in pools, the pad's
    rumble, the charge glow, the partner on a shared screen). Without a
    manager the binding and the pools are null and the rumble and glow
    do nothing.

    The players answer it (cPlayer); the body never sees the player
    record or its manager.

        body.Init(&player, &inventory, self, &characterPool, &trailPool);
        cPlayerBodyOwner* holder = weapon->GetHolderBody();

    Main thread only.

===============================================================================
*/
class cPlayerBodyOwner {
public:
    virtual VRDX::PVector3 GetPosition() const = 0;
    virtual void SetPosition(const VRDX::PVector3& position) = 0;
    virtual bool AreControlsLocked() const = 0;
    virtual void SetControlsLocked(bool locked) = 0;
    virtual bool IsProtected() const = 0;
    virtual void SetProtected(bool on) = 0;
    virtual bool IsOutOfPlay() const = 0;
    virtual void SetOutOfPlay(bool out) = 0;
    virtual void RestoreHealth() = 0;
    virtual int32_t GetPlayerIndex() const = 0;
    virtual cPlayerInput* GetInput() const = 0;
    // The pad's controls (no direction keys).
    virtual bool IsPadControlled() const = 0;
    virtual void RequestWeaponSwitch(int32_t unused = 0) = 0;
    virtual cPropHandleRing& GetRemoteExplosives() = 0;
    virtual VRDX::PVector3 GetOwnerMotion() const = 0;
    virtual float GetDynamite() const = 0;
    virtual void SetDynamite(float count) = 0;

    // The manager's part: null, or nothing done, without a manager.
    virtual const cPlayerBinding* GetBodyBinding() const = 0;
    virtual cModelPool* GetGrabbingHandsPool() = 0;
    virtual cModelPool* GetDropInPool(int32_t variant) = 0;
    virtual cEffectPool* GetDropInEffectPool() = 0;
    virtual void RumblePad(float strength, float seconds) = 0;
    virtual void SetChargeGlow(float glow) = 0;
    // The other player's record (null without one or a manager).
    virtual cPlayerBodyOwner* GetPartner() = 0;

protected:
    ~cPlayerBodyOwner() = default;
};
