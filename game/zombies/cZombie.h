#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/flow/cStateMachine.h"
#include "game/core/services/cAttachedEffects.h"
#include "game/zombies/cSuperZombieModel.h"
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
};

// The zombie's behaviour: a state machine whose states the brain code registers.
class cZombieBrain final : public cStateMachine {};

/*
===============================================================================

    cZombie

    The record of one zombie: an entity of the zombie kind (entity-kind
    bit 2) with its model component, its brain, and the fields that its
    movement, burning, disease and hit handling share. The zombie manager
    keeps ZOMBIE_COUNT of them in a fixed pool; nothing is allocated per
    zombie during play.

        Init (packedId, pool, position)
                        the pool's initialiser: the entity part from the
                        pool's handle words (velocity zero, no cell, kind
                        bits cleared), placed at the position; the
                        record's blob-shadow decal is made the first time
                        and kept for the record's life, its node hidden;
                        entity-kind bit 2; release request and blast flag
                        cleared
        Release         the pool's release: attached effects stopped and
                        released, the brain's current state left, the
                        rusher's dust back to its effect pool, the model
                        out of the render list, the fire released, the
                        entity out of the level with its self handle
                        cleared (every handle to it goes stale), the
                        dance flag cleared

    The effects, fires and render list are reached through the services
    the manager hands each record at Init, the shadow decals through the
    entities' binding; a null one skips its work.

        cObjectPool<cZombie, 100> zombies;
        cPoolHandle<cZombie> zombie = zombies.Alloc(&zombies, position, &services);
        ...
        zombies.Free(zombie);                   // Release, bit cleared

===============================================================================
*/
class cZombie final : public cEntity {
public:
    static constexpr int32_t BODY_BONE_COUNT = 6;

    // What a record works with, from its manager (any field may be null; the manager outlives its records).
    struct cServices {
        cRenderList* renderList = nullptr;
        cEffectsRole* effects = nullptr;
        cFiresRole* fires = nullptr;
        cZombieModelContext* models = nullptr;  // both model components are bound to it at Init
    };

    bool Init(uint32_t packedId, const void* pool, const VRDX::PVector3& position, const cServices* services);
    bool Release();
    // The record as it was built, its shadow decal forgotten (the manager's Reset).
    void ResetRecord();

    void AddToRenderList();
    void RemoveFromRenderList();

    // Appearance (cZombieAppearance.cpp): the skin, burnt and diseased looks and the teleporter beam, on the
    // model component of the zombie's kind.
    void SetRandomSkin();
    void SetBurnt(bool on);
    void SetDiseased(bool on);
    void StartTeleporter(const VRDX::PVector3& position);
    void StopTeleporter();
    // The model component of the zombie's kind.
    cZombieModel& GetModel() { return mKind == ZOMBIE_SUPER ? mSuperModel : mModel; }

    // Fields of the entity and behaviour code; the code that owns each one reads and writes it here.
    int32_t mAttackerIndex = 0;                 // the player slot an explosion credits (2: none)
    cZombieModel mModel;
    cSuperZombieModel mSuperModel;
    float mHealth = 0.0f;
    float mMaxHealth = 0.0f;
    float mDiseasedHealth = 0.0f;
    uint8_t mDead = 0;
    uint8_t mReleaseRequest = 0;
    float mKnockBackStrength = 0.0f;
    float mKnockBackTime = 0.0f;
    float mPenTime = 0.0f;
    cZombieBrain mBrain;
    cPoolHandle<cEntity> mTarget;
    int32_t mKind = ZOMBIE_NORMAL;
    cPoolHandle<cFire> mFire;
    cPlayer* mpIgniter = nullptr;
    float mSpeed = 0.0f;
    float mTurnRate = 0.0f;
    float mTurnAcceleration = 0.0f;
    float mTurnDeceleration = 0.0f;
    uint8_t mBlast = 0;
    VRDX::PVector3 mRoamPoint = VRDX::PVector3(0.0f);
    int32_t mPathWaypoint = -1;
    cAttachedEffects mEffects;
    int32_t mBodyBones[BODY_BONE_COUNT] = {};
    int32_t mBodyBoneCount = 0;
    float mDanceTime = 0.0f;
    VRDX::PVector3 mGoal = VRDX::PVector3(0.0f);
    uint8_t mGoalFlag = 0;
    uint8_t mFireDeath = 0;
    cPoolHandle<cGib> mGib;
    float mCharCountdown = 0.0f;
    uint8_t mCharred = 0;
    uint8_t mDiseased = 0;
    uint8_t mDiseaseEffectsStarted = 0;
    float mDissolveRate = 0.0f;
    float mFloorTime = 0.0f;
    float mBurnTime = 0.0f;
    float mDiseaseTime = 0.0f;
    uint8_t mBurning = 0;
    cModelInstance* mpKillerModel = nullptr;
    int32_t mHealthGrade = ZOMBIE_GRADE_NORMAL;
    float mMaxChargeSpeed = 0.0f;
    float mDiseaseFactor = 0.0f;
    float mBurningFactor = 0.0f;
    cEffectInstance* mpRusherEffect = nullptr;
    int32_t mChainValue = 0;
    const cGridPoint* mpWanderWaypoint = nullptr;
    uint8_t mWander = 0;
    float mWanderTimer = 0.0f;
    float mMinTurnRate = 0.0f;
    float mMaxTurnRate = 0.0f;
    uint8_t mDancing = 0;                       // set by the dance state while the zombie dances

private:
    const cServices* mpServices = nullptr;
};
