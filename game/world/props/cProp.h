#pragma once

#include <cstdint>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cRecordStates.h"
#include "game/core/level/cCollisionShapeSet.h"
#include "heaps/cPoolHandle.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundEvent.h"

class cEffectInstance;
class cModelItem;
class cPropManager;

/*
===============================================================================

    cProp

    Every world object that is neither a player, a zombie nor a pick-up:
    barrels and sticks of dynamite, bait, the defended character and
    teddy, noxious gas, giblets and carcasses, the level switches. One
    record class for all of them (entity kind 8), held in the prop
    manager's pool of 128 and told apart by its type (cPropTypeInfo.h).

    Life of a record:
        Init            the pool hands it out: self handle, position, a
                        hidden shadow decal, kind 8
        SetupByType     counters cleared, the type's model taken and
                        placed, lit by the type's row with its fuse,
                        chain 1, the type's health and shapes, still
        Update          once a frame from the pool: motion, fuse, the
                        type's behaviour, the models' placement
        OnHit           a hit by the type's rule
        ReleaseProp     (the manager's) models back, the record free

    What the type does each frame and when hit (Update, OnHit,
    AttractZombies, ExplodeAt, UpdateFlammableDynamite) lives in
    cPropBehaviour.cpp and cPropExplosion.cpp; the models and effects it
    takes, places and gives back in cPropModels.cpp; the defended
    character's voice, states, cues, death and chair in cPropDefended.cpp. The owner is the
    index of the player who threw the prop or pressed the switch that
    dropped it; every other prop counts as player 0's.

        cPoolHandle<cProp> barrel = manager.SpawnProp(PROP_PROPANE_RED, at, 1, PVector3(0.0f));
        if (barrel.IsValid()) { barrel.Get()->SetRotationY(angle); }

    Main thread only.

===============================================================================
*/
class cProp final : public cEntity {
public:
    static constexpr int32_t BLOOD_EFFECTS = 5;
    static constexpr int32_t DEATH_EFFECTS = 9;

    // ----- Set-up and release (cPropManager.cpp).
    // The pool's hand-out: entity set-up at the position, owned by the manager; true.
    bool Init(uint32_t packedId, const void* pool, const VRDX::PVector3& position, cPropManager* manager);
    // The set-up by type described above; true.
    bool SetupByType(const cPoolHandle<cProp>& self, int32_t type);
    // The entity matrix from the transform, passed to the model (types 10 and 12 hold none).
    void SetTransform(const VRDX::PMatrix4& transform);
    // The yaw kept and the matrix a turn about y at the prop's position.
    void SetRotationY(float angle);
    // The type's kick sound (none for types 19 to 22).
    void PlayKickSound();

    // ----- Behaviour (cPropBehaviour.cpp, cPropExplosion.cpp).
    void Update(float dt);
    bool OnHit(float damage, cEntity* attacker, uint32_t attackerId, bool noReward, bool byFire, uint32_t wordA,
               uint32_t wordB) override;
    // The neighbour query: bait, the defended character and player giblets draw the zombies around them.
    void QueryNeighbours() override { AttractZombies(); }
    void AttractZombies();
    // The prop explodes where it stands.
    void ExplodeAt(int32_t chain, int32_t owner);
    // The proximity mine's arming and zombie search.
    void UpdateFlammableDynamite(float dt);

    // ----- Switches and their arena effects (cPropSwitch.cpp).
    // The frame of a switch (types 13 to 18): the press by the first live player in reach while armed and no
    // long effect runs, the lamp and height, and the running effect's step when this switch drives it.
    void UpdateSwitch(float dt);
    // Eight sticks of dynamite dropped over the arena for the pressing player.
    void StartBombingRunSwitchEffect(int32_t player);
    // The long effects' starts and frames; this switch keeps their loop sound (and the UFO's transform).
    void StartLaserSwitchEffect();
    void StartGodRaySwitchEffect();
    void StartUFOSwitchEffect();
    void UpdateLaserSwitchEffect(float dt);
    void UpdateGodRaySwitchEffect(float dt);
    void UpdateUFOSwitchEffect(float dt);

    // ----- Models and effects (cPropModels.cpp).
    // Takes the type's model from its pool (none when the pool is empty or the type has none).
    void SetupModel();
    // Places the model (and the chair) by its pool's template.
    void SetupModelByType();
    // Model and chair back to their pools.
    void ReturnModels();
    // Steps 2 to 5 of the visuals' set-up: models placed and shown, extra models, the renewable's handle,
    // the carcass's blood.
    void SetupVisuals(const cPoolHandle<cProp>& self);
    // Every model, extra model and effect out of the render list and back to its pool.
    void ReleaseVisuals();
    // The frame's placement of the models (every type but 5).
    void PlaceModels(float dt);

    // ----- The defended character (cPropDefended.cpp).
    // Her states: idling relaxed or nervous, frightened, becoming frightened and recovering, dying (final).
    enum eDefenceState : int32_t {
        DEFENCE_RELAXED = 0,
        DEFENCE_NERVOUS = 1,
        DEFENCE_FRIGHTENED = 2,
        DEFENCE_BECOMING_FRIGHTENED = 3,
        DEFENCE_RECOVERING = 4,
        DEFENCE_DYING = 5,
    };
    // Her health band: above fVoiceGirlHighHealth, above fVoiceGirlLowHealth, at or below it.
    enum eHealthBand : int32_t {
        BAND_HIGH = 0,
        BAND_MIDDLE = 1,
        BAND_LOW = 2,
    };
    // The state's fields as a fresh character has them: loop 1 (started with the model), state 0, the idle
    // timer drawn.
    void ResetDefenceCharacter();
    // A voice line by her health every 5 to 10 seconds.
    void GirlfriendVoice(float dt);
    // The model placed, the state chosen by her health while no one-shot plays, the state's step, the cues.
    void UpdateDefenceCharacter(float dt);
    void DefenceIdleA(float dt);
    void DefenceIdleB(float dt);
    void DefenceHurt(float dt);
    void DefenceHit(float dt);
    void DefenceRecover(float dt);
    void DefenceDeath(float dt);
    // The timed sound cues of the state's loop.
    void UpdateDefenceSounds();
    // The chair under her, turned with her and lit where she sits; its animation advances.
    void PlaceChair();
    // The blood clouds at her joints as she dies, and their return.
    void StartDefenceEffects();
    void ReleaseDefenceAttachments();

    // ----- Fields.
    cPropManager* GetManager() const { return mpManager; }
    cModelItem* GetModel() const { return mpModel; }
    int32_t GetType() const { return state.type; }
    int32_t GetOwner() const { return state.owner; }
    void SetOwner(int32_t owner) { state.owner = owner; }
    float GetFuseTime() const { return mFuseTime; }
    float GetFuse() const { return mFuse; }
    void SetFuse(float fuse) { mFuse = fuse; }
    bool IsArmed() const { return mArmed != 0; }
    void SetArmed(bool armed) { mArmed = armed ? 1 : 0; }
    int32_t GetChain() const { return state.chain; }
    void SetChain(int32_t chain) { state.chain = chain; }
    float GetHealth() const { return state.health; }
    void SetHealth(float health) { state.health = health; }
    float GetMaxHealth() const { return state.maxHealth; }
    const VRDX::PVector3& GetVelocity() const { return state.velocity; }
    void SetVelocity(const VRDX::PVector3& velocity) { state.velocity = velocity; }
    float GetYaw() const { return mYaw; }
    float GetAge() const { return mAge; }
    bool IsDestroyed() const { return mDestroyed != 0; }
    void SetDestroyed(bool destroyed) { mDestroyed = destroyed ? 1 : 0; }
    bool IsCooling() const { return mCooling != 0; }
    float GetArmDelay() const { return mArmDelay; }
    cModelItem* GetExtra() const { return mpExtra; }
    cModelItem* GetExtra2() const { return mpExtra2; }

    // The fields in record order; the behaviour, models, switches and defended character work on them.
    cPropManager* mpManager = nullptr;          // the owner of the pool, set at Init
    cModelItem* mpModel = nullptr;              // null: type 5, types 10, 12, 19..22, or an empty pool
    // What the other subsystems read and write: type, owner, chain, health and full health (noxious gas: life
    // left, seconds), velocity, a switch's armed byte; its entity is the prop itself, set by Init.
    cPropState state;
    cModelItem* mpSecondGlow = nullptr;         // bait
    cModelItem* mpExtra = nullptr;              // glow, switch rim or the first blast ring
    cModelItem* mpExtra2 = nullptr;             // the second blast ring
    cModelItem* mpChair = nullptr;              // the defended character's
    float mFuseTime = 0.0f;
    float mPulse = 0.0f;
    float mFuse = 0.0f;
    uint8_t mArmed = 0;
    uint8_t mPulseUp = 0;
    uint8_t mCooling = 0;
    float mCoolTime = 0.0f;
    float mArmDelay = 0.0f;
    float mSpin = 0.0f;
    float mVoiceTimer = 0.0f;
    float mAge = 0.0f;
    float mYaw = 0.0f;
    // The defended character.
    int32_t mLoopAnim = 0;
    int32_t mOneShotAnim = 0;
    int32_t mDefState = 0;
    int32_t mHealthBand = 0;
    float mIdleTimer = 0.0f;
    float mRecoverTimer = 0.0f;
    uint8_t mDestroyed = 0;
    float mPrevCueTime = 0.0f;
    uint8_t mCueValid = 0;
    // Carcass and super-zombie giblet.
    float mFade = 0.0f;
    float mRestTimer = 0.0f;
    cEffectInstance* mpBloodEffects[BLOOD_EFFECTS] = {};
    cEffectInstance* mDeathEffects[DEATH_EFFECTS] = {};
    float mDeathEffectTimer = 0.0f;
    // Switches.
    cTkSoundHandle mLaserSound;
    cTkSoundHandle mGodRaySound;
    cTkSoundHandle mUfoSound;
    cTkSoundHandle mHitSound;                   // the defended character's
    VRDX::PMatrix4 mUfoTransform = VRDX::PMatrix4::identity();
    // The shapes of the types that block (dynamite, the defended character); the entity lists them.
    cCollisionShapeSet mShapes;
};
