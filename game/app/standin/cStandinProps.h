#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/services/null/cNullRoles.h"

class cCameraSystem;
class cWeaponGameLink;
class cWeaponsRole;

/*
===============================================================================

    cStandinProps

    The props role the program answers while the world objects have no
    prop manager: no prop is ever spawned (every one of the PROP_SLOTS
    prop slots is free), but the explosions' pools are made at the prop
    step of a level's load and the dynamite blast goes off through the
    weapon manager, so exploders, dying super zombies and death dynamite
    blow up in the running game.

    PropLoadAssets, once a frame until it answers true:
        fireballs   FIREBALL_COUNT streamed models of FIREBALL_ASSET
        rings       RING_COUNT streamed models of RING_ASSET
        debris      DEBRIS_COUNT plain models of DEBRIS_ASSET
        effects     EFFECT_COUNT instances each of TENDRIL_EFFECT and
                    TRAIL_EFFECT
    in that order, a streamed pool that is not done answering false (the
    next call resumes there); a made pool answers at once, so later
    levels keep the first one's.

    SpawnDynamiteExplosion (position, chain, spares players, owner, no
    blast): the weapons role starts an explosion with kfScriptExplosion-
    Damage, kfScriptExplodeTime, radius 0 with no blast (the owner's
    blast radius) or kfScriptBlastRadius, kfScriptFireRadius; then
    "DynamiteExplosion" plays and the cameras shake by 1.0.

        cStandinProps props;
        props.BindPools(models, effects);
        props.BindBlast(&weapons, &weaponLink, &cameras);
        roles.props = &props;

    Main thread only.

===============================================================================
*/
class cStandinProps final : public cNullProps {
public:
    static constexpr int32_t FIREBALL_COUNT = 10;
    static constexpr int32_t FIREBALL_ASSET = 67;
    static constexpr int32_t RING_COUNT = 10;
    static constexpr int32_t RING_ASSET = 68;
    static constexpr int32_t DEBRIS_COUNT = 50;
    static constexpr int32_t DEBRIS_ASSET = 69;
    static constexpr int32_t EFFECT_COUNT = 100;
    static constexpr int32_t TENDRIL_EFFECT = 2;
    static constexpr int32_t TRAIL_EFFECT = 3;
    static constexpr float EXPLOSION_SHAKE = 1.0f;

    // What the pools are made with (a context without an input/output thread makes no streamed pool: the load
    // step passes them by), and what the blast goes off through (null: that step is left out).
    void BindPools(const cModelPool::cContext& models, const cEffectPool::cContext& effects);
    void BindBlast(cWeaponsRole* weapons, cWeaponGameLink* game, cCameraSystem* cameras);

    bool PropLoadAssets(const cScriptNode& root) override;
    void SpawnDynamiteExplosion(const VRDX::PVector3& position, int32_t chain, bool sparePlayers, int32_t owner,
                                bool noBlast) override;
    cModelPool* GetExplosionModels(int32_t pool) override;
    cEffectPool* GetExplosionEffects(int32_t pool) override;

private:
    cModelPool mFireballs;
    cModelPool mRings;
    cModelPool mDebris;
    cEffectPool mTendrils;
    cEffectPool mTrails;
    cWeaponsRole* mpWeapons = nullptr;
    cWeaponGameLink* mpGame = nullptr;
    cCameraSystem* mpCameras = nullptr;
    bool mCanStream = false;
};
