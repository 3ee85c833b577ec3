#pragma once

#include <cstdint>

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/math/PVector3.h"
#include "game/player/body/cWeaponUseContinuous.h"
#include "game/player/body/cWeaponUseMelee.h"
#include "game/player/body/cWeaponUseSingleShot.h"
#include "game/player/body/cWeaponUseState.h"
#include "heaps/cPoolHandle.h"

namespace VRDX {
class PNode;
}
class cEffectInstance;
class cEffectPool;
class cEntity;
class cModelInstance;
class cModelPool;
class cPlayerBodyOwner;
struct cPlayerBinding;
class cStreamedModel;
class cWeapon;
class cWeaponInventory;

/*
===============================================================================

    cPlayerCharacter

    A player's body: the character model it shows (taken from the player
    manager's character pool at Init, given back at Release; null when the
    pool had none, and then every use of the model is skipped), where it
    is and where it is heading, how it moves, and one action-state word
    that decides each frame what the body does:

        0 normal        weapon in hand, weapon classes switch by button
        1 weapon busy   the weapon-use state is in the middle of an action
        3 put-away      putting the weapon away (network 1)
        4 take-out      taking the next weapon out (network 1), then 0
        5 kicking       movement stops until the kick clip ends, then 0
        6 flinching     the upper body flinches after a hit, then 0
        7 dying         the fall, then the hand dynamite or a death clip
                        and the disintegration; out of play, parked
                        500 up, until Respawn
        8, 9            defence lost, time over: stopped where it stands
        10 respawning   the drop-in: arrival clip (107), put-away and
                        take-out poses, then 0
        11 spawning     the spawn clip (108), then a forced weapon switch

    Animations of the held weapon's type row, in this order: idle, walk,
    run, put-away, take-out, kick, flinch; without a held weapon the
    defaults 6, 3, 4, 1, 2, 8, 7. Network 0 is the lower body (the whole
    body with one network), network 1 the upper body.

    Buttons per inventory class (0 primary, 1 secondary, 2 throwable) are
    codes, not flags: 0 pressed, 1 released, 2 held, 3 idle. A lower
    class's button reads idle while a higher class's is pressed or held.
    Holding a higher class's button switches to its weapon at once (no
    put-away); letting go returns to the primary weapon.

    Locks: turning the strafe lock on (while neither lock is held) or the
    aim lock on (while it is not held) captures the locked facing
    (cos h, 0, sin h) and the locked heading h from the move heading; a
    lock that is already held, or a strafe lock under a held aim lock,
    only stores its flag.

    UpdateMoveVector sets the move vector from the rotation given (about
    the vertical axis) and the move speed, or, in mouse and keyboard
    control, from the direction keys: each of up, down, left, right,
    up+right, down+right, up+left, down+left held above 0.2 sets its angle
    (pi, 0, -pi/2, pi/2, 3pi/4, pi/4, 5pi/4, 7pi/4) at full maximum speed,
    the later match winning. Locked controls, a player out of play or a
    kick stand still.

    Locomotion (UpdateLocomotion, once per frame) picks and paces the
    idle, walk or run loop, tints the model, moves the body through the
    level, turns it, runs UpdateAction, plays footfalls and feeds the
    speed trail.

        body.Init(player, &inventory, self, &characterPool, &trailPool);
        ...each frame: body.UpdateLocomotion(dt);   // runs UpdateAction(dt)
        body.PlayKickSound();                       // true: the kick started
        body.Die(false);                            // a life lost (true: the last)
        body.Respawn();                             // back in, killing the zombies around
        body.Release();

    Death and respawn (cPlayerDeath.cpp). The death clock is 0.0 exactly
    on the dying state's first frame. A throwable button (pressed or held)
    as it was when the death began, or bEnablePermDeathDynamite, lights
    the hand dynamite once the clock passes 1.0 (its 0.5 s fuse blows it
    up at about 1.5) and ends the death at 1.7; otherwise, from
    kfTimeToActiveDeathDynamite on, the fall (53) gives way to a death
    clip, 109 with the disintegration or 111 with the grabbing hands
    (drawn at random while bPlayerSecondDeathEnabled, else 109), and the
    body disintegrates at 0.5 a second. The end of death parks the owner
    500 up, out of play, at 10.0 health. The drop-in's model fades by the
    respawn clock before the frame's dt: 1 at 0, 0 from 0.5 to 1.1, 1 again
    at 2.0. The models and the effect come from the owner's manager's
    pools (grabbing hands, the two drop-ins, the drop-in effect); without
    an owner or a free one the visual is skipped and the rest runs the
    same.

===============================================================================
*/
class cPlayerCharacter {
public:
    // Action states.
    static constexpr int32_t STATE_NORMAL = 0;
    static constexpr int32_t STATE_WEAPON_BUSY = 1;
    static constexpr int32_t STATE_PUT_AWAY = 3;
    static constexpr int32_t STATE_TAKE_OUT = 4;
    static constexpr int32_t STATE_KICKING = 5;
    static constexpr int32_t STATE_FLINCHING = 6;
    static constexpr int32_t STATE_DYING = 7;
    static constexpr int32_t STATE_DEFENCE_LOST = 8;
    static constexpr int32_t STATE_TIME_OVER = 9;
    static constexpr int32_t STATE_RESPAWNING = 10;
    static constexpr int32_t STATE_SPAWNING = 11;

    static constexpr int32_t ANIM_SPAWN = 108;

    // Locomotion kinds (slots).
    static constexpr int32_t KIND_IDLE = 0;
    static constexpr int32_t KIND_WALK = 1;
    static constexpr int32_t KIND_RUN = 2;

    // Inventory classes (cWeaponTypeInfo::CLASS_), one button each.
    static constexpr int32_t CLASS_COUNT = 3;

    // Keeping two players together on a shared screen.
    static constexpr float PARTNER_RANGE_X = 24.0f;
    static constexpr float PARTNER_RANGE_AHEAD = 15.0f;
    static constexpr float PARTNER_RANGE_BEHIND = 9.0f;
    static constexpr uint8_t VIEW_FLAG_KEEP_TOGETHER = 0x08;

    // The direction keys' test.
    static constexpr float KEY_THRESHOLD = 0.2f;

    // Footfall times, two per row: walk, run, then both with GATLINGUN, then both with LAWNMOWER.
    static constexpr int32_t FOOTFALL_ROWS = 6;
    static constexpr float FOOTFALL_TIMES[FOOTFALL_ROWS][2] = {
        {0.33f, 0.73f}, {0.40f, 0.76f}, {0.43f, 0.96f}, {0.40f, 0.80f}, {0.46f, 1.00f}, {0.40f, 0.80f},
    };

    // Everything back to its unspawned values (the pool's reset); the model is not given back.
    void Reset();
    // Spawns the body: the model from the pool (none when the pool is empty or null), the speed trail from
    // the trail pool (none when null or empty), the spawn clip, action state 11.
    bool Init(cPlayerBodyOwner* owner, cWeaponInventory* inventory, const cPoolHandle<cEntity>& self, cModelPool* models,
              cEffectPool* trails = nullptr);
    // The model, the speed trail and the attached node given back; the use states released.
    bool Release();

    // Action states.
    void UpdateAction(float dt);
    void SelectWeaponUseState();
    int32_t GetUseButton() const;
    void CheckWeaponSwitch(bool force);
    bool PlayKickSound();
    void Flinch();
    void SetLocomotionKind(int32_t kind, float weight, float blendIn, float blendOut);
    void ChangeWeaponLoops(cWeapon* previous, float weight, float blendIn, float blendOut);
    // In two-player play with the keep-together view flag: the proposed position kept near the partner.
    void ClampToPartner(VRDX::PVector3& position) const;
    // The rule itself: 24 apart in x at most, 15 in z with the partner ahead (+z), 9 behind (only a move
    // towards +z is refused then); a refused axis keeps the current position's value; y untouched.
    static void KeepNearPartner(const VRDX::PVector3& current, const VRDX::PVector3& partner,
                                VRDX::PVector3& position);

    // Death and respawn (cPlayerDeath.cpp).
    static constexpr int32_t ANIM_FALL = 53;
    static constexpr int32_t ANIM_DROP_IN = 107;
    static constexpr int32_t ANIM_DISINTEGRATE = 109;
    static constexpr int32_t ANIM_GRABBED = 111;
    static constexpr int32_t HANDS_ANIM_LOOP = 0;
    static constexpr int32_t HANDS_ANIM_ONCE = 1;
    static constexpr float DEATH_DYNAMITE_LIGHT_TIME = 1.0f;
    static constexpr float DEATH_DYNAMITE_END_TIME = 1.7f;
    static constexpr float DISINTEGRATE_RATE = 0.5f;
    static constexpr float PARK_HEIGHT = 500.0f;
    static constexpr float PARKED_ABOVE = 100.0f;        // a respawn's first frame: the owner is still parked
    static constexpr float DROP_IN_HEIGHT = 0.05f;
    static constexpr float DROP_IN_EFFECT_HEIGHT = 0.75f;
    static constexpr float DROP_IN_EFFECT_RATE = 300.0f;
    static constexpr float DROP_IN_EFFECT_STOP = 0.1f;
    static constexpr float DROP_IN_EFFECT_END = 2.0f;
    static constexpr float DROP_IN_KILL_DAMAGE = 1000.0f;
    static constexpr int32_t DROP_IN_SPARED_KIND = 5;   // SUPER: stands the drop-in
    // Dying steps.
    static constexpr int32_t DYING_WAIT = 0;
    static constexpr int32_t DYING_DYNAMITE = 1;
    static constexpr int32_t DYING_START_ANIM = 2;
    static constexpr int32_t DYING_ANIM = 3;
    static constexpr int32_t DYING_DISINTEGRATE = 4;
    static constexpr int32_t DYING_DONE = 5;

    // The start of a death (final: no life left, handed to a busy use state's End); nothing in states 7 to 11.
    void Die(bool final);
    void DieTimeOut();
    void DieDefenceLost();
    // Back into play through the drop-in; nothing while respawning.
    void Respawn();
    // The drop-in model and effect taken (nothing while an effect is held) and given back.
    void SpawnRespawnEffect();
    void ReleaseRespawnEffect();
    // The grabbing hands taken (nothing while held) and given back.
    void TakeDeathModel();
    void ReturnDeathModel();
    // Every zombie but a SUPER one in the cells the drop-in's circle covers gets a 1000 hit, unrewarded.
    void DropInKill();
    // The drop-in model's fade at respawn clock t: 1 down to 0 by 0.5, 0 until 1.1, back to 1 at 2.0.
    static float DropInFade(float t);

    int32_t GetDyingStep() const { return mDyingStep; }
    bool IsDeathDynamiteLit() const { return mDeathDynamiteLit != 0; }
    float GetDisintegration() const { return mDisintegration; }
    int32_t GetDeathVariant() const { return mDeathVariant; }
    int32_t GetRespawnStep() const { return mRespawnStep; }
    int32_t GetRespawnVariant() const { return mRespawnVariant; }
    float GetRespawnClock() const { return mRespawnClock; }
    cStreamedModel* GetRespawnModel() const { return mpRespawnModel; }
    cEffectInstance* GetRespawnEffect() const { return mpRespawnEffect; }
    cModelInstance* GetGrabbingHands() const { return mpGrabbingHands; }

    // Locomotion, facing and footfalls (cPlayerLocomotion.cpp).
    void UpdateLocomotion(float dt);
    void UpdateFootfalls();
    void UpdateSpeedTrail(float moveSpeed);
    // The slot's animation id of the weapon, or of the held weapon when null, or the default.
    int32_t GetLocomotionAnim(int32_t slot, const cWeapon* weapon) const;
    // Aim lock: turns the locked and move heading towards the nearest live zombie; the facing follows.
    void UpdateAutomaticTurning(float dt);

    // Movement and aim.
    void UpdateMoveVector(const VRDX::PTransform3& rotation);
    void SetStrafeLock(bool on);
    void SetAimLock(bool on);

    // The held weapon (null: none) and its holding animation by cWeaponTypeInfo::HOLD_ index (the default
    // without a weapon).
    cWeapon* GetHeldWeapon() const;
    int32_t GetHoldAnim(int32_t index) const { return HoldAnimOf(GetHeldWeapon(), index); }
    static int32_t HoldAnimOf(const cWeapon* weapon, int32_t index);
    // The held weapon's inventory class; 0 without one.
    int32_t GetHeldClass() const;

    cModelInstance* GetModel() const { return mpModel; }
    // A model with a node: one that is drawn and placed.
    bool HasPlacedModel() const;
    cPlayerBodyOwner* GetOwner() const { return mpOwner; }
    cWeaponInventory* GetInventory() const { return mpInventory; }
    float GetMoveHeading() const { return mMoveHeading; }
    void SetMoveHeading(float heading) { mMoveHeading = heading; }
    float GetMoveSpeed() const { return mMoveSpeed; }
    void SetMoveSpeed(float speed) { mMoveSpeed = speed; }
    const VRDX::PVector3& GetMoveVector() const { return mMoveVector; }
    float GetMaximumSpeed() const { return mMaximumSpeed; }
    void SetMaximumSpeed(float speed) { mMaximumSpeed = speed; }
    float GetRunThreshold() const { return mRunThreshold; }
    float GetWalkThreshold() const { return mWalkThreshold; }
    const VRDX::PVector3& GetPosition() const { return mPosition; }
    void SetPosition(const VRDX::PVector3& position) {
        mPosition = position;
        mPreviousPosition = position;
        mBase.col[3] = position;
    }
    const VRDX::PTransform3& GetBaseTransform() const { return mBase; }
    const VRDX::PTransform3& GetFacingTransform() const { return mFacing; }
    int32_t GetActionState() const { return mActionState; }
    void SetActionState(int32_t state) { mActionState = state; }
    int32_t GetLocomotionKind() const { return mLocomotionKind; }
    int32_t GetLowerBodyLoop() const { return mLowerBodyLoop; }
    float GetLowerBodyRate() const { return mRates[0]; }
    float GetUpperBodyRate() const { return mRates[1]; }
    int32_t GetPutAwayAnim() const { return mPutAwayAnim; }
    int32_t GetTakeOutAnim() const { return mTakeOutAnim; }
    bool IsMovementAllowed() const { return mMovementAllowed != 0; }
    void SetMovementAllowed(bool allowed) { mMovementAllowed = allowed ? 1 : 0; }
    int32_t GetButton(int32_t inventoryClass) const { return mButtons[inventoryClass]; }
    void SetButton(int32_t inventoryClass, int32_t state) { mButtons[inventoryClass] = state; }
    bool IsWeaponSwitchRequested() const { return mWeaponSwitchRequest != 0; }
    void RequestWeaponSwitch() { mWeaponSwitchRequest = 1; }
    cWeaponUseState* GetUseState() const { return mpUseState; }
    // The continuous weapons' use state (its loop sounds stop around a pause).
    cWeaponUseContinuous& GetContinuous() { return mContinuous; }
    // Makes another object the current use state (a test's own, to see what the body asks of it).
    void SetUseState(cWeaponUseState* state) { mpUseState = state; }
    cWeaponUseState* GetUseStateOfClass(int32_t useClass);
    bool IsStrafeLocked() const { return mStrafeLock != 0; }
    bool IsAimLocked() const { return mAimLock != 0; }
    void ClearStrafeLock() { mStrafeLock = 0; }
    void ClearAimLock() { mAimLock = 0; }
    const VRDX::PVector3& GetLockedFacing() const { return mLockedFacing; }
    float GetLockedHeading() const { return mLockedHeading; }
    void SetLockedHeading(float heading) { mLockedHeading = heading; }
    cEffectInstance* GetSpeedTrail() const { return mpSpeedTrail; }
    float GetSpeedTrailScale() const { return mSpeedTrailScale; }
    void SetSpeedTrailScale(float scale) { mSpeedTrailScale = scale; }
    float GetHitFlash() const { return mHitFlash; }
    void SetHitFlash(float flash) { mHitFlash = flash; }
    float GetDeathClock() const { return mDeathClock; }

private:
    // Action-state updates.
    void UpdateNormal(float dt);
    void UpdateWeaponBusy(float dt);
    void UpdatePutAway(float dt);
    void UpdateWeaponAnim(float dt);
    void UpdateKick(float dt);
    void UpdateFlinch(float dt);
    void UpdateDying(float dt);
    void UpdateDefenceLost(float dt);
    void UpdateTimeOver(float dt);
    void UpdateRespawning(float dt);
    // Death and respawn steps (cPlayerDeath.cpp).
    void StartDeath(int32_t state, bool final);
    void StepDyingWait();
    void StepDeathDynamite();
    void StartDeathAnim();
    void StepDeathAnimWait();
    void StepDisintegrate(float dt);
    void EndOfDeath();
    void StopDefeated();
    // The owner's player binding (null without an owner or a manager).
    const cPlayerBinding* Binding() const;
    void UpdateSpawning(float dt);
    void CaptureFacing();
    bool IsAnimPlaying(int32_t id) const;

    cModelInstance* mpModel = nullptr;          // the pooled model drawn and animated; null: none
    cModelPool* mpModels = nullptr;             // where it came from
    int32_t mLowerBodyLoop = 0;                 // the loop on network 0
    int32_t mLocomotionKind = KIND_IDLE;
    float mRates[2] = {1.0f, 1.0f};             // lower-body and upper-body playback rate
    VRDX::PVector3 mPosition = VRDX::PVector3(0.0f);
    // Locomotion values.
    VRDX::PVector3 mMoveVector = VRDX::PVector3(0.0f);
    float mMoveSpeed = 0.0f;
    float mMoveHeading = 0.0f;                  // radians about +y, 0 facing +z
    VRDX::PVector3 mPreviousPosition = VRDX::PVector3(0.0f);
    VRDX::PTransform3 mBase = VRDX::PTransform3::identity();    // the world transform; translation the position
    VRDX::PTransform3 mFacing = VRDX::PTransform3::identity();  // the facing given to the model
    VRDX::PNode* mpAttachedNode = nullptr;      // hung below the model's root; destroyed at release
    cWeaponInventory* mpInventory = nullptr;
    int32_t mActionState = STATE_NORMAL;
    int32_t mPutAwayAnim = 0;
    int32_t mTakeOutAnim = 0;
    uint8_t mMovementAllowed = 1;
    float mRootMotion[3] = {};                  // the waist node's last translation
    float mDeathClock = 0.0f;
    int32_t mButtons[CLASS_COUNT] = {cWeaponUseState::BUTTON_IDLE, cWeaponUseState::BUTTON_IDLE,
                                     cWeaponUseState::BUTTON_IDLE};
    uint8_t mWeaponSwitchRequest = 0;
    float mMaximumSpeed = 0.0f;                 // fMaximumPlayerSpeed
    float mRunThreshold = 0.0f;                 // fMaximumPlayerWalkSpeed
    float mWalkThreshold = 0.0f;                // fMinimumPlayerWalkSpeed
    cWeaponUseState* mpUseState = nullptr;
    cWeaponUseSingleShot mSingleShot;
    cWeaponUseContinuous mContinuous;
    cWeaponUseThrow mThrow;
    cWeaponUseBrainGun mBrainGun;
    cWeaponUseMelee mMelee;
    cPoolHandle<cEntity> mSelf;                 // the owner's handle
    cPlayerBodyOwner* mpOwner = nullptr;
    uint8_t mStrafeLock = 0;
    uint8_t mAimLock = 0;
    VRDX::PVector3 mLockedFacing = VRDX::PVector3(0.0f);
    float mLockedHeading = 0.0f;
    cEffectInstance* mpSpeedTrail = nullptr;
    cEffectPool* mpTrails = nullptr;            // where it came from
    float mSpeedTrailScale = 1.0f;              // the speed multiplier the trail shows
    float mHitFlash = 0.0f;                     // 1.0 on a hit, down by dt
    float mPulse = 0.0f;                        // the protection pulse
    float mPulseClock = 0.0f;
    // Death and respawn.
    uint8_t mDeathDynamiteLit = 0;
    int32_t mDyingStep = 0;
    float mDisintegration = 0.0f;
    int32_t mRespawnStep = 0;
    cStreamedModel* mpRespawnModel = nullptr;   // the drop-in model while respawning
    cEffectInstance* mpRespawnEffect = nullptr;
    float mRespawnClock = 0.0f;
    int32_t mRespawnVariant = 0;
    int32_t mDeathVariant = 0;
    cModelInstance* mpGrabbingHands = nullptr;  // the second model, advanced with the body's when present
    // Footfalls.
    float mFootfallTime = 0.0f;                 // the walk or run clip's time last frame
    uint8_t mFootfallValid = 0;
    int32_t mFootfallAnim = 1;                  // the clip it was read from
};
