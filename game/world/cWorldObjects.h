#pragma once

#include <cstdint>

#include "game/core/services/cEffectInstance.h"
#include "game/core/services/cRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/world/effects/cAttachedEffectRunner.h"
#include "game/world/effects/cDecalManager.h"
#include "game/world/effects/cFire.h"
#include "game/world/effects/cModelBoneSource.h"
#include "game/world/effects/cGib.h"
#include "game/world/effects/cPlayerLights.h"
#include "game/world/effects/cParticleManager.h"
#include "game/world/effects/cPickupManager.h"
#include "game/world/effects/cPostEffects.h"
#include "game/world/effects/cWeather.h"
#include "game/world/effects/cWorldSounds.h"
#include "game/world/props/cPropManager.h"
#include "game/world/props/cPropSeam.h"

class cEffectPool;
class cGlobalResources;
class cSteamAchievements;
class cTkIOThread;
class cWorld;
class cZombiesRole;
class cLevel;
class cRenderList;
class cTkSoundManager;
struct cSceneTint;

/*
===============================================================================

    cWorldObjects

    The world objects and effects subsystem as the game core reaches it:
    one object that answers the world roles (cWorldRoles.h) with the
    subsystem's parts. It owns and answers

        decals          cDecalManager (the pen's centre: where it was
                        last placed)
        effects         cParticleManager, the effect instances, the
                        entities' attached effects over the shared
                        pools (cAttachedEffectRunner), on the bones of
                        their character models (cModelBoneSource); the
                        shared pools belong to the managers that make
                        them and are registered by the program
                        (SetSharedPool)
        postEffects     cPostEffects
        collision       the movers' grid queries (game/world/collision)
                        over the world's level, zombies read through the
                        zombie role of the record Answer completes
        props           cPropManager through cPropSeam, bound apart
                        (BindProps) once the record is complete
        fires           cFireManager over the world's level and cameras,
                        the record's roster (the listener) and zombies
        weather         cWeather over the world's camera system; its
                        models come from the prop manager's rain and
                        blossom pools
        giblets         cGibManager over the record's collision and
                        decals and the level's light; its model pools
                        take the props' context (BindProps)
        player light    cPlayerLights in the global scene, following
                        the record's roster (the weapon in the hand
                        through the weapons of the record BindProps
                        takes), warmed by the fires; a world system
                        only (GetPlayerLightSystem)
        pickups         cPickupManager (it answers the role itself),
                        bound apart (BindPickups) once the record is
                        complete

    Answer writes its own roles into a role record and keeps the
    others; the managers that live in a level (props, fires, giblets,
    the player light, pick-ups) go into the record's world systems.

        cWorldObjects world;
        world.Bind(binding);                    // the game's global resources, thread, switches
        cRoles roles = cast.Roles();
        world.Answer(roles);
        world.BindProps(propBinding);           // its roles: the finished record
        world.BindPickups(pickupBinding);       // the same
        world.SetSharedPool(0, zombies.FindEffectPool(0));     // each shared effect id
        game.BindRoles(roles);

    ClearDecals takes (kind, ring) from two callers: the rules pass
    (0, ring), the camera (kind, 0); the non-zero one is cleared. Start
    unpacks (duration, emission duration, rate) from its offset; a
    placement asks for the direction, flag is sticky, value the spread.

    Main thread only, but the decal load (an input/output job).

===============================================================================
*/
class cWorldObjects final : public cDecalsRole,
                            public cEffectsRole,
                            public cPostEffectsRole,
                            public cCollisionRole,
                            private cDecalWorld {
public:
    struct cBinding {
        cGlobalResources* resources = nullptr;  // the global scene's database and render interface
        cTkIOThread* ioThread = nullptr;        // the particle load's thread; its lock is the loader lock
        const uint8_t* decals = nullptr;        // the settings' "Decals" switch; null: on
        const int32_t* levelKind = nullptr;     // 2: a tutorial level
        cWorld* world = nullptr;                // the level's light map
        cSteamAchievements* achievements = nullptr;
        // Fire and weather.
        cTkSoundManager* sound = nullptr;       // the fire loop, the weather's loops and thunder
        cSceneTint* tint = nullptr;             // blackened by the weather
        cRenderList* renderList = nullptr;      // the weather models join it
        const VRDX::PVector3* listener = nullptr;   // the fires' listener without player 0
        const uint8_t* quitting = nullptr;      // the game's quit request
        // Giblets and the player light.
        const uint8_t* giblets = nullptr;       // the settings' "Giblets" switch; null: on
        const uint8_t* dynamicLights = nullptr; // the settings' "DynamicLights" switch; null: on
        const int32_t* playersMode = nullptr;   // 0 one player; null: 0
    };

    cWorldObjects() { mAttached.SetBoneSource(&mBones); }
    cWorldObjects(const cWorldObjects&) = delete;
    cWorldObjects& operator=(const cWorldObjects&) = delete;

    void Bind(const cBinding& binding);
    void Answer(cRoles& roles);

    cDecalManager& GetDecals() { return mDecals; }
    cParticleManager& GetParticles() { return mParticles; }
    cPostEffects& GetPostEffects() { return mPostEffects; }
    cPropManager& GetProps() { return mProps; }
    void BindProps(const cPropBinding& binding);
    cFireManager& GetFires() { return mFires; }
    cWeather& GetWeather() { return mWeather; }
    cGibManager& GetGibs() { return mGibs; }
    cPlayerLights& GetPlayerLights() { return mLights; }
    // The player light as a world system: the light made in the global scene's database, updated, released.
    cWorldSystem& GetPlayerLightSystem() { return mLightSystem; }
    // The decals and the particles as the game-wide systems: the decals reset, loaded from the global scene's
    // database (an input/output job) and their fades stepped; the particles loaded step by step (true when
    // finished) and their timed effects stepped.
    cWorldSystem& GetDecalSystem() { return mDecalSystem; }
    cWorldSystem& GetParticleSystem() { return mParticleSystem; }
    cPickupManager& GetPickups() { return mPickups; }
    void BindPickups(const cPickupBinding& binding) { mPickups.Bind(binding); }

    // cDecalsRole
    void ClearDecals(int32_t kind, int32_t ring) override;
    void AddZombiePen(const VRDX::PVector3& position, int32_t flag) override;
    cDecal* AddShadowDecal(const VRDX::PVector3& position) override;
    void SetDecalNodeEnabled(cDecal* decal, bool enabled) override;
    void PlaceDecal(cDecal* decal, const VRDX::PVector3& position, float scale) override;
    void AddBloodDecal(const VRDX::PVector3& position, float fadeTime, float fadeDuration, int32_t flag) override;
    void AddScorchMark(const VRDX::PVector3& position, float fadeTime, float fadeDuration) override;
    cDecal* AddPlayerRing(int32_t player, const VRDX::PVector3& position) override;
    void ReturnPlayerRing(cDecal* ring) override;
    cDecal* GetRing(int32_t ring, int32_t& count) override;
    bool IsInZombiePen(const VRDX::PVector3& position) override;

    // cEffectsRole
    cEffectInstance* CreateEffect(int32_t effect, const VRDX::PMatrix4& transform, float value) override;
    void AddTimedEffect(cEffectInstance* instance, const VRDX::PVector3& position, float rate, float lifetime,
                        float emissionDuration) override;
    int32_t Start(cAttachedEffects* effects, int32_t effect, const VRDX::PVector3& offset, int32_t bone,
                  const void* placement, const VRDX::PVector3& axis, bool flag, float value) override;
    void UpdateAttached(cAttachedEffects* effects, float dt) override;
    void ReleaseSlot(cAttachedEffects* effects, int32_t slot) override;
    bool StopAllAttached(cAttachedEffects* effects) override;
    bool SpawnOriented(int32_t effect, const VRDX::PVector3& position, const VRDX::PVector3& direction, float rate,
                       float lifetime, float emissionDuration) override;
    // The shared pool of an effect id that entities attach from and SpawnOriented spawns from (the pool of the
    // manager that makes it; ids that have none are left alone).
    void SetSharedPool(int32_t effect, cEffectPool* pool) { mAttached.SetSharedPool(effect, pool); }
    cEffectPool* GetSharedPool(int32_t effect) const { return mAttached.GetSharedPool(effect); }

    // cPostEffectsRole
    void PostEffectsRender() override;
    void PostEffectsBeginScene() override;
    cPostControls& GetControls() override { return mPostEffects.GetControls(); }

    // cCollisionRole
    bool SlideMove(VRDX::PVector3& position, const VRDX::PVector3& target, float radius) override;
    bool SweepMovePlayer(VRDX::PVector3& position, const VRDX::PVector3& target) override;
    bool SweepMoveZombie(cZombie* mover, VRDX::PVector3& position, const VRDX::PVector3& target) override;
    bool SegmentHitsShapes(VRDX::PVector3& position, const VRDX::PVector3& target, float radius) override;
    bool SweepMoveGib(VRDX::PVector3& position, const VRDX::PVector3& target, float radius) override;
    cPoolHandle<cEntity> FindKickable(const VRDX::PVector3& position, float radius) override;

private:
    class cLightSystem final : public cWorldSystem {
    public:
        explicit cLightSystem(cWorldObjects& owner) : mOwner(owner) {}
        bool LoadSystemAssets(const cScriptNode&) override;
        void UpdateSystem(float dt) override { mOwner.mLights.Update(dt); }
        void ReleaseSystem() override { mOwner.mLights.Release(); }

    private:
        cWorldObjects& mOwner;
    };
    class cDecalSystem final : public cWorldSystem {
    public:
        explicit cDecalSystem(cWorldObjects& owner) : mOwner(owner) {}
        void ResetSystem() override { mOwner.mDecals.Reset(); }
        bool LoadSystemAssets(const cScriptNode&) override;
        void UpdateSystem(float dt) override { mOwner.mDecals.UpdateFades(dt); }
        void ReleaseSystem() override {}

    private:
        cWorldObjects& mOwner;
    };
    // The post-processing chain: its reset, its load from the global scene at its render size, its frame step.
    class cPostSystem final : public cWorldSystem {
    public:
        explicit cPostSystem(cWorldObjects& owner) : mOwner(owner) {}
        void ResetSystem() override { mOwner.mPostEffects.ResetParams(); }
        bool LoadSystemAssets(const cScriptNode&) override;
        void UpdateSystem(float dt) override { mOwner.mPostEffects.Update(dt); }
        void ReleaseSystem() override {}

    private:
        cWorldObjects& mOwner;
    };
    class cParticleSystem final : public cWorldSystem {
    public:
        explicit cParticleSystem(cWorldObjects& owner) : mOwner(owner) {}
        bool LoadSystemAssets(const cScriptNode&) override;
        void UpdateSystem(float dt) override { mOwner.mParticles.UpdateTimedEffects(dt); }
        void ReleaseSystem() override {}

    private:
        cWorldObjects& mOwner;
    };

    // cDecalWorld
    bool AreDecalsOn() override;
    VRDX::PVector3 GetLightColour(const VRDX::PVector3& position) override;
    int32_t GetLevelKind() override;
    void OnBloodRingWrapped() override;

    cBinding mBinding;
    cDecalManager mDecals;
    cParticleManager mParticles;
    cPostEffects mPostEffects;
    cModelBoneSource mBones;
    cAttachedEffectRunner mAttached;
    cPropManager mProps;
    cPropSeam mPropSeam{mProps};
    // Fire and weather.
    cTkWorldSounds mSounds;
    cFireManager mFires;
    cWeather mWeather;
    // Giblets and the player light.
    cGibManager mGibs;
    cPlayerLights mLights;
    cLightSystem mLightSystem{*this};
    cDecalSystem mDecalSystem{*this};
    cParticleSystem mParticleSystem{*this};
    cPostSystem mPostSystem{*this};
    cPickupManager mPickups;
    cZombiesRole* mpZombies = nullptr;          // the record's zombie role, for the zombie sweeps
    cEffectInstance mCreated;                   // CreateEffect's answer, copied by the caller
    VRDX::PVector3 mPenCentre = VRDX::PVector3(0.0f);
};
