/*
 * Simulates bursts of flesh pieces and keeps the pools their models come from. A burst takes a
 * model for each piece when it is launched, then moves, bounces and dissolves the pieces on each
 * update and marks itself done once its age passes the limit; the manager then frees it, which
 * returns the models. Pieces get models only after the manager is bound and its assets are loaded,
 * yet a burst without models still runs its motion. A piece's kind names both the pool its model
 * came from and the one it must go back to.
 */
#include "game/world/effects/cGib.h"

#include <cstring>

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cPlayerRoles.h"

using namespace VRDX;

namespace {

// A piece's sideways and upward throw before the impulse.
constexpr float GIB_SIDE_SPREAD = 6.0f;
constexpr float GIB_SIDE_OFFSET = 3.0f;
constexpr float GIB_UP_SPREAD = 2.5f;
constexpr float GIB_UP_BASE = 2.5f;
// The share of its speed a piece keeps at a bounce: BOUNCE_BASE plus up to BOUNCE_SPREAD.
constexpr float GIB_BOUNCE_BASE = 0.3f;
constexpr float GIB_BOUNCE_SPREAD = 0.3f;

float GibFraction() {
    return (float)random15() * kRandomScale;
}

} // namespace

// One burst.

bool cGib::Init(uint32_t packedId, cGibManager* manager, const PVector3& position) {
    mpManager = manager;
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    (void)cEntity::Init(manager != nullptr ? (const void*)&manager->GetPool() : nullptr, self.serial,
                        self.index, position);
    SetKindFlags(0);
    mDone = 0;
    mAge = 0.0f;
    mSpin = 0.0f;
    mBloodDecals = 0;
    mTurnKnown = 0;
    // Models start out null, so a burst released before it was launched has nothing to give back,
    // and a reused record carries no pointer over from its last use.
    for (int32_t i = 0; i < PIECE_COUNT; ++i) {
        mpPieceModels[i] = nullptr;
        mPieceKinds[i] = 0;
        mPiecePositions[i] = position;
        mPieceVelocities[i] = PVector3(0.0f);
    }
    return true;
}

bool cGib::Launch(const PVector3& impulse) {
    mAge = 0.0f;
    mDone = 0;
    const cGibManager::cBinding* binding = mpManager != nullptr ? &mpManager->GetBinding() : nullptr;
    const PVector3 origin = GetPosition();
    for (int32_t i = 0; i < PIECE_COUNT; ++i) {
        const int32_t kind = random15() % KIND_COUNT;
        mPieceKinds[i] = kind;
        cModelPool* pool = mpManager != nullptr ? &mpManager->GetModelPool(kind) : nullptr;
        cStreamedModel* model = pool != nullptr ? static_cast<cStreamedModel*>(pool->Pop()) : nullptr;
        mpPieceModels[i] = model;
        if (model != nullptr) {
            model->SetTransform(PTransform3::fromMatrix4(pool->GetTemplateMatrix()));
            if (binding->models.renderList != nullptr && model->GetNode() != nullptr) {
                (void)binding->models.renderList->Add(model->GetNode());
            }
            if (kind == ANIMATED_KIND) {
                if (binding->models.characterModels != nullptr) {
                    binding->models.characterModels->CreateAnimInstance(model);
                }
                model->StartAnimTime();
            }
        }
        // Only the burst's x and z are used; its own height is replaced by START_HEIGHT.
        mPiecePositions[i] = PVector3(origin.x, START_HEIGHT, origin.z);
        const float x = GibFraction() * GIB_SIDE_SPREAD - GIB_SIDE_OFFSET;
        const float y = GibFraction() * GIB_UP_SPREAD + GIB_UP_BASE;
        const float z = GibFraction() * GIB_SIDE_SPREAD - GIB_SIDE_OFFSET;
        mPieceVelocities[i] = PVector3(x, y, z) + impulse;
    }
    return true;
}

void cGib::MovePiece(int32_t piece, float dt) {
    PVector3& position = mPiecePositions[piece];
    PVector3& velocity = mPieceVelocities[piece];
    // Gravity goes in before the step, so the new speed moves the piece: 4 up with dt 0.1 becomes
    // 4 - 0.98 = 3.02 and lifts it by 0.302.
    velocity.y -= GRAVITY * dt;
    const PVector3 target = position + velocity * dt;
    const cGibManager::cBinding* binding = mpManager != nullptr ? &mpManager->GetBinding() : nullptr;
    if (binding != nullptr && binding->collision != nullptr) {
        (void)binding->collision->SweepMoveGib(position, target, SWEEP_RADIUS);
    } else {
        position = target;
    }
    if (position.y < 0.0f) {
        position.y = 0.0f;
        // The count is for the whole burst, not per piece, and grows even with no decals role
        // bound.
        if (mBloodDecals < BLOOD_STAINS) {
            if (binding != nullptr && binding->decals != nullptr) {
                binding->decals->AddBloodDecal(position, 0.0f, 0.0f, 1);
            }
            ++mBloodDecals;
        }
        velocity.y = -velocity.y;
        // A fall at -4 turned to 4 with a fraction of 0.5 gets the factor 0.5 x 0.3 + 0.3 = 0.45
        // and leaves at 1.8.
        velocity = velocity * (GibFraction() * GIB_BOUNCE_SPREAD + GIB_BOUNCE_BASE);
    }
    // Every moving piece turns the shared spin by the first piece's speed.
    mSpin += SPIN_RATE * dt * mPieceVelocities[0].length();
}

const PTransform3& cGib::ScaledTurn() {
    uint32_t bits = 0;
    std::memcpy(&bits, &mSpin, sizeof(bits));
    // The flag is needed beside the bits: a fresh record's spin of 0 has bits 0, which would match
    // a cache that was never filled.
    if (mTurnKnown == 0 || bits != mTurnSpinBits) {
        mTurn = PTransform3::rotationY(mSpin);
        for (int axis = 0; axis < 3; ++axis) {
            mTurn.col[axis] = mTurn.col[axis] * MODEL_SCALE;
        }
        mTurnSpinBits = bits;
        mTurnKnown = 1;
    }
    return mTurn;
}

void cGib::PlaceModel(int32_t piece) {
    cStreamedModel* model = mpPieceModels[piece];
    const PVector3& position = mPiecePositions[piece];
    model->SetDisintegrateAmount(mAge / LIFETIME);
    const PTransform3 base =
        PTransform3::fromMatrix4(mpManager->GetModelPool(mPieceKinds[piece]).GetTemplateMatrix());
    PTransform3 world = PTransform3::multiply(ScaledTurn(), base);
    // The position is added after the product, so the 0.01 scale does not shrink it.
    world.col[3] = world.col[3] + position;
    model->SetTransform(world);
    const cLevel* level = mpManager->GetBinding().level;
    const PVector3 light = level != nullptr ? level->SampleLightColour(position) : PVector3(0.0f);
    model->SetAmbientColour(light.x, light.y, light.z);
}

void cGib::Update(float dt) {
    mAge += dt;
    if (mAge > LIFETIME) {
        mDone = 1;
        return;
    }
    SyncAttachedNode();
    for (int32_t i = 0; i < PIECE_COUNT; ++i) {
        // A resting piece is no longer moved but is still placed, because its dissolve, its light
        // and the shared spin can go on changing.
        if (IsMoving(mPiecePositions[i], mPieceVelocities[i])) {
            MovePiece(i, dt);
        }
        if (mpPieceModels[i] != nullptr && mpManager != nullptr) {
            PlaceModel(i);
        }
    }
}

void cGib::Release() {
    const cGibManager::cBinding* binding = mpManager != nullptr ? &mpManager->GetBinding() : nullptr;
    for (int32_t i = 0; i < PIECE_COUNT; ++i) {
        cStreamedModel* model = mpPieceModels[i];
        if (model == nullptr) {
            continue;
        }
        // The animation is let go and the node leaves the render list before the push, because a
        // pushed model may be popped by another burst.
        if (mPieceKinds[i] == ANIMATED_KIND) {
            model->ReleaseAnimInstance(); // the instance a kind-19 piece made for its clip
        }
        if (binding != nullptr && binding->models.renderList != nullptr && model->GetNode() != nullptr) {
            binding->models.renderList->Remove(model->GetNode());
        }
        if (mpManager != nullptr) {
            (void)mpManager->GetModelPool(mPieceKinds[i]).Push(model);
        }
        // A second Release then finds no model and cannot push the same one twice.
        mpPieceModels[i] = nullptr;
    }
    mDone = 1;
    // Out of the level, and the self handle cleared so that every handle to this burst goes stale.
    cEntity::Release();
    ResetTransform();
}

// The manager.

void cGibManager::Bind(const cBinding& binding) {
    mBinding = binding;
    for (cModelPool& pool : mModelPools) {
        pool.Bind(binding.models);
    }
}

// Forgets without releasing: no live burst gives its models back here, as the model pools are
// forgotten along with them.
void cGibManager::Reset() {
    mPool.ClearBits();
    mPool.ResetRecords();
    for (cModelPool& pool : mModelPools) {
        pool.Reset();
    }
    mLoadState = LOAD_START;
    mPoolCounter = 0;
    mNextAsset = FIRST_ASSET;
}

// Called once a frame until it answers true; the state, counter and asset row keep the progress
// between calls. Once done it answers true at once until Reset.
bool cGibManager::LoadAssets() {
    if (mLoadState == LOAD_START) {
        // Bursts still live from before the load (the loading screen's, the last level's) give their pieces
        // back before their bits go: a cleared bit would leave them out of their pools and in the scene.
        mPool.Clear();
        mPoolCounter = 0;
        mNextAsset = FIRST_ASSET;
        mLoadState = LOAD_POOLS;
    }
    if (mLoadState == LOAD_POOLS) {
        // Without a thread nothing could make an asynchronous pool: it is passed by.
        const bool threaded = mBinding.models.ioThread != nullptr;
        while (mPoolCounter < MODEL_POOL_COUNT) {
            if (threaded && !mModelPools[mPoolCounter].CreateAsync(MODELS_PER_POOL, mNextAsset)) {
                return false; // resumes at this pool next frame
            }
            ++mPoolCounter;
            // Counter and row advance together, so pool 19 is made from row 72 + 19 = 91.
            ++mNextAsset;
        }
        mLoadState = LOAD_DONE;
    }
    return mLoadState == LOAD_DONE;
}

cGibManager::cPool::Handle cGibManager::Spawn(const PVector3& position, const PVector3& impulse) {
    if (!IsEnabled()) {
        return cPool::Handle();
    }
    const cPool::Handle gib = mPool.Alloc(this, position);
    if (gib.record != nullptr) {
        (void)gib.record->Launch(impulse);
    }
    return gib;
}

bool cGibManager::Launch(cGib* gib, const PVector3& position) {
    if (gib == nullptr) {
        return false;
    }
    // The move comes first because the burst's Launch reads its start from the entity's position.
    gib->SetPosition(position);
    return gib->Launch(PVector3(0.0f));
}

void cGibManager::LaunchBursts(int32_t count, const PVector3& position) {
    for (int32_t i = 0; i < count; ++i) {
        const cPool::Handle gib = AllocGib();
        if (gib.record == nullptr) {
            break;                              // the pool is full
        }
        if (!Launch(gib.record, position)) {
            FreeGib(gib);
        }
    }
}

// While the switch is off the live bursts keep their age and slots, and go on from there once it
// is on again.
void cGibManager::Update(float dt) {
    if (!IsEnabled()) {
        return;
    }
    mPool.Update(dt);
    // Freed by slot, not by the burst's own handle: a burst the world's unload reset has none left.
    mPool.ForEachLive([this](cGib& gib) {
        if (gib.IsDone()) {
            mPool.Free(cPool::Handle::Pack((uint16_t)mPool.SlotOf(&gib), 0));
        }
    });
}
