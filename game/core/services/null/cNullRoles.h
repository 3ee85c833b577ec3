/*
 * Gives each role interface a form whose calls return at once, so code that reaches a role it does
 * not care about needs no special case. Commands have empty bodies, and what one call hands out (a
 * null pointer, an empty handle, an index of -1) is accepted and ignored by the calls that take it
 * back. Out parameters differ: some methods write an empty value, others leave them untouched. The
 * collision role is the one that acts, since it completes the move it is asked about. cNullRoles
 * owns one object per role, and its Roles() passes itself to RolesOf to build the cRoles that
 * callers use.
 */
#pragma once

#include "engine/scene/math/PVector3.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cRoles.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"

/*
===============================================================================

    Null roles

    Every role's empty form: every polled step answers done, every
    question the empty answer (false, 0, a null record, state or handle),
    and every pool is an empty one. Tests and partial compositions bind
    them for the roles they do not exercise; no real form derives from
    them.

    cNullRoles holds one of each and binds them all:

        cNullRoles nulls;
        cRoles roles = nulls.Roles();
        roles.roster = &players;                // a role the test does exercise

===============================================================================
*/

// Players and weapons.

class cNullRoster : public cRosterRole {
public:
    void SpawnAtLevelStart() override {}
    // Null for any index, so a loop over player slots has to test each answer before it uses it.
    cPlayer* GetPlayer(int) override { return nullptr; }

    // There is no record behind the answer. Since callers write a state directly through this
    // pointer, they must test it first.
    cPlayerState* GetPlayerState(cPlayer*) override { return nullptr; }
    void ResetForLevel(cPlayer*) override {}
    cPlayer* AsPlayer(cEntity*) override { return nullptr; }

    void Die(cPlayerCharacter*, int32_t) override {}
    void Respawn(cPlayerCharacter*) override {}
    cModelInstance* GetModel(cPlayerCharacter*) override { return nullptr; }
    void SetDisintegrateAmount(cPlayerCharacter*, float) override {}
    // The attacker's handle is not resolved or stored, so an empty or stale one makes no
    // difference here.
    void HitPlayer(cPlayer*, float, const cPoolHandle<cEntity>&) override {}
    // ----- HUD panels.
    float GetBatCharge() override { return 0.0f; }
    // ----- HUD combos.
    void AddScore(cPlayer*, int32_t, const VRDX::PVector2*, uint8_t) override {}
    // ----- Player light.
    VRDX::PVector3 GetWeaponBonePosition(const cPlayer*) override { return VRDX::PVector3(0.0f); }

    // Pick-ups.
    void SetSpeedUpTime(cPlayer*, float) override {}
    void SetPowerUpEffect(cPlayer*, bool, float) override {}
    void AddAmmo(cPlayer*, int32_t) override {}
    // ----- HUD screens.
    void SetWeaponLoops(cPlayer*, int32_t) override {}
};

class cNullCharacterModels : public cCharacterModelsRole {
public:
    // Starting an animation leaves no trace: IsAnimPlaying still answers false straight
    // afterwards, so code that waits for the animation to end goes on at once.
    void PlayAnimOnce(cModelInstance*, int32_t, float, float, float, float) override {}
    void PlayAnimLoop(cModelInstance*, int32_t, float, float) override {}
    void FadeOutAnim(cModelInstance*, int32_t, float) override {}
    void SyncAnimTime(cModelInstance*, float, int32_t) override {}
    // Nothing is added to the render list, and the name buffer is not written or read whatever its
    // size.
    void Assemble(cModelItem*, cRenderList*, const char*, size_t, int32_t, int32_t) override {}
    void BuildAnimationNetworkB(cStreamedModel*) override {}
    void CreateAnimInstance(cStreamedModel*) override {}
    size_t GetCharacterSize() override { return 0; }
    // Goes with GetCharacterSize, which answers 0 bytes: the memory passed in is neither written
    // nor kept, and stays the caller's to free. The result must be tested before use.
    cModelItem* MakeCharacter(void*) override { return nullptr; }
    // ----- The defended character.
    bool IsAnimPlaying(cModelInstance*, int32_t) override { return false; }
    // Negative rather than 0, because 0 would read as an animation standing at its start.
    float GetAnimTime(cModelInstance*, int32_t, int32_t) override { return -1.0f; }
    // On false the position is left as the caller had it, so it may be read only after a true
    // answer or if it was set beforehand.
    bool GetNamedNodePosition(cModelInstance*, int32_t, VRDX::PVector3*) override { return false; }
};

class cNullWeapons : public cWeaponsRole {
public:
    void ClearCharges(cWeaponInventory*) override {}
    void SetDynamiteKind(cWeaponInventory*, int32_t) override {}
    void SetDynamiteCount(cWeaponInventory*, int32_t) override {}
    void ResetDynamiteHolder(cPlayer*) override {}
    void GiveStartWeapons(cPlayer*) override {}
    // Overwrites the whole reading with a default one, so values from an earlier inventory do not
    // linger when the caller reuses the same variable.
    void ReadInventory(cWeaponInventory*, cInventoryReading& reading) override { reading = cInventoryReading(); }

    void FinishExplosions() override {}
    void SetWeaponSetChoice(int32_t) override {}
    // Null means no weapon was made, so the caller has nothing to place, hand over or release.
    cWeapon* CreateWeapon(int32_t, const VRDX::PVector3&) override { return nullptr; }
    void SpawnExplosion(const VRDX::PVector3&, float, float, float, float, int32_t, bool, int32_t) override {}
    cWeaponsState* GetWeaponsState() override { return nullptr; }
    // ----- HUD panels.
    bool GetLooseWeapon(int32_t, int32_t&, VRDX::PVector3&) override { return false; }
};

class cNullProjectiles : public cProjectilesRole {
public:
    // False tells the caller that no projectile left. The shot is not kept, so it may be a
    // temporary.
    bool LaunchProjectile(const cProjectileShot&) override { return false; }
};

// Zombies.

class cNullZombies : public cZombiesRole {
public:
    void SetAllWandering() override {}
    void StopAll() override {}
    void KillAll() override {}

    // Null even for an entity whose kind flags say zombie, so code that goes by this answer treats
    // it as any other entity.
    cZombie* AsZombie(cEntity*) override { return nullptr; }
    cZombieRecordState* GetZombieState(cZombie*) override { return nullptr; }
    void SendBrainMessage(cZombie*, uint32_t, uintptr_t) override {}

    // The origin is a valid point, not a mark for "no zombie". Callers have to know from AsZombie
    // or a count that there is a zombie before they measure distances to it.
    VRDX::PVector3 GetBodyPosition(const cZombie*) override { return VRDX::PVector3(0.0f); }
    bool IsSweptThrough(const cZombie*) override { return false; }
    // The array is not written. A caller that loops up to the returned count reads nothing, but
    // one that loops up to its capacity would read its own old contents.
    int32_t GetTurnTargets(cZombieTarget*, int32_t) override { return 0; }

    // The defaults are a fearRange of 0, a fireHateDistance of -1, which already counts as
    // provoking turned off, no dance time and no riot stop.
    cZombieTuning GetTuning() override { return cZombieTuning(); }

    // Not the spawn, attack or flee state, so tests for those three all fail, for a null zombie
    // too.
    int32_t GetBrainState(const cZombie*) override { return ZOMBIE_BRAIN_OTHER; }
    cModelInstance* GetZombieModel(const cZombie*) override { return nullptr; }
    int32_t GetLiveZombies(cEntity**, int32_t) override { return 0; }

    void PlayKickedSound(cZombie*) override {}

    void DanceAllForButton() override {}
};

// World objects and effects.

class cNullProps : public cPropsRole {
public:
    // The empty handle agrees with the queries below: IsPropAlive answers false for it and
    // GetPropState answers null, so a caller that checks either one stops there.
    cPoolHandle<cProp> SpawnProp(int32_t, const VRDX::PVector3&, const VRDX::PVector3&, int32_t) override {
        return cPoolHandle<cProp>();
    }
    bool IsPropAlive(const cPoolHandle<cProp>&) override { return false; }
    cPropState* GetPropState(const cPoolHandle<cProp>&) override { return nullptr; }
    cPropsState* GetPropsState() override { return nullptr; }
    void RunPropLevelStartWalk() override {}
    void StopActiveSwitchEffect() override {}

    cPoolHandle<cProp> SpawnPropMoving(int32_t, const VRDX::PVector3&, int32_t, const VRDX::PVector3&) override {
        return cPoolHandle<cProp>();
    }
    cPropState* AsProp(cEntity*) override { return nullptr; }
    // The state may be null here, as it is when it comes from AsProp or GetPropState of this
    // class.
    void SetPropTransform(cPropState*, const VRDX::PMatrix4&) override {}
    void KickProp(cPropState*) override {}
    // The ring is passed by reference but left unchanged, so a caller must not wait for this call
    // to shorten it.
    void DetonateOldest(cPropHandleRing&) override {}
    void SpawnDynamiteExplosion(const VRDX::PVector3&, int32_t, bool, int32_t, bool) override {}

    // Null in any slot, so a walk over the prop slots must skip null entries instead of stopping
    // on the slot count alone.
    cEntity* GetPropSlot(int32_t) override { return nullptr; }
};

class cNullPickups : public cPickupsRole {
public:
    void ResetDrops() override {}

    void OnZombieKilled(const VRDX::PVector3&, bool, const VRDX::PVector3&) override {}
    cPoolHandle<cPickup> SpawnPickup(const VRDX::PVector3&, int32_t, const VRDX::PVector3&) override {
        return cPoolHandle<cPickup>();
    }
    void Collect(cPickup*, cPlayer*) override {}
};

class cNullFires : public cFiresRole {
public:
    void ReleaseByKind(int32_t) override {}
    void StopFireSound() override {}
    cFireState* GetCellFire(int32_t) override { return nullptr; }

    // False means that nothing caught fire, so a caller must not expect GetCellFire or GetLiveFire
    // to find a fire afterwards.
    bool IgniteCharacter(const cPoolHandle<cEntity>&, int32_t) override { return false; }
    bool IgniteCell(int32_t) override { return false; }
    cFireState* GetLiveFire(const cPoolHandle<cFire>&) override { return nullptr; }
    void ReleaseFire(cFireState*) override {}
    // False even for a null fire. Code that waits for a fire to burn out has to check first that
    // GetLiveFire gave it one, or the wait has no end.
    bool IsBurntOut(const cFireState*) override { return false; }
};

class cNullGibs : public cGibsRole {
public:
    cPoolHandle<cGib> GibSpawn(const VRDX::PVector3&, const VRDX::PVector3&) override { return cPoolHandle<cGib>(); }
    void LaunchBursts(int32_t, const VRDX::PVector3&) override {}
};

class cNullDecals : public cDecalsRole {
public:
    void ClearDecals(int32_t, int32_t) override {}
    void AddZombiePen(const VRDX::PVector3&, int32_t) override {}
    // The null decal can go straight to SetDecalNodeEnabled and PlaceDecal, which ignore it.
    // AddPlayerRing and ReturnPlayerRing pair up the same way.
    cDecal* AddShadowDecal(const VRDX::PVector3&) override { return nullptr; }
    void SetDecalNodeEnabled(cDecal*, bool) override {}
    void PlaceDecal(cDecal*, const VRDX::PVector3&, float) override {}

    void AddBloodDecal(const VRDX::PVector3&, float, float, int32_t) override {}
    void AddScorchMark(const VRDX::PVector3&, float, float) override {}
    cDecal* AddPlayerRing(int32_t, const VRDX::PVector3&) override { return nullptr; }
    void ReturnPlayerRing(cDecal*) override {}
    // The comma operator sets count to 0 first and then yields null, so a caller that goes by the
    // count alone does not touch the pointer.
    cDecal* GetRing(int32_t, int32_t& count) override { return count = 0, nullptr; }
    bool IsInZombiePen(const VRDX::PVector3&) override { return false; }
};

class cNullEffects : public cEffectsRole {
public:
    cEffectInstance* CreateEffect(int32_t, const VRDX::PMatrix4&, float) override { return nullptr; }
    void AddTimedEffect(cEffectInstance*, const VRDX::PVector3&, float, float, float) override {}
    // An index of -1 cannot be mistaken for a slot, as 0 could be. ReleaseSlot ignores it if it is
    // handed back.
    int32_t Start(cAttachedEffects*, int32_t, const VRDX::PVector3&, int32_t, const void*, const VRDX::PVector3&, bool,
                  float) override {
        return -1;
    }
    void UpdateAttached(cAttachedEffects*, float) override {}
    void ReleaseSlot(cAttachedEffects*, int32_t) override {}
    // True says that all effects have stopped, which lets a caller that repeats the call until
    // then finish on its first try.
    bool StopAllAttached(cAttachedEffects*) override { return true; }
    bool SpawnOriented(int32_t, const VRDX::PVector3&, const VRDX::PVector3&, float, float, float) override {
        return false;
    }
};

class cNullPostEffects : public cPostEffectsRole {
public:
    void PostEffectsRender() override {}
    void PostEffectsBeginScene() override {}
    // Controls that nothing reads: written freely, the reset chain's until then.
    cPostControls& GetControls() override { return mControls; }

private:
    // GetControls returns a reference, so it needs a real object and cannot answer null. What one
    // caller writes stays here and is seen by the next for as long as this object lives.
    cPostControls mControls;
};

class cNullWeather : public cWeatherRole {
public:
    void SetRain(cCameraSystem*, bool, int32_t) override {}
    // Reports the start as done although IsRaining goes on answering false. Wait on this result,
    // not on IsRaining.
    bool StartRain(cCameraSystem*) override { return true; }
    void ReleaseRain(cCameraSystem*) override {}
    void UpdateRain(cCameraSystem*, float) override {}
    bool IsRaining() override { return false; }
};

// Nothing blocks: every move goes the whole way.
class cNullCollision : public cCollisionRole {
public:
    // Assignment binds tighter than the comma, so position takes the target first and false, for
    // no hit, is returned after it. From (0, 0, 0) towards (3, 0, 0) the caller ends at (3, 0, 0),
    // whatever the last argument is.
    bool SlideMove(VRDX::PVector3& position, const VRDX::PVector3& target, float) override {
        return position = target, false;
    }
    bool SweepMovePlayer(VRDX::PVector3& position, const VRDX::PVector3& target) override {
        return position = target, false;
    }
    bool SweepMoveZombie(cZombie*, VRDX::PVector3& position, const VRDX::PVector3& target) override {
        return position = target, false;
    }
    // A query by name, but it moves position to the target like the moves above. A caller that
    // still needs the segment's start must keep a copy.
    bool SegmentHitsShapes(VRDX::PVector3& position, const VRDX::PVector3& target, float) override {
        return position = target, false;
    }
    bool SweepMoveGib(VRDX::PVector3& position, const VRDX::PVector3& target, float) override {
        return position = target, false;
    }
    cPoolHandle<cEntity> FindKickable(const VRDX::PVector3&, float) override { return cPoolHandle<cEntity>(); }
};

// User interface.

class cNullTextStyles : public cTextStylesRole {
public:
    void InitUIObjects() override {}
    bool DefineTextStyles() override { return true; }
    void LoadUIFontsAndAtlases() override {}
    void EnsureTransformStack() override {}

    void DefineTextStyle(int32_t, const cTextStyleState&) override {}
    void UpdateTextStyle(int32_t, float) override {}
};

class cNullImageSets : public cImageSetsRole {
public:
    void UnloadAllImageSets() override {}
    void UnloadImageSet(int32_t) override {}
    bool LoadFrontEndImagesTask() override { return true; }
    void FlushReleaseQueue() override {}
    void ClearImageRegistry() override {}
    VRDX::PTexture* GetPlayerTexture(const char*) override { return nullptr; }
};

class cNullHud : public cHudRole {
public:
    void InitUnlockNotices() override {}
    // True reports the notice as accepted although it is not stored, so a caller has no reason to
    // offer it again.
    bool PushUnlockNotice(int32_t) override { return true; }
    bool IsLayoutEditorEditing() override { return false; }
    void ResetHudMessages() override {}
    // Defined in the .cpp, which includes PVector2.h. This declaration only passes the vector by
    // reference and does not need its full type.
    void WorldToScreen(VRDX::PVector2& point, float, float, float, uint32_t) override;
};

class cNullFader : public cFaderRole {
public:
    void SetFaderColour(int32_t, float, float, float, float) override {}
    void ScaleFaderColour(float) override {}
};

// One null form of every role.
struct cNullRoles {
    // May be called before single roles are replaced, as the example above does. The roles refer
    // to objects by pointer, so keep this object alive and in place while they are in use.
    cRoles Roles();

    cNullRoster roster;
    cNullCharacterModels characterModels;
    cNullWeapons weapons;
    cNullProjectiles projectiles;
    cNullZombies zombies;
    cNullProps props;
    cNullPickups pickups;
    cNullFires fires;
    cNullGibs gibs;
    cNullDecals decals;
    cNullEffects effects;
    cNullPostEffects postEffects;
    cNullWeather weather;
    cNullCollision collision;
    cNullTextStyles textStyles;
    cNullImageSets imageSets;
    cNullHud hud;
    cNullFader fader;
};
