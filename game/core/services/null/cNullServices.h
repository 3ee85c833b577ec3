/*
 * Implements the player, zombie, world object and UI service interfaces with calls that finish at
 * once and change nothing outside themselves. Getters that return a reference cannot answer null,
 * so each class owns empty pools and spawn managers to hand out, while getters that return
 * pointers answer null. Load steps answer true on the first poll, which lets a loading sequence
 * run through without waiting. Setters drop their value, so a later read still gives the fixed
 * answer. The player, zombie and world object classes can be derived from, while the pool, the
 * spawn manager and the UI services are final.
 */
#pragma once

#include "game/core/services/cPlayerServices.h"
#include "game/core/services/cUIServices.h"
#include "game/core/services/cWorldObjectServices.h"
#include "game/core/services/cZombieServices.h"

/*
===============================================================================

    Null services

    What the program runs with until a subsystem lands: every polled step
    answers done, every question the empty answer (false, 0, a null record
    or handle), and every pool is an empty one. Each class goes when the
    issue that brings the real service replaces it in the program's
    composition. The program's stand-ins for the players and the zombies
    derive from the null players and zombies and answer only what they
    act out.

===============================================================================
*/

// A pool that holds nothing.
class cNullPoolControl final : public cPoolControl {
public:
    // True means the release is complete, so a caller that repeats it until done stops after one
    // call.
    bool ReleaseAll() override { return true; }
    void Clear() override {}
    void ClearBits() override {}
    void ResetRecords() override {}
    void ResetLive() override {}
    void Update(float) override {}
    void PreUpdate(float) override {}
    int32_t Count() const override { return 0; }
    // With a count and a capacity of 0 no index is valid and a loop over the records makes no
    // pass. A fill ratio must not divide by this value.
    int32_t GetCapacity() const override { return 0; }
};

// A manager that has nothing to spawn.
class cNullSpawnManager final : public cSpawnManager {
public:
    // The record is dropped, not queued, so UpdateSpawnQueue has nothing to bring out later and
    // ResetSpawnQueue nothing to forget.
    void Spawn(const cSpawnRecord&) override {}
    void Notify(cTweakable*) override {}
    void ResetSpawnQueue() override {}
    void UpdateSpawnQueue(float) override {}
};

class cNullPlayerServices : public cPlayerServices {
public:
    void SpawnAtLevelStart() override {}
    void UpdatePlayers(float, cTkInputDevice*) override {}
    // Done on the first poll, although GetPlayer goes on answering null after it. Loaded does not
    // mean that a player exists.
    bool LoadPlayerAssets() override { return true; }
    cPlayer* GetPlayer(int) override { return nullptr; }
    // The same object on each call, valid as long as this services object lives.
    cPoolControl& GetPlayerPool() override { return mPlayers; }
    void ResetBoth() override {}

    void ResetForLevel(cPlayer*) override {}
    void SetPosition(cPlayer*, const VRDX::PVector3&) override {}
    // The origin, even after SetPosition, and also for a null player. It cannot be told from a
    // player who really stands there.
    VRDX::PVector3 GetPosition(const cPlayer*) override { return VRDX::PVector3(0.0f); }
    bool IsFrozen(const cPlayer*) override { return false; }
    void SetFrozen(cPlayer*, bool) override {}
    bool IsInvulnerable(const cPlayer*) override { return false; }
    void SetInvulnerable(cPlayer*, bool) override {}
    // Stays false although GetLives and GetHealth answer 0. Code that infers death from health or
    // lives therefore reaches another result than code that asks here.
    bool IsDead(const cPlayer*) override { return false; }
    int32_t GetLives(const cPlayer*) override { return 0; }
    // The value is not remembered: after SetLives(player, 3), GetLives still answers 0. The other
    // setters and getters of this group behave the same way.
    void SetLives(cPlayer*, int32_t) override {}
    float GetHealth(const cPlayer*) override { return 0.0f; }
    uint64_t GetScore(const cPlayer*) override { return 0; }
    int32_t GetStreak(const cPlayer*) override { return 0; }
    void SetStreak(cPlayer*, int32_t) override {}
    float GetDynamiteCount(const cPlayer*) override { return 0.0f; }
    // Shares its name with the inventory form further down, which takes an int32_t. A derived
    // class that overrides just one of the two hides the other for calls made through the derived
    // type, unless it brings it back with a using declaration.
    void SetDynamiteCount(cPlayer*, float) override {}
    void ClearLevelCounters(cPlayer*) override {}
    void SetLevelOver(cPlayer*, bool) override {}
    // The null inventory can be passed on to ClearCharges, SetDynamiteKind and SetDynamiteCount,
    // which ignore it. The use state goes to Stop and the character to the Die calls in the same
    // way.
    cWeaponInventory* GetInventory(cPlayer*) override { return nullptr; }
    cWeaponUseState* GetWeaponUseState(cPlayer*) override { return nullptr; }
    cPlayerCharacter* GetCharacter(cPlayer*) override { return nullptr; }
    // Negative where the other readings answer 0, so that the answer differs from a charge that is
    // merely empty.
    float GetWeaponCharge(const cPlayer*) override { return -1.0f; }

    void ClearCharges(cWeaponInventory*) override {}
    void SetDynamiteKind(cWeaponInventory*, int32_t) override {}
    void SetDynamiteCount(cWeaponInventory*, int32_t) override {}
    void Stop(cWeaponUseState*) override {}

    void Die(cPlayerCharacter*, int32_t) override {}
    void DieTimeOut(cPlayerCharacter*) override {}
    // Like Die and DieTimeOut, this leaves no mark: IsDead still answers false afterwards, so
    // nothing should wait for the death to show.
    void DieDefenceLost(cPlayerCharacter*) override {}
    void Respawn(cPlayerCharacter*) override {}
    cModelInstance* GetModel(cPlayerCharacter*) override { return nullptr; }

    void PlayAnimOnce(cModelInstance*, int32_t, float, float, float, float) override {}
    void PlayAnimLoop(cModelInstance*, int32_t, float, float) override {}
    void FadeOutAnim(cModelInstance*, int32_t, float) override {}
    void SyncAnimTime(cModelInstance*, float, int32_t) override {}
    // The render list stays as it was, and neither the model item nor the name buffer is touched.
    void Assemble(cModelInstance*, cRenderList*, const char*, size_t, cModelItem*, int32_t, int32_t) override {}
    void BuildAnimationNetworkB(cStreamedModel*) override {}
    void CreateAnimInstance(cPooledModel*) override {}

    // A manager that swallows whatever it is told to spawn, so the level's weapon records can be
    // sent to it without a check.
    cSpawnManager& GetWeaponManager() override { return mWeapons; }
    void FinishExplosions() override {}
    void WeaponReset() override {}
    // The untyped argument is not looked at, so its real type does not matter here and null will
    // do.
    bool WeaponLoadAssets(const void*) override { return true; }
    void CollectWeapons(float) override {}
    cPoolControl& GetWeaponPool() override { return mWeaponPool; }
    void SetWeaponSetChoice(int32_t) override {}

    void ProjectileReset() override {}
    bool ProjectileLoadAssets() override { return true; }
    void ProjectileUpdate(float) override {}
    cPoolControl& GetProjectilePool() override { return mProjectilePool; }

private:
    // Held by value, one for each getter, so the references handed out need no allocation and the
    // pools can still be told apart by address.
    cNullPoolControl mPlayers;
    cNullPoolControl mWeaponPool;
    cNullPoolControl mProjectilePool;
    cNullSpawnManager mWeapons;
};

class cNullZombieServices : public cZombieServices {
public:
    // Separate from the zombie pool below: a spawn sent to this manager does not raise that pool's
    // count, which stays 0.
    cSpawnManager& GetZombieManager() override { return mZombies; }
    void SetAllWandering() override {}
    void StopAll() override {}
    void KillAll() override {}
    void ClearLevelRecords() override {}
    void ZombieReset() override {}
    // Answers done without reading the argument, and ZombieUnload has nothing to undo, so the two
    // need not be paired.
    bool ZombieLoadAssets(const void*) override { return true; }
    void ZombieUpdate(float) override {}
    void ZombieUnload() override {}
    cPoolControl& GetZombiePool() override { return mZombiePool; }

    // Null for any entity. The zombie calls below ignore their pointer, so a result passed on
    // unchecked does no more than a null one.
    cZombie* AsZombie(cEntity*) override { return nullptr; }
    void SetAlertTarget(cZombie*, const cPoolHandle<cEntity>&) override {}
    void SendBrainMessage(cZombie*, uint32_t, uintptr_t) override {}
    void SetGoalPosition(cZombie*, const VRDX::PVector3&) override {}
    void ForwardHit(cZombie*, float, float) override {}

private:
    cNullSpawnManager mZombies;
    cNullPoolControl mZombiePool;
};

class cNullWorldObjectServices : public cWorldObjectServices {
public:
    void PostEffectsRender() override {}
    void PostEffectsResetParams() override {}
    // Neither the database nor the two sizes are used, so this may be called before either is
    // known.
    void PostEffectsLoad(VRDX::PDatabase*, int32_t, int32_t) override {}

    void DecalReset() override {}
    void ClearDecals(int32_t, int32_t) override {}
    void AddZombiePen(const VRDX::PVector3&, int32_t) override {}
    cDecal* AddShadowDecal(const VRDX::PVector3&) override { return nullptr; }
    void SetDecalNodeEnabled(cDecal*, bool) override {}
    // Answers 0 for a null decal as well, so the result cannot show whether there is a decal. Test
    // the pointer from AddShadowDecal for that.
    int32_t GetDecalKind(const cDecal*) override { return 0; }
    void PlaceDecal(cDecal*, const VRDX::PVector3&, float) override {}
    void DecalLoad(VRDX::PDatabase*) override {}

    void UpdateTimedEffects(float) override {}
    // Takes nothing from the heap, so the heap's free space is the same before and after the load.
    bool ParticleLoad(cHeap*) override { return true; }
    cEffectInstance* CreateEffect(int32_t, const VRDX::PMatrix4&, float) override { return nullptr; }
    void AddTimedEffect(cEffectInstance*, const VRDX::PVector3&, float, float, float) override {}
    void SetTransform(cEffectInstance*, const VRDX::PMatrix4&) override {}
    // Nothing was started. The caller should keep -1 as "no effect" and not use it as an array
    // index.
    int32_t Start(cAttachedEffects*, int32_t, const VRDX::PVector3&, int32_t, const void*, const VRDX::PVector3&, bool,
                  float) override {
        return -1;
    }

    cSpawnManager& GetPropManager() override { return mProps; }
    cPoolHandle<cProp> SpawnProp(int32_t, const VRDX::PVector3&, const VRDX::PVector3&, int32_t) override {
        return cPoolHandle<cProp>();
    }
    bool IsPropAlive(const cPoolHandle<cProp>&) override { return false; }
    void SetRotationY(cProp*, float) override {}
    bool HasDefendedObject() override { return false; }
    // Matches HasDefendedObject, which answers false: the empty handle also fails IsPropAlive, so
    // all three ways of asking agree.
    cPoolHandle<cProp> GetDefendedObject() override { return cPoolHandle<cProp>(); }
    void RunPropLevelStartWalk() override {}
    bool PropLoadAssets(const void*) override { return true; }
    cPoolControl& GetPropPool() override { return mPropPool; }
    void StopActiveSwitchEffect() override {}

    // Pick-ups have a queue and a pool of their own, like the props above, so clearing one kind
    // does not reach the other.
    cSpawnManager& GetPickupManager() override { return mPickups; }
    void ClearDropConfigs() override {}
    void LoadDropConfigs() override {}
    void ClearPickupCounters() override {}
    void PickupReset() override {}
    bool PickupLoadAssets(const void*) override { return true; }
    void PickupUpdate(float) override {}
    cPoolControl& GetPickupPool() override { return mPickupPool; }

    void ReleaseByKind(int32_t) override {}
    // Done at once, as the pool from GetFirePool holds no fire that would have to go out first.
    bool FireClear() override { return true; }
    void FireUpdate(float) override {}
    void StopFireSound() override {}
    cFire* GetCellFire(int32_t) override { return nullptr; }
    // An age of 0 would also fit a fire that has just been lit, so check the pointer from
    // GetCellFire before reading anything into it.
    float GetFireAge(const cFire*) override { return 0.0f; }
    cPoolControl& GetFirePool() override { return mFirePool; }

    cPoolHandle<cGib> GibSpawn(const VRDX::PVector3&, const VRDX::PVector3&) override { return cPoolHandle<cGib>(); }
    // The whole sequence runs through on the empty handle: Launch answers false for the null gib
    // behind it, and FreeGib accepts the handle without looking it up.
    cPoolHandle<cGib> AllocGib() override { return cPoolHandle<cGib>(); }
    bool Launch(cGib*, const VRDX::PVector3&) override { return false; }
    void FreeGib(const cPoolHandle<cGib>&) override {}
    void GibReset() override {}
    bool GibLoadAssets() override { return true; }
    void GibUpdate(float) override {}
    cPoolControl& GetGibPool() override { return mGibPool; }

    void SetRain(cCameraSystem*, bool, int32_t) override {}
    // True on the first call, so a step that polls until the rain is ready goes straight on.
    // ReleaseRain has nothing to give back.
    bool StartRain(cCameraSystem*) override { return true; }
    void ReleaseRain(cCameraSystem*) override {}
    void UpdateRain(cCameraSystem*, float) override {}

    // Creates no lights, so PlayerLightsUpdate and PlayerLightsRelease may be called with or
    // without this load before them.
    bool PlayerLightsLoad() override { return true; }
    void PlayerLightsUpdate(float) override {}
    void PlayerLightsRelease() override {}

private:
    // Two spawn managers but four pools: the fires and giblets are reached through a pool getter
    // alone, with no spawn queue.
    cNullSpawnManager mProps;
    cNullSpawnManager mPickups;
    cNullPoolControl mPropPool;
    cNullPoolControl mPickupPool;
    cNullPoolControl mFirePool;
    cNullPoolControl mGibPool;
};

// Final, unlike the service classes above: a UI that answers anything more implements cUIServices
// itself. It holds no data, since none of its methods returns a reference.
class cNullUIServices final : public cUIServices {
public:
    void InitUIObjects() override {}
    bool DefineTextStyles() override { return true; }
    void LoadUIFontsAndAtlases() override {}
    void InitUnlockNotices() override {}
    void EnsureTransformStack() override {}

    void SetFont(int32_t, int32_t) override {}
    void SetSize(int32_t, float) override {}
    void SetOutlineWidth(int32_t, float) override {}
    void SetOutlineColour(int32_t, float, float, float, float) override {}
    void SetColour(int32_t, int32_t, float, float, float, float) override {}
    // With the setters above storing nothing there is no style to copy, so the order of source and
    // target has no effect here.
    void CopyTextStyle(int32_t, int32_t) override {}
    void UpdateTextStyle(int32_t, float) override {}

    // True although the notice is not kept, which leaves a caller that retries refused notices
    // with nothing to retry.
    bool PushUnlockNotice(int32_t) override { return true; }

    void UnloadAllImageSets() override {}
    void UnloadImageSet(int32_t) override {}
    bool LoadFrontEndImagesTask() override { return true; }
    bool UnloadGameImageSets() override { return true; }
    // Together with UnloadGameImageSets, which also answers true, an unload followed by a load can
    // pass within one round of polling.
    bool LoadGameImagesTask() override { return true; }
    void FlushReleaseQueue() override {}
    void ClearImageRegistry() override {}

    bool IsLayoutEditorEditing() override { return false; }
    void ResetHudMessages() override {}

    void SetFaderColour(int32_t, float, float, float, float) override {}
    void ScaleFaderColour(float) override {}

    // The body stands in the .cpp, where PVector2.h is included. It overwrites the point, so a
    // caller that needs the old value must copy it first.
    void WorldToScreen(VRDX::PVector2& point, float, float, float, uint32_t) override;
};
