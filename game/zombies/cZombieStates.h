#pragma once

#include <cstdint>

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/math/PVector3.h"
#include "game/zombies/cZombieState.h"

class cEffectInstance;
class cModelItem;
class cModelPool;
class cWeapon;

/*
===============================================================================

    The zombie behaviour states

    The nineteen states a cZombieBrain holds, each on cZombieState. Every
    HandleMessage answers the brain's message table (cZombieBrain.h); the
    rest is written per state:

        Pursue, SlowPursue, Lurch   the chase       cZombieStateChase.cpp
        Attack                      the melee swing cZombieStateAttack.cpp
        Roam                        the default     cZombieStateRoam.cpp
        Spawn, Teleport             arrival, exit   cZombieStateSpawn.cpp
        Death                       the end         cZombieStateDeath.cpp
        Explode                     the exploder    cZombieStateExplode.cpp
        Hurt, Flee, FaceAttacker    the reactions   cZombieStateHurt.cpp, cZombieStateFlee.cpp,
                                                    cZombieStateFaceAttacker.cpp
        Dance                       the dance       cZombieStateDance.cpp
        RusherDash, RusherSkid      the charge      cZombieStateRusherDash.cpp,
                                                    cZombieStateRusherSkid.cpp
        RusherHit                   the ram         cZombieStateRusherHit.cpp
        SuperThump                  the super's     cZombieStateSuperThump.cpp
                                    close attack
        SuperAttack                 the gas attack  cZombieStateSuperAttack.cpp
        BrainSucked                 the brain gun   cZombieStateBrainSucked.cpp

===============================================================================
*/

// The chase of NORMAL, SCAREDYCAT, SUPER, CRAZY and RIOT zombies; a non-null parameter at Enter pursues in
// hatred (Roam's hatred marker).
class cZombieStatePursue final : public cZombieState {
public:
    static constexpr float GIVE_UP_DISTANCE = 12.0f;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    bool IsHatred() const { return mHatred; }

private:
    bool mHatred = false;
};

// The melee swing: one hit per swing, SWING_LEAD seconds in.
class cZombieStateAttack final : public cZombieState {
public:
    static constexpr float SWING_LEAD = 0.5f;
    static constexpr float SWING_PARKED = 1000.0f;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    float GetSwingTimer() const { return mSwingTimer; }
    int32_t GetAttackAnim() const { return mAttackAnim; }

private:
    void Swing(float dt);

    float mSwingTimer = 0.0f;
    int32_t mAttackAnim = 0;
    bool mInRange = false;
    int32_t mEffectSlot = -1;
    int32_t mSecondEffectSlot = -1;
};

// The default behaviour: target choice, wandering, and by kind the chase, attack, flee or special attack.
// The chase state is written once by the brain's Start.
class cZombieStateRoam final : public cZombieState {
public:
    static constexpr float VISION_CONE = 0.3f * 3.14159265358979f;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    void SetChaseState(uint64_t id) { mChaseState = id; }
    uint64_t GetChaseState() const { return mChaseState; }
    bool IsProvoked() const { return mProvoked; }
    // The parameter of message 10's hatred chase: the marker's address.
    uintptr_t GetHatredParam() const { return (uintptr_t)&mHatredMarker; }
    float GetDetectionRange() const { return mDetectionRange; }

private:
    // The trek's wait, departure clip and teleport.
    void UpdateTrek(float dt);
    // Steps 4 and 5 of the update: the target, then the kind's rules.
    void UpdateByKind(float dt);

    float mHatredMarker = 0.0f;                 // only its address matters
    float mDetectionRange = 0.0f;
    float mRoamTime = 0.0f;
    bool mProvoked = false;
    float mFlameAttackCountdown = 0.0f;
    float mTrekClock = 0.0f;
    float mTrekWait = 0.0f;
    uint64_t mChaseState = cZombieStateIds::PURSUE;
};

// Dying (cZombieStateDeath.cpp): the kill's death animation (parameter: null or a 32-bit animation id; a SUPER
// always plays its own), a lawnmower victim dragged along, the floor wait, then the slide away from player 0
// while the body dissolves, and the release at the end of the frame the main instance is gone. A SUPER roars,
// blows up and bursts into a carcass and ten pieces instead. Answers no message; never left by a change.
class cZombieStateDeath final : public cZombieState {
public:
    static constexpr int32_t DEFAULT_ANIM = 16;
    static constexpr int32_t SUPER_ANIM = 6;
    static constexpr int32_t LAWNMOWER_ANIM = 37;
    static constexpr int32_t FIRE_ANIM = 43;
    static constexpr int32_t UFO_ANIM = 59;
    static constexpr int32_t ASHES_EFFECT = 10;
    static constexpr int32_t CARCASS_PROP = 11;
    static constexpr int32_t SUPER_PIECE_PROP = 12;
    static constexpr int32_t SUPER_PIECE_COUNT = 10;
    static constexpr float SUPER_ROAR_TIME = 1.0f;
    static constexpr float UFO_RISE_SPEED = 1.5f;
    static constexpr float FIRE_DISSOLVE_RATE = 1.2f;
    static constexpr float FIRE_SECOND_DISSOLVE_RATE = 6.0f;   // the second instance burns away first

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
    // A lawnmower victim: one unit in front of the killer's model, turned towards it.
    void FollowKiller();

    int32_t GetDeathAnim() const { return mDeathAnim; }
    float GetMainDissolve() const { return mMainDissolve; }
    float GetSecondDissolve() const { return mSecondDissolve; }
    float GetFloorTimeLeft() const { return mFloorTimeLeft; }
    const VRDX::PVector3& GetSlideDirection() const { return mSlideDirection; }

private:
    // The super zombie's end once its death animation is over: the blast, the carcass and the pieces.
    void BurstSuper();
    void Dissolve(float dt);
    void Slide();

    float mMainDissolve = 0.0f;
    float mSecondDissolve = 0.0f;
    VRDX::PVector3 mSlideDirection = VRDX::PVector3(0.0f);
    float mSlideSpeed = 0.0f;
    float mSlideTime = 0.0f;
    float mSlideTimer = 0.0f;
    float mMainRate = 0.0f;
    float mSecondRate = 0.0f;
    bool mFireDeath = false;
    float mFloorTimeLeft = 0.0f;
    float mStateTimer = 0.0f;
    bool mSuperSoundPlayed = false;
    int32_t mDeathAnim = DEFAULT_ANIM;
};

// The reaction to a hit that does not kill (parameter: null or the 32-bit weapon type), cZombieStateHurt.cpp:
// a clip by weapon type and a knock-back away from player 0 that falls off linearly; a second hit restarts it.
class cZombieStateHurt final : public cZombieState {
public:
    static constexpr int32_t SUPER_ANIM = 5;
    static constexpr int32_t SHOT_ANIM = 15;
    static constexpr int32_t BAT_ANIM = 38;
    static constexpr int32_t OTHER_ANIM = 6;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
    // The reaction to a hit: weaponType points to the 32-bit weapon type, or is null.
    void React(const int32_t* weaponType);

    int32_t GetReactionAnim() const { return mReactionAnim; }
    const VRDX::PVector3& GetPushDirection() const { return mPushDirection; }
    float GetKnockBackStrength() const { return mKnockBackStrength; }
    float GetKnockBackDuration() const { return mKnockBackDuration; }

private:
    VRDX::PVector3 mPushDirection = VRDX::PVector3(0.0f);
    float mKnockBackStrength = 0.0f;
    float mKnockBackDuration = 0.0f;
    float mKnockBackElapsed = 0.0f;
    int32_t mReactionAnim = 0;
};

// Out of a player's way (cZombieStateFlee.cpp): a dodge past the nearest live player's line of sight, or a run
// to a point far behind it; a SCAREDYCAT runs with its own clip meanwhile.
class cZombieStateFlee final : public cZombieState {
public:
    static constexpr int32_t SCAREDY_FLEE_RUN = 22;
    static constexpr int32_t SCAREDY_RUN = 54;
    static constexpr float FAR_GOAL = 10000.0f;
    static constexpr float CLOSE_DISTANCE = 7.0f;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
};

// The sleeper's erratic chase: coast, lunge or detour phases of 2 to 5 seconds.
class cZombieStateLurch final : public cZombieState {
public:
    enum ePhase : int32_t { PHASE_COAST = 0, PHASE_LUNGE = 1, PHASE_DETOUR = 2 };
    static constexpr float LUNGE_GIVE_UP = 6.0f;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    int32_t GetPhase() const { return mPhase; }
    const VRDX::PVector3& GetDetourPoint() const { return mDetourPoint; }
    float GetPhaseTimer() const { return mPhaseTimer; }

private:
    float mPhaseTimer = 0.0f;
    int32_t mPhase = PHASE_COAST;
    VRDX::PVector3 mDetourPoint = VRDX::PVector3(0.0f);
    float mLurchSpeed = 0.0f;
    float mLurchRate = 0.0f;
};

// The exploder's chase and the end of a rusher's run.
class cZombieStateSlowPursue final : public cZombieState {
public:
    static constexpr float EXPLODER_RANGE = 2.5f;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
};

// A rusher's overshoot (cZombieStateRusherSkid.cpp): it slides on along its own movement, its speed falling to 0,
// and roams once the skid clip is over; a rusher already standing still roams at once.
class cZombieStateRusherSkid final : public cZombieState {
public:
    static constexpr int32_t SKID_ANIM = 14;
    static constexpr float TOP_SPEED = 2.466f;  // also the loss per second

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
};

// A rusher's wind-up before the run (cZombieStateRusherDash.cpp): it turns on the spot to its target for the length
// of the dash clip, then runs (SlowPursue).
class cZombieStateRusherDash final : public cZombieState {
public:
    static constexpr int32_t DASH_ANIM = 11;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    float GetElapsed() const { return mElapsed; }
    float GetDashLength() const { return mDashLength; }

private:
    float mElapsed = 0.0f;
    float mDashLength = 0.0f;
};

// A rusher's ram (cZombieStateRusherHit.cpp): the charge damage once on entry (times the disease factor, else
// the burning one), then it follows the target at pursuit speed until the ram clip ends.
class cZombieStateRusherHit final : public cZombieState {
public:
    static constexpr int32_t HIT_ANIM = 13;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
};

// Dancing while the zombie's dance time lasts (cZombieStateDance.cpp): the filler clip until the manager's dance
// clock enters its sync window, then the shared dance; message 11 sets the time to -1.0.
class cZombieStateDance final : public cZombieState {
public:
    static constexpr int32_t FIRST_DANCE_ANIM = 19;
    static constexpr int32_t FILLER_ANIM = 29;
    enum eSubState : int32_t { WAITING = 0, SYNCHRONISED = 1, BETWEEN = 2 };

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Init() override;
    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    int32_t GetDanceAnim() const { return mDanceAnim; }
    int32_t GetSubState() const { return mSubState; }

private:
    int32_t mDanceAnim = FIRST_DANCE_ANIM;
    int32_t mSubState = 0;                      // 0 waiting, 1 synchronised, 2 between dances
};

// Climbing out of the ground, dropping from the ceiling or beaming in; keeps the base's messages.
class cZombieStateSpawn final : public cZombieState {
public:
    void Init() override;
    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    int32_t GetSpawnAnim() const { return mSpawnAnim; }
    cModelItem* GetHole() const { return mpHole; }
    float GetHoleFade() const { return mHoleFade; }

private:
    // The pool the hole came from (the super mole's for a SUPER).
    cModelPool* HolePool() const;

    int32_t mSpawnAnim = 0;
    float mShadowTimer = 0.0f;
    float mTrekTimer = 0.0f;
    float mTrekWait = 0.0f;
    bool mLanded = false;
    float mHoleFade = 0.0f;
    cModelItem* mpHole = nullptr;               // from the mole or super-mole pool
};

// Held by a brain gun (cZombieStateBrainSucked.cpp; parameter: the gun): it faces the gun and plays clip 26
// while four sparkles spiral along an arc from its head to the gun's sucker; when the clip ends the gun
// finishes it (KillSuckedBrain). Messages 0 and 1 release the gun's hold first; 7 lets it roam.
class cZombieStateBrainSucked final : public cZombieState {
public:
    static constexpr int32_t SUCK_ANIM = 26;
    static constexpr int32_t SPARKLE_EFFECT = 17;
    static constexpr int32_t SPARKLE_COUNT = 4;
    static constexpr int32_t HEAD_BONE = 0;
    static constexpr int32_t SUCKER_BONE = 31;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Exit(cState* next, uintptr_t param) override;
    void Init() override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    cWeapon* GetHeldWeapon() const { return mpHeldWeapon; }
    cEffectInstance* GetSparkle(int32_t k) const { return k >= 0 && k < SPARKLE_COUNT ? mpSparkles[k] : nullptr; }
    float GetSuckTimer() const { return mSuckTimer; }
    // Sparkle k's point on the arc from p0 to p1 at the suck timer: the arc point plus (0.2, 0, 0) turned about
    // the arc's tangent by 60 t radians.
    static VRDX::PVector3 ArcPoint(const VRDX::PVector3& p0, const VRDX::PVector3& p1, float timer, int32_t k);

private:
    void SetSparkleRate(float rate);

    cWeapon* mpHeldWeapon = nullptr;
    cEffectInstance* mpSparkles[SPARKLE_COUNT] = {};
    float mSuckTimer = 0.0f;
};

// The exploder's priming and blast (cZombieStateExplode.cpp): animation 36, then one dynamite-sized explosion
// at its feet credited to nobody, and the zombie's own hit that ends it. Message 0 always passes a null
// parameter on (Death plays the default animation).
class cZombieStateExplode final : public cZombieState {
public:
    static constexpr int32_t PRIME_ANIM = 36;
    static constexpr float SELF_HIT_DAMAGE = 1000.0f;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    bool HasDetonated() const { return mDetonated; }

private:
    bool mDetonated = false;                    // the blast is off: it never goes off twice
};

// The blast of an exploder or a dying super zombie at the zombie's position: the weapon manager's explosion
// with the script's damage, time, blast and fire radius, chain 1, owned by no player; "DynamiteExplosion" and a
// camera shake of 1.0.
void ZombieScriptBlast(cZombie& zombie);

// The super zombie's ranged attack (cZombieStateSuperAttack.cpp), for the length L of clip 4 on
// t = seconds since Enter: turning to the target until 1.5 s, one camera shake in (1.5, 2.1], then the fart
// phase in (2.1, L - 1.0) with "SuperZombieFartAttack", the stomp once t passes 3.0 and a stream of
// GAS_RATE gas puffs a second (EmitGas), turning again until the clip ends, then Roam. Answers only message 0.
class cZombieStateSuperAttack final : public cZombieState {
public:
    static constexpr int32_t ATTACK_ANIM = 4;
    static constexpr float GAS_RATE = 100.0f;
    static constexpr float GAS_RANGE = 10.0f;
    static constexpr float GAS_SPEED = 30.0f;
    static constexpr int32_t GAS_KIND = 4;      // the flame and gas projectile

    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
    // The frame's gas puffs: whole hundredths of the accumulator, each stepped by its own time offset, their
    // directions fanned from the previous frame's unless the facing turned by 90 degrees or more.
    void EmitGas(float dt);

    float GetAccumulator() const { return mAccumulator; }
    float GetAttackTimer() const { return mAttackTimer; }

private:
    float mAccumulator = 0.0f;
    VRDX::PVector3 mPreviousDirection = VRDX::PVector3(0.0f);
    bool mPreviousValid = false;
    float mAttackTimer = 0.0f;
    bool mRearShakeDone = false;
    bool mStompDone = false;
    bool mFartPlayed = false;
};

// The super zombie's close-range thump (cZombieStateSuperThump.cpp): it stands and swings clip 3; when the fist
// lands (IMPACT_LEAD before the clip's end) the ground shakes, a blast model of the manager's pool grows in
// front of it for fSZBlastLifetime, players near the impact point are hurt and every other zombie within
// ZOMBIE_REACH of it is killed. Keeps the base's messages (only 0 is answered).
class cZombieStateSuperThump final : public cZombieState {
public:
    static constexpr int32_t THUMP_ANIM = 3;
    static constexpr float IMPACT_LEAD = 1.1110999584197998f;
    static constexpr float ZOMBIE_REACH = 8.0f;
    static constexpr float ZOMBIE_DAMAGE = 1000.0f;
    static constexpr float BURNING_FACTOR = 5.0f;

    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
    // One frame of the swing: the clock, the impact once, a new swing when the clip is over.
    void ThumpAttack(float dt);
    // Kills every other zombie within ZOMBIE_REACH of the super zombie in the 5 x 5 cells round the blast centre.
    void HitNearbyZombies();

    float GetAnimClock() const { return mAnimClock; }
    bool IsBlastActive() const { return mBlastActive; }
    bool HasLanded() const { return mLanded; }
    const VRDX::PVector3& GetImpactPoint() const { return mImpactPoint; }

private:
    void TakeDownBlast();

    float mAnimClock = 0.0f;
    int32_t mThumpAnim = THUMP_ANIM;
    cModelItem* mpBlast = nullptr;
    VRDX::PTransform3 mBlastTransform = VRDX::PTransform3::identity();
    VRDX::PTransform3 mBlastBase = VRDX::PTransform3::identity();
    bool mBlastActive = false;
    float mBlastLifetime = 0.0f;
    float mBlastTime = 0.0f;
    bool mLanded = false;
    VRDX::PVector3 mImpactPoint = VRDX::PVector3(0.0f);
};

// Turned towards a running lawnmower while it touches the zombie (cZombieStateFaceAttacker.cpp); each message 8
// keeps it CONTACT_TIME longer.
class cZombieStateFaceAttacker final : public cZombieState {
public:
    static constexpr int32_t FACE_ANIM = 42;
    static constexpr float CONTACT_TIME = 0.05f;
    static constexpr float RELEASE_BLEND = 0.3f;

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Init() override;
    void Exit(cState* next, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    float GetContactTimer() const { return mContactTimer; }
    cWeapon* GetWeapon() const { return mpWeapon; }
    // Message 8 while facing.
    void RefreshContact() { mContactTimer = CONTACT_TIME; }

private:
    cWeapon* mpWeapon = nullptr;
    float mContactTimer = 0.0f;
    float mReleaseBlend = 0.0f;
};

// The trek zombie's departure; answers no message.
class cZombieStateTeleport final : public cZombieState {
public:
    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;

    int32_t GetTeleportAnim() const { return mTeleportAnim; }

private:
    int32_t mTeleportAnim = 0;
};
