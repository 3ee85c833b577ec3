#pragma once

#include <cstdint>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cAttachedEffects.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "heaps/cPoolHandle.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

namespace VRDX {
class PNode;
}
struct cWeaponData;
class cEffectInstance;
class cEffectPool;
class cModelInstance;
class cModelItem;
class cModelPool;
class cPlayer;
class cPlayerBodyOwner;
class cWeaponHolder;
struct cRoles;
class cRenderList;
class cWeaponManager;
class cWeaponSpawnPoint;

/*
===============================================================================

    cWeaponGameLink

    What a weapon tells the game around it beside the roles: the game
    mode (kills are not scored in mode 4), sounds by name, the holder's
    pad rumble by slot, and the score popup a kill posts at the zombie.
    The weapon manager's binding carries it (cWeaponBinding::weaponGame);
    the program answers it from the game object, tests from plain fields.
    Without one nothing is played, rumbled or posted.

===============================================================================
*/
class cWeaponGameLink {
public:
    virtual int32_t GetGameMode() = 0;
    // A one-shot sound effect ("GunFire").
    virtual void PlaySfx(const char* name) = 0;
    // A sound kept by handle (the bats' charge sound), its parameter, its end.
    virtual cTkSoundHandle PlaySound(const char* name) = 0;
    virtual void SetSoundParameter(const cTkSoundHandle& sound, float value) = 0;
    virtual void StopSound(const cTkSoundHandle& sound) = 0;
    // The use states' loop sounds: a kept sound's pitch (octaves; 0 as recorded) and its start again after a
    // stop (the gameplay's pause). A link without them leaves the loops as they are.
    virtual void SetSoundPitch(const cTkSoundHandle& sound, float octaves) {}
    virtual void StartSound(const cTkSoundHandle& sound) {}
    // A rumble on player index pad's device: the slot it runs in, -1 when none could start (no pad, all busy).
    virtual int32_t StartRumble(int32_t pad, float strength, float seconds) = 0;
    // The running slot's strength and time; strength 0 with time 1.0 ends it. A slot that ended becomes -1.
    virtual void UpdateRumble(int32_t pad, int32_t& slot, float strength, float seconds) = 0;
    // The kill's points for the holder, shown at the position.
    virtual void PostScorePopup(cPlayer* holder, int32_t score, const VRDX::PVector3& position) = 0;

    // ----- Explosions: a zombie caught by a player's blast counts for the profile's explosion kills and its
    // achievement (nothing in a tutorial).
    virtual void CountExplosionKill() {}
protected:
    ~cWeaponGameLink() = default;
};

/*
===============================================================================

    cWeapon

    One weapon in the world: lying in the level (spinning above its
    pick-up marker and glow) or held by a player (attached to the hand
    while shown, driven by the holder's weapon-use state through
    SetActive). An entity of kind 4 whose slot 0 answers the kill score;
    the projectiles it fires report their contacts to it (OnContact).

    The weapon manager owns the records (its pool of 48) and everything a
    weapon takes and gives back: the model, marker and glow pools of its
    type, the Flamable and Remote dynamite pools, the live count per type
    and the binding (roles, render list, game links). Without a manager a
    weapon takes nothing and tells nobody.

    Life of a record:
        Init (pool allocation)  handle, position, kind 4, timers cleared
        Setup (record, row)     type from the record's name, a model (and
                                marker) from the manager, raised 0.5, the
                                lying animation, the glow
        AttachToHolder          held: marker and glow given back, hidden
                                until SetVisible
        Release (pool release)  effects and sounds stopped, model, marker
                                and glow back to their pools, live count
                                down

    Update (dt) runs the frame in a fixed order: attached node and
    effects, marker, spin (lying) or model animation (held), the model's
    animation update, the use tick and gun fire (fire modes 3 and 4) and
    melee sweep (fire modes 0 and 4) while active, charge drain, the brain
    gun's rumble, flicker, glow, the mower's and saw's idle rumble.

    Gun fire (Fire) turns the rate of fire into whole shots per frame
    through the shot time accumulator: n = trunc(accumulator x rate), at
    least one on the first frame of a burst; each shot is launched with
    the time value accumulator - remaining / rate - dt, by which the
    projectile sets itself back within the frame. A spread weapon fires
    its fan of rays (MakeRays); a single ray blends from the previous aim
    to the new one across the frame's shots (BlendAim), unless the aim
    turned by 90 degrees or more.

        cWeapon* gun = pool.Alloc(&pool, position, &manager).Get();
        gun->Setup(record, row);                // lying in the level
        gun->AttachToHolder(player);
        gun->SetVisible(true);
        gun->SetActive(true, 0);                // firing from the next Update
        gun->Update(dt);

    Main thread only.

===============================================================================
*/
class cWeapon final : public cEntity {
public:
    static constexpr float NO_TICK = 10000.0f;          // use tick interval before the first activation
    static constexpr float TINY_RATE = 1.5258789e-05f;  // 1/65536: rates at most this count as none
    static constexpr float LIFT = 0.5f;                 // a set-up weapon's height above its position
    static constexpr float MARKER_TURN = 5.0f;          // degrees a second
    static constexpr float SPIN = 3.1415927f;           // radians a second
    static constexpr float HAND_OFFSET = 0.15f;         // the muzzle point from the hand
    static constexpr int32_t MAX_RAYS = 64;             // a fan never holds more
    static constexpr int32_t GAME_MODE_NO_SCORE = 4;
    // Zombie kinds as the zombie role answers them (the level scripts' numbers).
    static constexpr int32_t ZOMBIE_KIND_SUPER = 5;
    static constexpr int32_t ZOMBIE_KIND_TREK = 9;
    // Dynamite kinds.
    static constexpr int32_t DYNAMITE_FUSE = 0;
    static constexpr int32_t DYNAMITE_FLAMABLE = 1;
    static constexpr int32_t DYNAMITE_REMOTE = 2;
    // The dynamite kind a name gives: "Fuse" 0, "Flamable" 1, "Remote" 2, anything else (null too) 0.
    static int32_t DynamiteKindOfName(const char* name);
    // Model animation kinds (SetModelAnim): 0..4 and 8 from the row, 5..7 the fixed ids 1..3.
    static constexpr int32_t ANIM_HELD = 0;
    static constexpr int32_t ANIM_FIRING = 1;
    static constexpr int32_t ANIM_FIRE_START = 2;
    static constexpr int32_t ANIM_FIRE_STOP = 3;
    static constexpr int32_t ANIM_OUT_OF_CHARGE = 4;
    static constexpr int32_t ANIM_SWING_1 = 5;
    static constexpr int32_t ANIM_SWING_2 = 6;
    static constexpr int32_t ANIM_SUPER_SWIPE = 7;
    static constexpr int32_t ANIM_LYING = 8;
    // Named nodes of the weapon models that effects and shots use.
    static constexpr int32_t BONE_SHOTGUN_SMOKE = 24;
    static constexpr int32_t BONE_GATLINGUN_SMOKE = 25;
    static constexpr int32_t BONE_UZI_MUZZLE = 27;
    static constexpr int32_t BONE_LAWNMOWER_ENGINE = 29;
    static constexpr int32_t BONE_CHAINSAW_ENGINE = 28;
    static constexpr int32_t BONE_BAT_SHAFT_1 = 21;
    static constexpr int32_t BONE_BAT_SHAFT_2 = 22;
    static constexpr int32_t BONE_BAT_SHAFT_3 = 23;
    // Effect ids.
    static constexpr int32_t EFFECT_MUZZLE_SMOKE = 12;
    static constexpr int32_t EFFECT_EXHAUST = 13;
    static constexpr int32_t EFFECT_CHARGE = 14;
    static constexpr int32_t EFFECT_SUPER_SWIPE = 15;

    // Life cycle (pool hooks and the manager's set-up).
    bool Init(uint32_t packedId, const void* pool, const VRDX::PVector3& position, cWeaponManager* manager);
    // False, and nothing taken, for a record whose name is no weapon type.
    bool Setup(const cWeaponData* record, const cWeaponTypeInfo* row);
    void AttachToHolder(cWeaponHolder* holder);
    bool Release();
    void ResetRecord();
    void Update(float dt);

    // Entity operations: slot 0 answers the kill score; contacts of the weapon's shots.
    int32_t GetTypeValue() override { return GetKillScore(); }
    bool OnContact(const cPoolHandle<cEntity>& projectile, const cPoolHandle<cEntity>& entity) override;

    // Use by the holder.
    void SetActive(bool active, int32_t attack);
    void BeginUse(int32_t attack, bool superSwipe);
    void ResetFireState();
    void StartSweepWindow(int32_t attack, bool superSwipe);
    void MeleeSweep(float dt);
    void SetModelAnim(int32_t kind);
    void SetModelAnimKind(int32_t kind);
    void StopModelAnim(float blend);
    void PlayAnim(float speed);
    void EmptyCharge();
    void UseTick();

    // Table lookups.
    int32_t GetKillScore() const;
    int32_t GetChargeCount() const;
    bool CanChainAttack(int32_t attack, float time) const;
    bool IsLatePress(int32_t attack, float time) const;
    cTkSoundHandle PlayAttackSound(int32_t attack);

    // Visibility while held.
    void SetVisible(bool visible);
    void SetFlicker(bool on);
    void UpdateFlicker(float dt);
    void DetachModel();
    void ReattachModel();

    // Dynamite.
    void SetDynamiteKind(int32_t kind);
    void TakeDynamiteModel();
    void ReturnDynamiteModel();

    // Brain gun.
    void SetBraingunSuckTarget(const cPoolHandle<cEntity>& zombie);
    void ClearBraingunSuckTarget();
    void KillSuckedBrain();

    // Scoring: the kill's points posted through the holder (nothing without one, or in game mode 4).
    void AwardZombieKill(const cPoolHandle<cEntity>& zombie);

    // Attached effects.
    void StartExhaust();
    void StopExhaust();
    void StartChargeEffects();
    void StopChargeEffects();
    void StartSuperSwipeEffects();
    void StartHitEffects();
    void StartMuzzleFlash();

    // Glow under a lying weapon.
    void StartGlow();
    void UpdateGlow();
    void StopGlow();

    // Gun fire: one frame of shots.
    void Fire(float dt, bool fromHand);
    // The frame's shot count from the accumulator (moved on by dt); the first frame of a burst (no previous
    // aim) fires at least one, the accumulator then 1 / rate.
    static int32_t CountShots(float& accumulator, float dt, float rate, bool hasPreviousAim);
    // The fan of a spread weapon: count rays from -spread in steps of 2 spread / count about the vertical
    // axis, flat and normalised, at most capacity of them; one ray, the aim, without spread. Answers how many.
    static int32_t MakeRays(const VRDX::PVector3& aim, float spread, int32_t count, VRDX::PVector3* rays,
                            int32_t capacity);
    // Shot s of n along normalise((1 - w) aim + w previous), w = s / n (1 when n is 1).
    static VRDX::PVector3 BlendAim(const VRDX::PVector3& aim, const VRDX::PVector3& previous, int32_t s, int32_t n);
    // Whether a turn from previous to aim is blended: the angle between them below 90 degrees.
    static bool KeepsAim(const VRDX::PVector3& previous, const VRDX::PVector3& aim);

    // The holder's weapon bone ("MP_Wrist_R") world matrix; identity without a holder or model.
    VRDX::PMatrix4 GetHolderBoneMatrix() const;

    // Accessors.
    int32_t GetType() const { return mType; }
    void SetType(int32_t type) { mType = type; }
    float GetCharge() const { return mCharge; }
    void SetCharge(float charge) { mCharge = charge; }
    bool HasCharge() const { return mCharge > 0.0f || mCharge == -1.0f; }
    void RefillCharge();
    bool IsActive() const { return mActive != 0; }
    void SetFiring(bool firing) { mFiring = firing ? 1 : 0; }
    bool IsFiring() const { return mFiring != 0; }
    bool IsInUse() const { return mInUse != 0; }
    void SetInUse(bool inUse) { mInUse = inUse ? 1 : 0; }
    bool HasNoBrain() const { return mHoldingBrain == 0; }
    void ClearHoldingBrain() { mHoldingBrain = 0; }
    bool IsHeld() const { return mHeld != 0; }
    bool IsVisible() const { return mVisible != 0; }
    bool IsFlickering() const { return mFlickering != 0; }
    bool IsSuperSwipe() const { return mSuperSwipe != 0; }
    void SetSuperSwipe(bool on) { mSuperSwipe = on ? 1 : 0; }
    // The holder's player record (null while nobody holds it); the weapon asks the holder itself through
    // cWeaponHolder.
    cPlayer* GetHolder() const { return mpHolderPlayer; }
    // The same holder as the owner of the body that uses the weapon (null while nobody holds it).
    cPlayerBodyOwner* GetHolderBody() const { return mpHolderBody; }
    cModelInstance* GetModel() const { return mpModel; }
    cModelItem* GetMarker() const { return mpMarker; }
    const cWeaponData* GetRecord() const { return mpRecord; }
    const cWeaponTypeInfo* GetRow() const { return mpRow; }
    cWeaponSpawnPoint* GetSpawnPoint() const { return mpSpawnPoint; }
    void SetSpawnPoint(cWeaponSpawnPoint* point) { mpSpawnPoint = point; }
    int32_t GetDynamiteKind() const { return mDynamiteKind; }
    float GetUseTickTimer() const { return mUseTickTimer; }
    float GetUseTickInterval() const { return mUseTickInterval; }
    const VRDX::PVector3& GetUseDirection() const { return mUseDirection; }
    float GetShotAccumulator() const { return mShotAccumulator; }
    bool HasPreviousAim() const { return mHasPreviousAim != 0; }
    const VRDX::PVector3& GetPreviousAim() const { return mPreviousAim; }
    bool IsFirstFrames() const { return mFirstFrames != 0; }
    const cPoolHandle<cEntity>& GetSuckedZombie() const { return mSuckedZombie; }
    float GetMarkerAngle() const { return mMarkerAngle; }
    float GetSpinAngle() const { return mSpinAngle; }
    int32_t GetModelAnimId() const { return mModelAnim; }
    cAttachedEffects& GetEffects() { return mEffects; }
    bool IsGlowActive() const { return mGlowActive != 0; }
    // The 128-bit swing hit mask, by zombie pool index (0..127).
    bool IsSwingHit(int32_t index) const;
    void MarkSwingHit(int32_t index);
    void ClearSwingHits() { mSwingHitMask[0] = mSwingHitMask[1] = 0; }

    // ----- Fighting (cWeaponContact.cpp, cWeaponMelee.cpp).
    static constexpr int32_t EFFECT_BLOCK = 29;         // a riot or super zombie stops a shot
    static constexpr float SUPER_SWIPE_DAMAGE = 1000.0f;
    static constexpr float FLAME_PROP_DAMAGE = 10.0f;
    // One melee hit on an entity met by the sweep (a prop, or a zombie once per bat swing).
    void MeleeHit(cEntity* entity, const cPoolHandle<cEntity>& handle);
    // The sweep window as it stands.
    float GetSweepTime() const { return mSweepTime; }
    float GetSweepStart() const { return mSweepStart; }
    float GetSweepEnd() const { return mSweepEnd; }
    bool IsContinuousSweep() const { return mContinuousSweep != 0; }

private:
    const cWeaponTypeInfo& Row() const;
    cModelPool* DynamitePoolOf(int32_t kind) const;
    const cRoles* Roles() const;
    cWeaponGameLink* Game() const;
    cRenderList* RenderList() const;
    // The holder's pad rumble in slot (started when it holds none, else updated).
    void Rumble(int32_t& slot, float strength, float seconds);
    void EndRumble(int32_t& slot);
    // The holder character's forward axis, flat and normalised; (0, 0, 1) without one.
    VRDX::PVector3 HolderForward() const;
    bool HolderInRampage() const;
    VRDX::PVector3 MuzzlePoint(bool fromHand) const;
    void LaunchShot(const VRDX::PVector3& origin, const VRDX::PVector3& direction, float range, float t);
    // Fighting: a hit as this weapon (its handle the attacker's, no reward, not by fire); true when it killed.
    bool HitAsWeapon(cEntity* target, float damage);
    // The holder's slot for a fire it lights (2: no player).
    int32_t HolderSlot() const;
    // Whether a point lies ahead of the holder model's facing (a point on the holder counts; no holder: yes).
    bool IsAheadOfHolder(const VRDX::PVector3& point) const;

    cWeaponManager* mpManager = nullptr;

    cModelInstance* mpModel = nullptr;
    int32_t mGlowEffect = 0;
    cEffectInstance* mpGlow = nullptr;
    uint8_t mGlowActive = 0;
    float mMarkerAngle = 360.0f;
    cModelItem* mpMarker = nullptr;
    uint8_t mInUse = 0;
    uint8_t mHeld = 0;
    cWeaponHolder* mpHolder = nullptr;
    cPlayer* mpHolderPlayer = nullptr;
    cPlayerBodyOwner* mpHolderBody = nullptr;
    VRDX::PVector3 mUseDirection = VRDX::PVector3(0.0f);
    float mUseTickTimer = 0.0f;
    float mSweepTime = 0.0f;
    float mSweepStart = 0.0f;
    float mSweepEnd = 0.0f;
    uint8_t mActive = 0;
    float mUseTickInterval = NO_TICK;
    uint8_t mContinuousSweep = 0;
    uint8_t mSuperSwipe = 0;
    const cWeaponData* mpRecord = nullptr;
    const cWeaponTypeInfo* mpRow = nullptr;
    uint8_t mFiring = 0;
    float mCharge = 0.0f;
    int32_t mModelAnim = -1;
    cWeaponSpawnPoint* mpSpawnPoint = nullptr;
    int32_t mType = 0;
    uint64_t mSwingHitMask[2] = {};
    float mShotAccumulator = 0.0f;
    VRDX::PVector3 mPreviousAim = VRDX::PVector3(0.0f);
    uint8_t mHasPreviousAim = 0;
    cPoolHandle<cEntity> mSuckedZombie;
    uint8_t mHoldingBrain = 0;
    int32_t mRumble = -1;
    uint8_t mFirstFrames = 0;
    int32_t mFirstFrameCounter = 0;
    cAttachedEffects mEffects;
    int32_t mExhaustSlot = -1;
    int32_t mChargeSlots[3] = {-1, -1, -1};
    int32_t mDynamiteKind = DYNAMITE_FUSE;
    uint8_t mFlickering = 0;
    uint8_t mVisible = 1;
    float mFlickerTimer = 0.0f;
    VRDX::PNode* mpDetachedParent = nullptr;
    cTkSoundHandle mChargeSound;
    float mSoundParameter = 0.0f;
    float mSpinAngle = 0.0f;
};
