#pragma once

#include <cstdint>

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cWorldSystem.h"
#include "heaps/cObjectPool.h"

class cGibManager;
class cLevel;
class cStreamedModel;

/*
===============================================================================

    cGib

    One giblet burst: five flesh pieces thrown out of a torn zombie. Each
    piece has a kind (0 to 19, the giblet model pool it took its model
    from; the model is null when that pool was empty), a position and a
    velocity; the five share one spin angle about the vertical axis.

    Launch (impulse): age 0; for every piece a random kind and a model of
    that kind's pool (placed by the pool's base transform and queued in the
    render list; the kind-19 piece also starts its animation), the burst's
    position at height 0.5, and a velocity of random15 draws

        x = r / 32767 x 6 - 3, y = r / 32767 x 2.5 + 2.5, z = r / 32767 x 6 - 3

    plus the impulse. Update (dt): the age grows; past LIFETIME the burst
    is done and nothing else moves (at exactly LIFETIME it still moves: the
    manager frees it on the update after). A piece moves while it is at
    or above REST_HEIGHT or its squared speed is at least REST_SPEED_SQ:
    gravity, the level's giblet sweep (radius 0.3), and under the floor a
    bounce: y 0, a blood stain while the burst has left fewer than
    BLOOD_STAINS, the vertical speed turned round and all three components
    scaled by one random factor 0.3 to 0.6; then the shared spin grows by
    0.2 x dt x the speed of piece 0. A piece with a model dissolves with
    the age ("fDisintegrateAmt" = age / 6), is placed by base transform,
    spin, scale 0.01 and its position, and takes the level's light under
    it as its ambient colour.

        cGibManager gibs;
        gibs.Bind(binding);
        gibs.Reset();                               // world initialisation
        while (!gibs.LoadAssets()) { ...next frame... }
        gibs.Spawn(position, impulse);              // a zombie torn apart
        gibs.Update(dt);                            // every frame

    Main thread only.

===============================================================================
*/
class cGib final : public cEntity {
public:
    static constexpr int32_t PIECE_COUNT = 5;
    static constexpr int32_t KIND_COUNT = 20;
    static constexpr int32_t ANIMATED_KIND = 19;
    static constexpr float LIFETIME = 6.0f;
    static constexpr float START_HEIGHT = 0.5f;
    static constexpr float REST_HEIGHT = 2.0f;
    static constexpr float REST_SPEED_SQ = 2.0f;
    static constexpr float GRAVITY = 9.8f;
    static constexpr float SWEEP_RADIUS = 0.3f;
    static constexpr int32_t BLOOD_STAINS = 3;
    static constexpr float SPIN_RATE = 0.2f;
    static constexpr float MODEL_SCALE = 0.01f;

    // The pool's Init: the entity at the position, age 0, no pieces yet.
    bool Init(uint32_t packedId, cGibManager* manager, const VRDX::PVector3& position);
    // Throws the five pieces from the entity's position with the impulse added; always true.
    bool Launch(const VRDX::PVector3& impulse);
    void Update(float dt);
    // The pieces' models back to their pools (out of the scene), then the entity released.
    void Release();

    bool IsDone() const { return mDone != 0; }
    float GetAge() const { return mAge; }
    float GetSpin() const { return mSpin; }
    int32_t GetBloodDecals() const { return mBloodDecals; }
    int32_t GetPieceKind(int32_t piece) const { return mPieceKinds[piece]; }
    cStreamedModel* GetPieceModel(int32_t piece) const { return mpPieceModels[piece]; }
    const VRDX::PVector3& GetPiecePosition(int32_t piece) const { return mPiecePositions[piece]; }
    const VRDX::PVector3& GetPieceVelocity(int32_t piece) const { return mPieceVelocities[piece]; }
    // Whether the piece still moves: at or above the rest height, or fast enough.
    static bool IsMoving(const VRDX::PVector3& position, const VRDX::PVector3& velocity) {
        return position.y >= REST_HEIGHT || velocity.lengthSquared() >= REST_SPEED_SQ;
    }

private:
    void MovePiece(int32_t piece, float dt);
    void PlaceModel(int32_t piece);
    // The spin's turn about the vertical axis, scaled to the models' size; made again only when the spin's
    // bits changed since the last piece was placed.
    const VRDX::PTransform3& ScaledTurn();

    cGibManager* mpManager = nullptr;
    uint8_t mDone = 0;
    cStreamedModel* mpPieceModels[PIECE_COUNT] = {};
    VRDX::PVector3 mPiecePositions[PIECE_COUNT];
    VRDX::PVector3 mPieceVelocities[PIECE_COUNT];
    int32_t mPieceKinds[PIECE_COUNT] = {};
    float mAge = 0.0f;
    float mSpin = 0.0f;
    int32_t mBloodDecals = 0;
    VRDX::PTransform3 mTurn;                    // ScaledTurn's answer for the spin with these bits
    uint32_t mTurnSpinBits = 0;
    uint8_t mTurnKnown = 0;
};

/*
===============================================================================

    cGibManager

    The world's giblets: a pool of 512 bursts and twenty model pools of
    20 pieces each, pool k made from asset row FIRST_ASSET + k as streamed
    models (the last one's pieces animate). It answers the giblets role
    itself. The settings' "Giblets" switch stops everything: while it is
    off Spawn answers the null handle and Update does nothing.

        Reset            the records reset, the bits cleared, the model
                         pools forgotten, load state 0 (world
                         initialisation)
        LoadAssets       state 0: the bursts still live released (their
                         pieces back in their pools), counter 0, asset
                         FIRST_ASSET; state 1: one model pool after the
                         other (without an input/output thread none can
                         be made: passed by); state 2 answers true
        Spawn            a burst at the position thrown with the impulse;
                         null when giblets are off or the pool is full
        Update (dt)      every live burst updated, then the done ones
                         released and freed

    The model pools stay made from level to level, like the other
    managers' (only Reset forgets them).

    Main thread only, but for the pools' jobs.

===============================================================================
*/
class cGibManager final : public cGibsRole, public cWorldSystem {
public:
    static constexpr int32_t BURST_COUNT = 512;
    static constexpr int32_t MODEL_POOL_COUNT = cGib::KIND_COUNT;
    static constexpr int32_t MODELS_PER_POOL = 20;
    static constexpr int32_t FIRST_ASSET = 72;
    using cPool = cObjectPool<cGib, BURST_COUNT>;

    enum eLoadState : int32_t {
        LOAD_START = 0,
        LOAD_POOLS = 1,
        LOAD_DONE = 2,
    };

    struct cBinding {
        cModelPool::cContext models;         // the pools' assets, render list, thread and character models
        cCollisionRole* collision = nullptr; // the pieces' sweeps; null: they fly through everything
        cDecalsRole* decals = nullptr;       // the blood stains; null: none
        const cLevel* level = nullptr;       // the light under a piece; null: black
        const uint8_t* enabled = nullptr;    // the settings' "Giblets" switch; null: on
    };

    cGibManager() = default;
    cGibManager(const cGibManager&) = delete;
    cGibManager& operator=(const cGibManager&) = delete;

    void Bind(const cBinding& binding);
    const cBinding& GetBinding() const { return mBinding; }
    bool IsEnabled() const { return mBinding.enabled == nullptr || *mBinding.enabled != 0; }

    void Reset();
    bool LoadAssets();
    cPool::Handle Spawn(const VRDX::PVector3& position, const VRDX::PVector3& impulse);
    void Update(float dt);

    cPool& GetPool() { return mPool; }
    cModelPool& GetModelPool(int32_t kind) { return mModelPools[kind]; }
    int32_t GetLoadState() const { return mLoadState; }

    // cGibsRole
    cPoolHandle<cGib> GibSpawn(const VRDX::PVector3& position, const VRDX::PVector3& direction) override {
        return Spawn(position, direction);
    }
    void LaunchBursts(int32_t count, const VRDX::PVector3& position) override;

    // A burst record (null when the pool is full), one moved to the position and thrown without an impulse,
    // and one given back.
    cPoolHandle<cGib> AllocGib() { return mPool.Alloc(this, VRDX::PVector3(0.0f)); }
    bool Launch(cGib* gib, const VRDX::PVector3& position);
    void FreeGib(const cPoolHandle<cGib>& gib) { mPool.Free(gib); }

    // cWorldSystem: Reset, LoadAssets, Update and the pool's live records released with the level.
    void ResetSystem() override { Reset(); }
    bool LoadSystemAssets(const cScriptNode&) override { return LoadAssets(); }
    void UpdateSystem(float dt) override { Update(dt); }
    cPoolControl* GetSystemPool() override { return &mPool; }

private:
    cBinding mBinding;
    cPool mPool;
    cModelPool mModelPools[MODEL_POOL_COUNT];
    int32_t mLoadState = LOAD_START;
    int32_t mPoolCounter = 0;
    int32_t mNextAsset = FIRST_ASSET;
};
