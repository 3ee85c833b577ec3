#pragma once

#include <cstdint>

#include "heaps/cObjectPool.h"
#include "heaps/cPoolHandle.h"
#include "game/core/services/cSpawnManager.h"

namespace VRDX {
struct PVector3;
struct PMatrix4;
class PDatabase;
}
class cHeap;
class cProp;
class cFire;
class cGib;
class cDecal;
class cEffectInstance;
class cAttachedEffects;
class cCameraSystem;

/*
===============================================================================

    The world object and effect roles

    What the game core asks of the world objects and effects subsystem,
    one role for each of its parts: the props, pick-ups, fires and
    giblets, the decals, the particle effects, the post-processing chain,
    the weather (the rain that the world's camera system carries) and the
    player lights.

    Props, fires and giblets stay opaque records: a prop handle is valid
    only through IsPropAlive, a fire is read through its age. Positions and
    transforms are the engine's vector and matrix types.

    The program binds one object per role at start-up (cRoles). Main
    thread only.

===============================================================================
*/

// The prop manager and its records.
class cPropsRole {
public:
    virtual cSpawnManager& GetPropManager() = 0;
    virtual cPoolHandle<cProp> SpawnProp(int32_t kind, const VRDX::PVector3& position,
                                         const VRDX::PVector3& rotation, int32_t flag) = 0;
    virtual bool IsPropAlive(const cPoolHandle<cProp>& prop) = 0;  // valid and not destroyed
    virtual void SetRotationY(cProp* prop, float angle) = 0;
    virtual bool HasDefendedObject() = 0;
    virtual cPoolHandle<cProp> GetDefendedObject() = 0;
    virtual void RunPropLevelStartWalk() = 0;       // the level-counter walk with the walk flag set
    virtual bool PropLoadAssets(const void* script) = 0;
    virtual cPoolControl& GetPropPool() = 0;
    virtual void StopActiveSwitchEffect() = 0;

    virtual ~cPropsRole() = default;
};

// The pick-up manager.
class cPickupsRole {
public:
    virtual cSpawnManager& GetPickupManager() = 0;
    virtual void ClearDropConfigs() = 0;
    virtual void LoadDropConfigs() = 0;
    virtual void ClearPickupCounters() = 0;
    virtual void PickupReset() = 0;
    virtual bool PickupLoadAssets(const void* script) = 0;
    virtual void PickupUpdate(float dt) = 0;
    virtual cPoolControl& GetPickupPool() = 0;

    virtual ~cPickupsRole() = default;
};

// The fire manager and its records.
class cFiresRole {
public:
    virtual void ReleaseByKind(int32_t kind) = 0;
    virtual bool FireClear() = 0;
    virtual void FireUpdate(float dt) = 0;
    virtual void StopFireSound() = 0;               // the looping fire sound, when still playing
    virtual cFire* GetCellFire(int32_t cell) = 0;   // the live fire burning in a level cell, or null
    virtual float GetFireAge(const cFire* fire) = 0;
    virtual cPoolControl& GetFirePool() = 0;

    virtual ~cFiresRole() = default;
};

// The giblet manager and its bursts.
class cGibsRole {
public:
    virtual cPoolHandle<cGib> GibSpawn(const VRDX::PVector3& position, const VRDX::PVector3& direction) = 0;
    virtual cPoolHandle<cGib> AllocGib() = 0;       // a burst record, null when the pool is full
    virtual bool Launch(cGib* gib, const VRDX::PVector3& position) = 0;
    virtual void FreeGib(const cPoolHandle<cGib>& gib) = 0;
    virtual void GibReset() = 0;
    virtual bool GibLoadAssets() = 0;
    virtual void GibUpdate(float dt) = 0;
    virtual cPoolControl& GetGibPool() = 0;

    virtual ~cGibsRole() = default;
};

// The decal manager.
class cDecalsRole {
public:
    virtual void DecalReset() = 0;
    virtual void ClearDecals(int32_t kind, int32_t ring) = 0;
    virtual void AddZombiePen(const VRDX::PVector3& position, int32_t flag) = 0;
    virtual cDecal* AddShadowDecal(const VRDX::PVector3& position) = 0;    // null when decals are off
    virtual void SetDecalNodeEnabled(cDecal* decal, bool enabled) = 0;      // nothing when it already is
    virtual int32_t GetDecalKind(const cDecal* decal) = 0;
    virtual void PlaceDecal(cDecal* decal, const VRDX::PVector3& position, float scale) = 0;
    virtual void DecalLoad(VRDX::PDatabase* database) = 0;                  // an input/output job

    virtual ~cDecalsRole() = default;
};

// The particle manager, its effect instances and the entities' attached effects.
class cEffectsRole {
public:
    virtual void UpdateTimedEffects(float dt) = 0;
    virtual bool ParticleLoad(cHeap* heap) = 0;     // one loader step; true when finished
    virtual cEffectInstance* CreateEffect(int32_t effect, const VRDX::PMatrix4& transform, float value) = 0;
    virtual void AddTimedEffect(cEffectInstance* instance, const VRDX::PVector3& position, float rate, float start,
                                float end) = 0;
    virtual void SetTransform(cEffectInstance* instance, const VRDX::PMatrix4& transform) = 0;
    virtual int32_t Start(cAttachedEffects* effects, int32_t effect, const VRDX::PVector3& offset, int32_t bone,
                          const void* placement, const VRDX::PVector3& axis, bool flag, float value) = 0;

    virtual ~cEffectsRole() = default;
};

// The post-processing chain.
class cPostEffectsRole {
public:
    virtual void PostEffectsRender() = 0;
    virtual void PostEffectsResetParams() = 0;
    virtual void PostEffectsLoad(VRDX::PDatabase* database, int32_t width, int32_t height) = 0;

    virtual ~cPostEffectsRole() = default;
};

// The rain of the world's camera system.
class cWeatherRole {
public:
    virtual void SetRain(cCameraSystem* cameras, bool on, int32_t kind) = 0;
    virtual bool StartRain(cCameraSystem* cameras) = 0;
    virtual void ReleaseRain(cCameraSystem* cameras) = 0;
    virtual void UpdateRain(cCameraSystem* cameras, float dt) = 0;

    virtual ~cWeatherRole() = default;
};

// The player lights.
class cPlayerLightsRole {
public:
    virtual bool PlayerLightsLoad() = 0;
    virtual void PlayerLightsUpdate(float dt) = 0;
    virtual void PlayerLightsRelease() = 0;         // the light node, destroyed when present

    virtual ~cPlayerLightsRole() = default;
};
