/*
 * Carries one pooled shot from the muzzle to the finished flag that its manager reads. Init gives
 * the record its identity, Launch its flight values, model and axes, and Update then moves it once
 * a frame. The distance flown ends the shot, fades the model and feeds the curves for hit radius,
 * scale and rise. The model is borrowed from the pool of the shot's kind, so it must be handed
 * back while that kind is still known.
 */
#include "game/player/projectiles/cProjectile.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/projectiles/cProjectileManager.h"

using namespace VRDX;

bool cProjectile::Init(uint32_t packedId, cProjectileManager* manager, const PVector3& position) {
    mpManager = manager;
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    (void)cEntity::Init(manager != nullptr ? (const void*)&manager->GetPool() : nullptr, self.serial, self.index,
                        position);
    SetPosition(position);
    // Step and the first Update leave this point alone, so the first frame's contact segment
    // starts at the muzzle.
    mPrevious = position;
    mpContactHandler = nullptr;
    return true;
}

bool cProjectile::Launch(int32_t kind, cPlayer* owner, const PVector3& direction, float range, float speed,
                         float muzzleRadius, float radiusGrowth) {
    mpShooter = owner;
    mKind = kind;
    mpModel = nullptr;
    // The manager has pools for kinds 6 and 7 too, so the bound here is the count of kinds with a
    // model.
    cModelPool* pool = kind >= 0 && kind < MODEL_KIND_COUNT && mpManager != nullptr ? mpManager->GetModelPool(kind)
                                                                                   : nullptr;
    if (pool != nullptr) {
        mpModel = static_cast<cPooledModel*>(pool->Pop());
    }
    if (mpModel != nullptr) {
        mpModel->SetTransform(PTransform3::fromMatrix4(pool->GetTemplateMatrix()));
        cRenderList* renderList = mpManager->GetBinding().models.renderList;
        if (renderList != nullptr && mpModel->GetNode() != nullptr) {
            (void)renderList->Add(mpModel->GetNode());
        }
        mpModel->SetFadeOutTimes(0.0f, 1.0f);
    }
    mDistance = 0.0f;
    mFinished = 0;
    mVelocity = direction * speed;
    for (float& channel : mColour) {
        channel = 1.0f;
    }
    mRange = range;
    mSpeed = speed;
    mMuzzleRadius = muzzleRadius;
    mRadiusGrowth = radiusGrowth;
    // A flame or sound wave ignores the muzzle radius in GetHitRadius, yet a value above 0 still
    // makes it solid.
    mSolid = muzzleRadius > 0.0f ? 1 : 0;

    // The third axis along the flight, the first horizontal across it. A vertical or empty direction has no
    // horizontal across: the world's axes stand in.
    PVector3 forward = direction;
    // The finite test also catches a NaN length, which compares false with 0 and would spread
    // through normalize into the matrix.
    if (forward.lengthSquared() <= 0.0f || !std::isfinite(forward.lengthSquared())) {
        forward = PVector3(0.0f, 0.0f, 1.0f);
    }
    forward = normalize(forward);
    // A quarter turn about the y axis: flight along (0, 0, 1) gives (1, 0, 0), and the cross
    // product below then gives (0, 1, 0).
    PVector3 side(forward.z, 0.0f, -forward.x);
    if (side.lengthSquared() <= 0.0f) {
        side = PVector3(1.0f, 0.0f, 0.0f);
    }
    side = normalize(side);
    const PVector3 up = cross(forward, side);
    SetMatrix(PMatrix4::fromAxesAndTranslation(side, up, forward, GetPosition()));
    mFirstFrame = 1;
    return true;
}

void cProjectile::Step(float t) {
    const PVector3 move = mVelocity * t;
    SetPosition(GetPosition() + move);
    mDistance += move.length();
}

void cProjectile::Update(float dt) {
    // The range is tested before the move, so a shot ends one update after passing it: range 10 at
    // 4 a frame gives 4, 8, 12, and the fourth update finishes it.
    if (mFinished != 0 || mDistance >= mRange) {
        mFinished = 1;
        return;
    }
    SyncAttachedNode();
    const PVector3 move = mVelocity * dt;
    if (mFirstFrame != 0) {
        SetPosition(GetPosition() + move);
        mFirstFrame = 0;
    } else {
        mPrevious = GetPosition();
        const PVector3 next = mPrevious + move;
        cCollisionRole* collision = mpManager != nullptr ? mpManager->GetBinding().collision : nullptr;
        PVector3 reached = mPrevious;
        if (collision != nullptr &&
            collision->SegmentHitsShapes(reached, next, cProjectileManager::SEGMENT_RADIUS)) {
            mFinished = 1;
        }
        // The move is made in full even after a hit, so the manager's contact pass still covers
        // the whole segment before the release.
        SetPosition(next);
    }
    mDistance += move.length();
    if (mpModel == nullptr) {
        return;                                 // kinds 6 and 7, or an empty model pool
    }
    PlaceModel();
    if (mDistance >= 0.0f) {
        // The amount falls from 1 to 0 at half the range and climbs back to 1 at its end: with
        // range 40, distances 10 and 30 both give 0.5.
        const float half = mRange * 0.5f;
        const float amount = mDistance < half ? 1.0f - mDistance / half : (mDistance - half) / (mRange - half);
        mpModel->SetFadeOutAmount(amount);
    }
}

void cProjectile::PlaceModel() {
    const float r = (float)random15() / 32767.0f;
    // Drawn anew each frame, so a flame flickers in height: at the full rise of 2 and r = 1 it is
    // lifted by 4. Other kinds have no rise.
    const float lift = GetFlameRise(mDistance) * 2.0f * r;
    const float s = GetModelScale(mDistance);
    const PMatrix4& world = GetWorldMatrix();
    const PTransform3 place = PTransform3::fromColumns(world.col[0].getXYZ() * s, world.col[1].getXYZ() * s,
                                                       world.col[2].getXYZ() * s,
                                                       mPrevious + PVector3(0.0f, lift, 0.0f));
    mpModel->SetTransform(place);
}

void cProjectile::ReturnModel() {
    if (mpModel == nullptr) {
        return;
    }
    cRenderList* renderList = mpManager != nullptr ? mpManager->GetBinding().models.renderList : nullptr;
    if (renderList != nullptr && mpModel->GetNode() != nullptr) {
        renderList->Remove(mpModel->GetNode());
    }
    cModelPool* pool = mpManager != nullptr ? mpManager->GetModelPool(mKind) : nullptr;
    if (pool != nullptr) {
        (void)pool->Push(mpModel);
    }
    // Clearing the pointer makes a second call do nothing, so one model cannot be pushed to its
    // pool twice.
    mpModel = nullptr;
}

bool cProjectile::Release() {
    ReturnModel();
    cEntity::Release();
    return true;
}

void cProjectile::ResetPooled() {
    ReturnModel();
    cEntity::ResetPooled();
}

void cProjectile::ResetRecord() {
    cEntity::ResetPooled();
    // Dropped without a push, because the manager's Reset resets the model pools straight after
    // the records.
    mpModel = nullptr;
    mPrevious = PVector3(0.0f);
    mVelocity = PVector3(0.0f);
    mDistance = 0.0f;
    mFinished = 0;
    for (float& channel : mColour) {
        channel = 1.0f;
    }
    mRange = 0.0f;
    mSpeed = 0.0f;
    mMuzzleRadius = 0.0f;
    mRadiusGrowth = 0.0f;
    mSolid = 0;
    mpContactHandler = nullptr;
    mKind = 0;
    mpShooter = nullptr;
    mFirstFrame = 0;
}

// The flame's curves run from FLAME_NEAR to the range; a range that does not reach past FLAME_NEAR would
// divide by zero or less, so it counts as the end of the curve.
float cProjectile::FlameFraction(float d) const {
    const float span = mRange - FLAME_NEAR;
    if (!(span > 0.0f)) {
        return 1.0f;
    }
    // With range 25 the span is 20, so distance 15 gives 0.5. The clamp holds a last move past the
    // range at 1.
    return std::clamp((d - FLAME_NEAR) / span, 0.0f, 1.0f);
}

float cProjectile::GetHitRadius(float d) const {
    switch (mKind) {
    case KIND_FLAME:
        if (d <= FLAME_NEAR) {
            return FLAME_MUZZLE_RADIUS;
        }
        return FLAME_MUZZLE_RADIUS + (FLAME_END_RADIUS - FLAME_MUZZLE_RADIUS) * FlameFraction(d);
    case KIND_SOUND_WAVE:
        return 0.5f * d + 0.1f;
    default:
        return mRadiusGrowth * d + mMuzzleRadius;
    }
}

float cProjectile::GetModelScale(float d) const {
    switch (mKind) {
    case KIND_FLAME:
        if (d <= FLAME_NEAR) {
            // The two pieces meet at scale 1: it grows from 1/3 at the muzzle to 1 at FLAME_NEAR,
            // then to 10/3 at the range.
            const float u = d / FLAME_NEAR;
            return (0.3f * u + 0.1f * (1.0f - u)) / 0.3f;
        } else {
            const float v = FlameFraction(d);
            return (v + 0.3f * (1.0f - v)) / 0.3f;
        }
    case KIND_SOUND_WAVE:
        return d + 0.1f;
    default:
        return OTHER_MODEL_SCALE;
    }
}

float cProjectile::GetFlameRise(float d) const {
    if (mKind != KIND_FLAME || d <= FLAME_NEAR) {
        return 0.0f;
    }
    return 2.0f * FlameFraction(d);
}

PVector3 cProjectile::GetForward() const { return GetWorldMatrix().col[2].getXYZ(); }

PVector3 cProjectile::GetSide() const { return GetWorldMatrix().col[0].getXYZ(); }
