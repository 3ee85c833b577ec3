#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"

class cContactHandler;
class cPlayer;
class cPooledModel;
class cProjectileManager;

/*
===============================================================================

    cProjectile

    One shot in flight: a gun's bullet or tracer, a puff of flame, the
    dance gun's sound wave, the super zombie's gas. It flies in a straight
    line at constant speed, grows its hit radius with the distance flown,
    stops at the level's collision shapes and ends after its range. What
    it touches is reported to its contact handler (the firing weapon's or
    zombie's) by the manager's contact pass (cProjectileManager).

    Kinds (the weapon table's shot kind) index the manager's model pools:

        0 shotgun tracer    3 gatling tracer    6 brain gun (no model)
        1 bullet            4 flame             7 lawnmower (no model)
        2 uzi tracer        5 sound wave

    A kind outside 0..5 takes no model. A solid shot (muzzle radius above
    0) is spent by its first accepted contact; the others pass through and
    set fire to the cells they cross.

    The shooter's sequence, done by cProjectileManager::LaunchProjectile:

        cPoolHandle<cProjectile> shot = manager.Alloc(muzzle);  // null: pool full
        shot.Get()->Launch(kind, holder, ray, range, speed, radius, growth);
        shot.Get()->SetContactHandler(weapon);
        shot.Get()->Step(t);                    // t <= 0: set back within the frame

    The first frame's move (the shooter's Step included) is never tested
    against the level: a shot fired with its muzzle inside a wall still
    leaves. Main thread only.

===============================================================================
*/
class cProjectile final : public cEntity {
public:
    static constexpr int32_t KIND_COUNT = 8;
    static constexpr int32_t MODEL_KIND_COUNT = 6;          // kinds 0..5 carry a model
    static constexpr int32_t KIND_FLAME = 4;
    static constexpr int32_t KIND_SOUND_WAVE = 5;
    static constexpr float FLAME_NEAR = 5.0f;               // the flame's curves bend at this distance
    static constexpr float FLAME_MUZZLE_RADIUS = 0.15f;
    static constexpr float FLAME_END_RADIUS = 0.5f;
    static constexpr float OTHER_MODEL_SCALE = 0.6666666f;

    // The pool's Init: self handle, entity at the position, previous position there, no contact handler.
    bool Init(uint32_t packedId, cProjectileManager* manager, const VRDX::PVector3& position);
    // Kind, owner, model (kinds 0..5, when the pool has one free), flight values; the entity's matrix along
    // the direction (which is used as it comes, not normalised); first frame set. True.
    bool Launch(int32_t kind, cPlayer* owner, const VRDX::PVector3& direction, float range, float speed,
                float muzzleRadius, float radiusGrowth);
    // Moves by velocity x t and adds the length of that move to the distance, whatever the sign of t.
    void Step(float t);
    // One frame's flight: see the banner of cProjectileManager for the order.
    void Update(float dt);
    // The model back on its pool's ring and out of the scene, then the entity's release. True.
    bool Release();
    // The world's unload (the pool's ResetLive): the model goes back to its pool and leaves the scene, the
    // record is a released one; without this a shot in flight at unload would keep its model for good.
    void ResetPooled();
    // Back to the defaults of a record never used (the pool's ResetRecords); the model pools are reset too.
    void ResetRecord();

    // The curves of the distance flown d.
    float GetHitRadius(float d) const;
    float GetModelScale(float d) const;
    float GetFlameRise(float d) const;

    int32_t GetKind() const { return mKind; }
    cPlayer* GetShooter() const { return mpShooter; }
    bool IsSolid() const { return mSolid != 0; }
    bool IsFinished() const { return mFinished != 0; }
    void SetFinished() { mFinished = 1; }
    bool IsFirstFrame() const { return mFirstFrame != 0; }
    float GetDistance() const { return mDistance; }
    float GetRange() const { return mRange; }
    float GetSpeed() const { return mSpeed; }
    const VRDX::PVector3& GetVelocity() const { return mVelocity; }
    const VRDX::PVector3& GetPreviousPosition() const { return mPrevious; }
    cPooledModel* GetModel() const { return mpModel; }
    cContactHandler* GetContactHandler() const { return mpContactHandler; }
    void SetContactHandler(cContactHandler* handler) { mpContactHandler = handler; }
    // The flight direction: the third axis of the entity's matrix.
    VRDX::PVector3 GetForward() const;
    VRDX::PVector3 GetSide() const;

private:
    // Where the flame sits in its curves past FLAME_NEAR: 0..1, and 1 for a range of FLAME_NEAR or less.
    float FlameFraction(float d) const;
    void PlaceModel();
    void ReturnModel();

    cPooledModel* mpModel = nullptr;
    VRDX::PVector3 mPrevious;
    VRDX::PVector3 mVelocity;
    float mDistance = 0.0f;
    uint8_t mFinished = 0;
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mRange = 0.0f;
    float mSpeed = 0.0f;
    float mMuzzleRadius = 0.0f;
    float mRadiusGrowth = 0.0f;
    uint8_t mSolid = 0;
    cContactHandler* mpContactHandler = nullptr;
    int32_t mKind = 0;
    cPlayer* mpShooter = nullptr;
    uint8_t mFirstFrame = 0;
    cProjectileManager* mpManager = nullptr;
};
