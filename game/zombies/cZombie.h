#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cAttachedEffects.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/services/cRecordStates.h"
#include "game/zombies/cSuperZombieModel.h"
#include "game/zombies/cZombieBrain.h"
#include "game/zombies/cZombieModel.h"
#include "heaps/cPoolHandle.h"

struct cGridPoint;
class cEffectInstance;
class cEffectsRole;
class cFire;
class cFiresRole;
class cGib;
class cModelInstance;
class cPlayer;
class cRenderList;
class cZombieManager;
struct cZombieBinding;

// The zombie kinds, as the level scripts name them.
enum eZombieKind : int32_t {
    ZOMBIE_NORMAL = 0,
    ZOMBIE_RUSHER = 1,
    ZOMBIE_SCAREDYCAT = 2,
    ZOMBIE_SLEEPER = 3,
    ZOMBIE_EXPLODER = 4,
    ZOMBIE_SUPER = 5,
    ZOMBIE_CRAZY = 6,
    ZOMBIE_NOXIOUS = 7,
    ZOMBIE_RIOT = 8,
    ZOMBIE_TREK = 9,
};

// The health grades of a spawn record.
enum eZombieGrade : int32_t {
    ZOMBIE_GRADE_NORMAL = 0,
    ZOMBIE_GRADE_HARD = 1,
    ZOMBIE_GRADE_HARDER = 2,
    ZOMBIE_GRADE_HARDEST = 3,                   // no spawn record names it; the set-up takes the Hardest values
};

// The zombie kinds' names, in kind order (ZOMBIE_KIND_COUNT of them).
constexpr int32_t ZOMBIE_KIND_COUNT = 10;
extern const char* const ZOMBIE_KIND_NAMES[ZOMBIE_KIND_COUNT];

/*
===============================================================================

    cZombie

    The record of one zombie: an entity of the zombie kind (entity-kind
    bit 2) with its model component, its brain, and the fields that its
    movement, burning, disease and hit handling share. The zombie manager
    keeps ZOMBIE_COUNT of them in a fixed pool; nothing is allocated per
    zombie during play.

    Life of a record
        Init (packedId, pool, position, services)
                        the pool's initialiser: the entity part from the
                        pool's handle words (velocity zero, no cell, kind
                        bits cleared), placed at the position; the
                        record's blob-shadow decal is made the first time
                        and kept for the record's life, its node hidden;
                        entity-kind bit 2; release request and blast flag
                        cleared
        SetupByKind (handle, kind, grade)
                        the spawn's set-up by kind and health grade, in
                        a fixed order: wander and bookkeeping fields, the
                        accessory, the health fields of the kind's table
                        (a grade outside 0..3 is clamped into it; 3 takes
                        the Hardest values; EXPLODER and SUPER take their
                        health as maximum and diseased health too), the
                        model (the super model taken from its pool for a
                        SUPER), the render list, the brain's start,
                        speeds and turn limits, fire and effects cleared,
                        a NOXIOUS diseased, the body-bone bag. False, and
                        nothing in the render list, when the model could
                        not be had (the caller frees the record)
        Release         the pool's release: attached effects stopped and
                        released, the brain's current state left, the
                        rusher's dust back to its effect pool, the model
                        out of the render list and back to its pool, the
                        fire released, the entity out of the level with
                        its self handle cleared (every handle to it goes
                        stale), the dance flag cleared

    Entity and contact
        OnHit           (cZombieHit.cpp) refusals (itself, a SUPER on a
                        SUPER, a player or weapon on a rising zombie, guns
                        on a SUPER only flash it), damage, blood, the
                        EXPLODER's blast; then the hit feedback and brain
                        message 1, or the death set-up by what killed it
                        (sounds, effects, gibs, floor time, dissolve rate,
                        counters, combos) and message 0, whose death state
                        enters inside the call; true when the hit killed
        GetAimPoint     the model's main instance's position
        OnContact       the super zombie's gas: a live zombie other than
                        this one is set alight (not a SUPER, a diseased
                        one or any in the rain), a prop or a player takes
                        fSuperZombieFlameDamage; false only for a dead
                        zombie

    Small operations: PlayKickedSound ("ZombieKicked"), SendHudMessage
    (screen messages 8 and 9 with {kind, player} by address),
    DrawBodyBone (six bones without repetition, then a new bag).

    Steering and movement (cZombieSteer.cpp), update with burning and
    disease (cZombieUpdate.cpp) and the looks (cZombieAppearance.cpp) are
    declared here and written in files of their own.

    The effects, fires and render list are reached through the services
    the manager hands each record at Init, the shadow decals through the
    entities' binding; a null one skips its work.

        cObjectPool<cZombie, 100> zombies;
        cPoolHandle<cZombie> zombie = zombies.Alloc(&zombies, position, &services);
        zombie.Get()->SetupByKind(zombie, ZOMBIE_RUSHER, ZOMBIE_GRADE_HARD);
        ...
        zombies.Free(zombie);                   // Release, bit cleared

===============================================================================
*/
class cZombie final : public cEntity {
public:
    static constexpr int32_t BODY_BONE_COUNT = 6;

    static constexpr int32_t NO_ATTACKER = cZombieRecordState::NO_ATTACKER;
    static constexpr int32_t NO_ACCESSORY = -1;

    // What a record works with, from its manager (any field may be null; the manager outlives its records).
    struct cServices {
        cRenderList* renderList = nullptr;
        cEffectsRole* effects = nullptr;
        cFiresRole* fires = nullptr;
        cZombieManager* manager = nullptr;      // pools, release, and its binding: roles and game link
        cZombieModelContext* models = nullptr;  // both model components are bound to it at Init
    };

    // ----- The record (cZombie.cpp)
    bool Init(uint32_t packedId, const void* pool, const VRDX::PVector3& position, const cServices* services);
    bool SetupByKind(const cPoolHandle<cZombie>& self, int32_t kind, int32_t grade);
    bool Release();
    // The record as it was built, its shadow decal forgotten (the manager's Reset).
    void ResetRecord();

    // Entity slots 1 and 2, and the contact handler's slot.
    bool OnHit(float damage, cEntity* attacker, uint32_t attackerId, bool noReward, bool byFire, uint32_t wordA,
               uint32_t wordB) override;
    VRDX::PVector3 GetAimPoint() const override;
    bool OnContact(const cPoolHandle<cEntity>& source, const cPoolHandle<cEntity>& touched) override;

    void AddToRenderList();
    void RemoveFromRenderList();
    void PlayKickedSound();
    // The hit sound of the weapon type that hit (cZombieSounds.cpp): GUN, BASEBALLBAT, GATLINGUN,
    // MACHINEGUN and CRICKETBAT have one; any other attacker plays nothing.
    void PlayHitSound(const cPoolHandle<cEntity>& attacker);
    void SendHudMessage(int32_t kind, cPlayer* player);
    int32_t DrawBodyBone();

    // ----- Hit and damage (cZombieHit.cpp)
    // The body-bone bag refilled with 13 to 17 and 6; answers the count, 6.
    int32_t ResetBodyBoneBag();
    // One more kill of the zombie's kind in the progress record's per-kind counters (a diseased NORMAL has its
    // own); nothing in versus play, for a SLEEPER or for a kind outside the table.
    void CountKillByKind();

    // The model main instance of the zombie's kind (the super model's for a SUPER); null without one.
    cModelInstance* GetModelInstance() const;
    // The record's own handle (its pool's words), the null handle for a free record.
    cPoolHandle<cZombie> GetSelf() const;
    const cServices* GetServices() const { return mpServices; }
    // The binding of the zombie's manager (roles, game link, cameras, ...); null without services or manager.
    const cZombieBinding* GetManagerBinding() const;
    bool IsSpawning() const { return mBrain.IsIn(cZombieStateIds::SPAWN); }

    // The parameter block of SendHudMessage's screen messages.
    using cHudNotice = cComboKillRecord;

    // ----- Steering and movement (cZombieSteer.cpp)
    void TurnTowards(const VRDX::PVector3& direction, float speed);
    void ChargeTurn(float dt, const VRDX::PVector3& target, float speed);
    void SteerTo(float dt, const VRDX::PVector3& target, float acceleration, bool clamp);
    void Steer(const cPoolHandle<cEntity>& target, float dt);
    bool IsWithinCone(const VRDX::PVector3& direction, float cone, const cPoolHandle<cEntity>& entity) const;
    bool IsInAttackRange(const cPoolHandle<cEntity>& target) const;
    VRDX::PVector3 RouteStep(const cPoolHandle<cEntity>& target);
    VRDX::PVector3 SuperRouteStep(const cPoolHandle<cEntity>& target);
    VRDX::PVector3 WanderRouteStep(const cGridPoint* waypoint);
    // The pre-update pass: the wander waypoint, the rusher's dust, the model's move.
    void UpdateWanderTarget(float dt);
    void UpdateRusherDust();
    // The pool's pre-update hook.
    void PreUpdate(float dt) { UpdateWanderTarget(dt); }

    // ----- Update, burning and disease (cZombieUpdate.cpp)
    void Update(float dt);
    bool CanCatchFire() const;
    void Ignite(const cPoolHandle<cFire>& fire, cPlayer* igniter);
    void ScanNeighbours(float dt);
    bool CanSpreadFire() const;
    bool CanSpreadDisease() const;
    bool UpdatePen(float dt);

    // ----- Looks (cZombieAppearance.cpp): the skin, burnt and diseased looks and the teleporter beam, on the
    // model component of the zombie's kind.
    void SetRandomSkin();
    void SetBurnt(bool on);
    void CheckBurntOut();
    void SetDiseased(bool on);
    void StartTeleporter(const VRDX::PVector3& position);
    void StopTeleporter();

    // The model component of the zombie's kind.
    cZombieModel& GetModel() { return state.kind == ZOMBIE_SUPER ? mSuperModel : mModel; }

    // What the other subsystems read and write of the zombie (the zombies role's GetZombieState).
    cZombieRecordState state;
    // Fields of the entity and behaviour code; the code that owns each one reads and writes it here.
    cZombieModel mModel;
    cSuperZombieModel mSuperModel;
    float mHealth = 0.0f;
    float mMaxHealth = 0.0f;
    float mDiseasedHealth = 0.0f;
    uint8_t mReleaseRequest = 0;
    float mKnockBackStrength = 0.0f;
    float mKnockBackTime = 0.0f;
    float mPenTime = 0.0f;
    cZombieBrain mBrain;
    cPoolHandle<cFire> mFire;
    cPlayer* mpIgniter = nullptr;
    float mSpeed = 0.0f;
    float mTurnRate = 0.0f;
    float mTurnAcceleration = 0.0f;
    float mTurnDeceleration = 0.0f;
    VRDX::PVector3 mRoamPoint = VRDX::PVector3(0.0f);
    int32_t mPathWaypoint = -1;
    cAttachedEffects mEffects;
    int32_t mBodyBones[BODY_BONE_COUNT] = {};
    int32_t mBodyBoneCount = 0;
    uint8_t mFireDeath = 0;
    cPoolHandle<cGib> mGib;
    float mCharCountdown = 0.0f;
    uint8_t mCharred = 0;
    uint8_t mDiseaseEffectsStarted = 0;
    float mDissolveRate = 0.0f;
    float mFloorTime = 0.0f;
    float mBurnTime = 0.0f;
    float mDiseaseTime = 0.0f;
    cModelInstance* mpKillerModel = nullptr;
    int32_t mHealthGrade = ZOMBIE_GRADE_NORMAL;
    float mMaxChargeSpeed = 0.0f;
    float mDiseaseFactor = 0.0f;
    float mBurningFactor = 0.0f;
    cEffectInstance* mpRusherEffect = nullptr;
    const cGridPoint* mpWanderWaypoint = nullptr;
    uint8_t mWander = 0;
    float mWanderTimer = 0.0f;
    float mMinTurnRate = 0.0f;
    float mMaxTurnRate = 0.0f;
    uint8_t mDancing = 0;                       // set by the dance state while the zombie dances

private:
    // The model's set-up with the accessory and the attachment flags; the super model taken from its pool.
    // False when the model could not be had.
    bool SetupModel(int32_t accessory, bool firstFlag, bool secondFlag);
    bool SetupSuperModel();
    // What a set-up that found no model had taken is given back.
    void AbandonSetup();

    const cServices* mpServices = nullptr;
};
