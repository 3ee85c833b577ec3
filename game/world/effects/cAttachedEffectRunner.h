#pragma once

#include <cstdint>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"

class cEffectPool;
class cModelInstance;
struct cAttachedEffects;

// Where an owner model's bone is: its world matrix, or the owner's position when the model lacks that bone;
// false without a model (cModelBoneSource is the game's).
class cBoneSource {
public:
    virtual bool GetBoneMatrix(cModelInstance* model, int32_t bone, VRDX::PMatrix4* matrix) = 0;

protected:
    ~cBoneSource() = default;
};

/*
===============================================================================

    cAttachedEffectRunner

    The operations on an entity's attached effects (the cAttachedEffects
    record of the game core): up to ten effects that follow bones of the
    owner's model, each taken from its effect's shared pool.

        Start (set, effect, duration, emission duration, rate, bone,
               use direction, direction, sticky, spread)
                            the first free slot, or -1: no owner model,
                            all ten busy, an effect without a shared pool
                            (1 to 5, 17, 24 to 27 never have one) or an
                            empty pool. Duration > 0: released at clock +
                            duration, emission stops at clock + emission
                            duration; else both never (-1)
        Update (set, dt)    the clock; emission stops when its time comes
                            (not sticky); a sticky slot's release time
                            moves on with the clock; each slot follows its
                            bone (a spread draws a random axis each frame;
                            else the bone's matrix, or the direction at the
                            bone); an offset replaces the position; a
                            release time that has passed frees the slot
        ReleaseSlot, StopAll, SetSlotPosition
                            as named (the record's own StopSlot ends
                            stickiness)

    Shared pools are registered by effect id (SetSharedPool): the program
    registers the pools of the managers that make them (the zombies' and
    the weapons'). The bones come from the bone source (SetBoneSource);
    without one, or when it answers nothing, an effect sits at the world
    origin.

        runner.SetSharedPool(0, &bloodPool);
        int32_t slot = runner.Start(&effects, 0, 2.0f, 0.5f, 40.0f, 3, false, PVector3(0.0f), false, 0.0f);
        runner.Update(&effects, dt);

    Main thread only.

===============================================================================
*/
class cAttachedEffectRunner {
public:
    static constexpr int32_t EFFECT_COUNT = 38;

    void SetBoneSource(cBoneSource* bones) { mpBones = bones; }
    void SetSharedPool(int32_t effect, cEffectPool* pool);
    cEffectPool* GetSharedPool(int32_t effect) const;
    // Effect ids that may have a shared pool.
    static bool HasSharedPool(int32_t effect);

    int32_t Start(cAttachedEffects* effects, int32_t effect, float duration, float emissionDuration, float rate,
                  int32_t bone, bool useDirection, const VRDX::PVector3& direction, bool sticky, float spread);
    void Update(cAttachedEffects* effects, float dt);
    void ReleaseSlot(cAttachedEffects* effects, int32_t slot);
    bool StopAll(cAttachedEffects* effects);
    void SetSlotPosition(cAttachedEffects* effects, int32_t slot, const VRDX::PVector3& offset);

    // A placement at position whose y axis follows the direction (the identity turn for a zero direction).
    static VRDX::PMatrix4 Oriented(const VRDX::PVector3& position, const VRDX::PVector3& direction);

private:
    VRDX::PMatrix4 BoneMatrix(cAttachedEffects* effects, int32_t bone);

    cEffectPool* mpPools[EFFECT_COUNT] = {};
    cBoneSource* mpBones = nullptr;
};
