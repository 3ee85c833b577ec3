#pragma once

#include <cstdint>

#include "game/core/services/cWorldRoles.h"

class cPropManager;

/*
===============================================================================

    cPropSeam

    The props role (cPropsRole) answered from the prop manager: spawning
    (a caller's velocity turns the new prop, its own setter keeps one),
    the handles and the props' states (cPropState) and the manager's
    (cPropsState) the players, weapons, zombies and HUD read and write,
    the ring detonation, the dynamite blast and the blast's visit of the
    PROP_SLOTS prop slots. The world objects hold one over their manager
    (cWorldObjects::Answer); tests bind one to a manager of their own.

        cPropSeam seam(manager);
        roles.props = &seam;

    Main thread only.

===============================================================================
*/
class cPropSeam final : public cPropsRole {
public:
    explicit cPropSeam(cPropManager& manager) : mManager(manager) {}
    cPropManager& GetManager() const { return mManager; }

    cPoolHandle<cProp> SpawnProp(int32_t kind, const VRDX::PVector3& position, const VRDX::PVector3& rotation,
                                 int32_t flag) override;
    bool IsPropAlive(const cPoolHandle<cProp>& prop) override;
    cPropState* GetPropState(const cPoolHandle<cProp>& prop) override;
    cPropsState* GetPropsState() override;
    void RunPropLevelStartWalk() override;
    void StopActiveSwitchEffect() override;
    cPoolHandle<cProp> SpawnPropMoving(int32_t type, const VRDX::PVector3& position, int32_t flag,
                                       const VRDX::PVector3& velocity) override;
    cPropState* AsProp(cEntity* entity) override;
    void SetPropTransform(cPropState* prop, const VRDX::PMatrix4& transform) override;
    // The kick sound; the teddy's own model plays its kick clip (1) again from the start, network 0 slowed to
    // 0.75.
    void KickProp(cPropState* prop) override;
    void DetonateOldest(cPropHandleRing& ring) override;
    void SpawnDynamiteExplosion(const VRDX::PVector3& position, int32_t chain, bool sparePlayers, int32_t owner,
                                bool noBlast) override;
    cEntity* GetPropSlot(int32_t slot) override;

private:
    void RestartKickAnimation(cPropState* prop);
    cPropManager& mManager;
};
