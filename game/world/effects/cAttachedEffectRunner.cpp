/*
 * Keeps effects attached to the bones of an entity's model for a set time. The per-entity state
 * (clock and slots) lies in the caller's record; the runner itself holds only the registered pools
 * and the bone source, so both must be set before Start and Update can place anything usefully.
 * Start borrows an instance from a pool and notes its end times on the record's clock, Update
 * moves that clock and the instances each frame, and ReleaseSlot gives the instance back to the
 * pool of its effect id.
 */
#include "game/world/effects/cAttachedEffectRunner.h"

#include <cmath>

#include "engine/scene/math/PRandom.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/services/cAttachedEffects.h"
#include "game/core/assets/cEffectPlacement.h"

using namespace VRDX;

namespace {

// A spread whose absolute value is no larger than this counts as none in Update.
constexpr float SPREAD_EPSILON = 1.5258789e-05f;
constexpr float PI = 3.14159265358979f;

// The range is tested before the slot is read, so a -1 from a failed Start can be passed on.
bool Active(cAttachedEffects* effects, int32_t slot) {
    return effects != nullptr && slot >= 0 && slot < cAttachedEffects::SLOT_COUNT && effects->slots[slot].active != 0;
}

} // namespace

// The accepted ids end at 28, below EFFECT_COUNT, so this test is also the bounds check for
// mpPools in the two methods below. An id added here must stay inside that array.
bool cAttachedEffectRunner::HasSharedPool(int32_t effect) {
    return effect == 0 || (effect >= 6 && effect <= 16) || (effect >= 18 && effect <= 23) || effect == 28;
}

// An id without a shared pool is ignored silently. Registering null makes later Starts of that
// effect answer -1.
void cAttachedEffectRunner::SetSharedPool(int32_t effect, cEffectPool* pool) {
    if (HasSharedPool(effect)) {
        mpPools[effect] = pool;
    }
}

cEffectPool* cAttachedEffectRunner::GetSharedPool(int32_t effect) const {
    return HasSharedPool(effect) ? mpPools[effect] : nullptr;
}

PMatrix4 cAttachedEffectRunner::Oriented(const PVector3& position, const PVector3& direction) {
    if (direction.lengthSquared() <= 0.0f) {
        return PMatrix4::fromAxesAndTranslation(PVector3(1, 0, 0), PVector3(0, 1, 0), PVector3(0, 0, 1), position);
    }
    const PVector3 y = normalize(direction);
    // The cross product with a nearly parallel axis would be close to zero and could not be
    // normalized, hence the second reference. For direction (0, 2, 0), y is (0, 1, 0), the
    // reference (0, 0, 1), x becomes (1, 0, 0) and z (0, 0, 1).
    const PVector3 reference = std::fabs(y.z) < 0.99f ? PVector3(0, 0, 1) : PVector3(1, 0, 0);
    const PVector3 x = normalize(cross(y, reference));
    const PVector3 z = cross(x, y);
    return PMatrix4::fromAxesAndTranslation(x, y, z, position);
}

PMatrix4 cAttachedEffectRunner::BoneMatrix(cAttachedEffects* effects, int32_t bone) {
    PMatrix4 matrix = PMatrix4::identity();
    // A refused query may have written part of the matrix, so the identity is set again.
    if (mpBones != nullptr && !mpBones->GetBoneMatrix(effects->owner, bone, &matrix)) {
        matrix = PMatrix4::identity();
    }
    return matrix;
}

int32_t cAttachedEffectRunner::Start(cAttachedEffects* effects, int32_t effect, float duration, float emissionDuration,
                                     float rate, int32_t bone, bool useDirection, const PVector3& direction,
                                     bool sticky, float spread) {
    cEffectPool* pool = GetSharedPool(effect);
    if (effects == nullptr || effects->owner == nullptr || pool == nullptr) {
        return -1;
    }
    int32_t slot = 0;
    while (slot < cAttachedEffects::SLOT_COUNT && effects->slots[slot].active != 0) {
        ++slot;
    }
    if (slot == cAttachedEffects::SLOT_COUNT) {
        return -1;
    }
    // Taken only after the other checks have passed, so no early return can leave an instance out
    // of its pool.
    cEffectInstance* instance = pool->Take();
    if (instance == nullptr) {
        return -1;
    }
    const PMatrix4 matrix = BoneMatrix(effects, bone);
    const PVector4 at = matrix.getCol(3);
    cEffectPlacement::SetTransform(instance, useDirection ? Oriented(PVector3(at.x, at.y, at.z), direction) : matrix);
    cEffectPlacement::SetEmissionRate(instance, rate);
    cAttachedEffect& s = effects->slots[slot];
    // Clears what the slot's last use left behind, such as its offset, before the new values go
    // in.
    s = cAttachedEffect();
    s.effect = effect;
    s.instance = instance;
    s.active = 1;
    // Both times are points on the record's clock: at clock 10, a duration of 2 and an emission
    // duration of 0.5 give 12 and 10.5. Without a positive duration the emission duration is
    // ignored too.
    s.release = duration > 0.0f ? effects->clock + duration : -1.0f;
    s.emissionStop = duration > 0.0f ? effects->clock + emissionDuration : -1.0f;
    s.bone = bone;
    s.useDirection = useDirection ? 1 : 0;
    s.direction = direction;
    s.sticky = sticky ? 1 : 0;
    s.spread = spread;
    return slot;
}

void cAttachedEffectRunner::Update(cAttachedEffects* effects, float dt) {
    if (effects == nullptr) {
        return;
    }
    effects->clock += dt;
    const float clock = effects->clock;
    for (int32_t i = 0; i < cAttachedEffects::SLOT_COUNT; ++i) {
        cAttachedEffect& s = effects->slots[i];
        if (s.active == 0) {
            continue;
        }
        if (s.sticky == 0) {
            if (s.emissionStop > 0.0f && clock >= s.emissionStop) {
                cEffectPlacement::SetEmissionRate(s.instance, 0.0f);
            }
        } else if (s.release >= 0.0f) {
            // Moving in step with the clock keeps the remaining time: with clock 10 and release
            // 12, five sticky seconds give 15 and 17, still two to go. The emission stop does not
            // move, so it may be due at once when stickiness ends.
            s.release += dt;                    // it never comes while sticky
        }
        const bool due = s.sticky == 0 && s.release >= 0.0f && clock >= s.release;
        // The slot is left before the placement code, since its instance is back in the pool and
        // the pointer is null.
        if (due) {
            ReleaseSlot(effects, i);
            continue;
        }
        const PMatrix4 matrix = BoneMatrix(effects, s.bone);
        const PVector4 at4 = matrix.getCol(3);
        const PVector3 at(at4.x, at4.y, at4.z);
        // Two random angles give an axis of unit length. Only whether there is a spread matters;
        // its size does not scale the angles.
        if (std::fabs(s.spread) > SPREAD_EPSILON) {
            const float u = (float)random15() / 32767.0f * 2.0f * PI;
            const float v = (float)random15() / 32767.0f * PI;
            const PVector3 axis(-(std::cos(v) * std::sin(u)), -(std::sin(v) * std::sin(u)), -std::cos(u));
            cEffectPlacement::SetTransform(s.instance, Oriented(at, axis));
        } else if (s.useDirection == 0) {
            cEffectPlacement::SetTransform(s.instance, matrix);
        } else {
            cEffectPlacement::SetTransform(s.instance, Oriented(at, s.direction));
        }
        // Comes after the transform, which would otherwise overwrite the position; the turn set
        // above remains.
        if (s.hasOffset != 0) {
            cEffectPlacement::SetPosition(s.instance, s.offset);
        }
    }
}

// The instance goes to the pool registered now for the slot's effect, so that registration must
// not change while the slot is in use. Clearing the pointer keeps a second call from returning the
// instance twice.
void cAttachedEffectRunner::ReleaseSlot(cAttachedEffects* effects, int32_t slot) {
    if (effects == nullptr || slot < 0 || slot >= cAttachedEffects::SLOT_COUNT) {
        return;
    }
    cAttachedEffect& s = effects->slots[slot];
    if (s.instance != nullptr) {
        if (cEffectPool* pool = GetSharedPool(s.effect)) {
            pool->Release(s.instance);
        }
    }
    s.active = 0;
    s.instance = nullptr;
}

bool cAttachedEffectRunner::StopAll(cAttachedEffects* effects) {
    if (effects == nullptr) {
        return true;
    }
    for (int32_t i = 0; i < cAttachedEffects::SLOT_COUNT; ++i) {
        if (effects->slots[i].active != 0) {
            // Emission must be stopped first, because ReleaseSlot clears the instance pointer.
            cEffectPlacement::SetEmissionRate(effects->slots[i].instance, 0.0f);
            ReleaseSlot(effects, i);
        }
    }
    return true;
}

// Only stores the position; the instance moves at the next Update, and the slot then no longer
// follows its bone's position.
void cAttachedEffectRunner::SetSlotPosition(cAttachedEffects* effects, int32_t slot, const PVector3& offset) {
    if (Active(effects, slot)) {
        effects->slots[slot].hasOffset = 1;
        effects->slots[slot].offset = offset;
    }
}

