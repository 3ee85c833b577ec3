/*
 * Makes the model and effect pools that explosions draw from, and sets off the dynamite blast
 * through the links it was bound to. BindPools has to come before PropLoadAssets, which is called
 * again until it answers true. The two getters hand out a pool only once it is ready, so a caller
 * must cope with null. The blast's three steps are independent, and a missing link drops its own
 * step alone.
 */
#include "game/app/standin/cStandinProps.h"

#include "game/core/camera/cCameraSystem.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/player/weapons/cWeapon.h"
#include "game/zombies/cZombieTweakables.h"

void cStandinProps::BindPools(const cModelPool::cContext& models, const cEffectPool::cContext& effects) {
    mFireballs.Bind(models);
    mRings.Bind(models);
    mDebris.Bind(models);
    mTendrils.Bind(effects);
    mTrails.Bind(effects);
    mCanStream = models.ioThread != nullptr;
}

void cStandinProps::BindBlast(cWeaponsRole* weapons, cWeaponGameLink* game, cCameraSystem* cameras) {
    mpWeapons = weapons;
    mpGame = game;
    mpCameras = cameras;
}

bool cStandinProps::PropLoadAssets(const cScriptNode&) {
    // The order of the tests matters: the rings are not asked for until the fireballs are done,
    // and a false answer leaves before the plain pools are made. When nothing can be streamed both
    // are passed by, and the step finishes in one call.
    if (mCanStream &&
        (!mFireballs.CreateAsync(FIREBALL_COUNT, FIREBALL_ASSET) || !mRings.CreateAsync(RING_COUNT, RING_ASSET))) {
        return false;
    }
    (void)mDebris.Create(DEBRIS_COUNT, DEBRIS_ASSET);
    (void)mTendrils.Create(EFFECT_COUNT, TENDRIL_EFFECT);
    (void)mTrails.Create(EFFECT_COUNT, TRAIL_EFFECT);
    return true;
}

void cStandinProps::SpawnDynamiteExplosion(const VRDX::PVector3& position, int32_t chain, bool sparePlayers,
                                           int32_t owner, bool noBlast) {
    if (mpWeapons != nullptr) {
        // The tweakables are read at each blast, so a changed value counts from the next explosion
        // on.
        const float radius = noBlast ? 0.0f : tweak::kfScriptBlastRadius.GetFloat();
        mpWeapons->SpawnExplosion(position, tweak::kfScriptExplosionDamage.GetFloat(),
                                  tweak::kfScriptExplodeTime.GetFloat(), radius, tweak::kfScriptFireRadius.GetFloat(),
                                  chain, sparePlayers, owner);
    }
    if (mpGame != nullptr) {
        mpGame->PlaySfx("DynamiteExplosion");
    }
    if (mpCameras != nullptr) {
        mpCameras->AddShake(EXPLOSION_SHAKE);
    }
}

cModelPool* cStandinProps::GetExplosionModels(int32_t pool) {
    switch (pool) {
    // Streamed pools are made over several calls and are tested with IsDone, while the plain ones
    // are tested with IsCreated.
    case EXPLOSION_FIREBALLS: return mFireballs.IsDone() ? &mFireballs : nullptr;
    case EXPLOSION_RINGS: return mRings.IsDone() ? &mRings : nullptr;
    case EXPLOSION_DEBRIS: return mDebris.IsCreated() ? &mDebris : nullptr;
    default: return nullptr;
    }
}

cEffectPool* cStandinProps::GetExplosionEffects(int32_t pool) {
    switch (pool) {
    case EXPLOSION_TENDRILS: return mTendrils.IsCreated() ? &mTendrils : nullptr;
    case EXPLOSION_TRAILS: return mTrails.IsCreated() ? &mTrails : nullptr;
    default: return nullptr;
    }
}
