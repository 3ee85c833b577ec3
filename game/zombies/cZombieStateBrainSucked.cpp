// Held by the brain gun: the zombie faces the gun and plays its brain-sucking clip while four sparkles stream
// along a rising, spiralling arc from its head to the gun's sucker; when the clip ends the gun finishes it and
// credits the kill. Sparkle slots the pool could not fill stay empty and are skipped.
#include <cmath>

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/scene/math/PMatrix3.h"
#include "engine/scene/math/PMatrix4.h"
#include "game/core/assets/cEffectPlacement.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/services/cEffectInstance.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieStates.h"

using namespace VRDX;

namespace {

constexpr float SUCK_BLEND = 0.1f;
constexpr float SUCK_HOLD = 0.01f;
constexpr float SUCK_SPARKLE_RATE = 30.0f;
// The lift adds 10 x t x (1 - t) to the straight line's height: nothing at either end and 2.5 at
// the middle, t = 0.5.
constexpr float SUCK_ARC_LIFT = 10.0f;
constexpr float SUCK_SPIN = 60.0f;             // radians of the offset's turn over the whole arc
constexpr float SUCK_OFFSET = 0.2f;

// Column 3 of a world matrix is its translation, which is how the callers here get a position.
PVector3 SuckColumn(const PMatrix4& m, int i) {
    const PVector4 column = m.getCol(i);
    return PVector3(column.x, column.y, column.z);
}

// Looked up again at each use, so Enter and Exit both have to cope with null when the zombie has
// no services or no manager.
cEffectPool* SuckSparklePool(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr && services->manager != nullptr
               ? services->manager->FindEffectPool(cZombieStateBrainSucked::SPARKLE_EFFECT)
               : nullptr;
}

} // namespace

void cZombieStateBrainSucked::Init() {
    cZombieState::Init();
    mpHeldWeapon = nullptr;
}

// The parameter is the holding cWeapon's pointer, passed as an integer; 0 is accepted and leaves
// the zombie held by nothing, which Update resolves once the clip is over.
void cZombieStateBrainSucked::Enter(cState*, uintptr_t param) {
    cZombie& zombie = *mpZombie;
    mpHeldWeapon = reinterpret_cast<cWeapon*>(param);
    PMatrix4 bone = PMatrix4::identity();
    if (mpHeldWeapon != nullptr) {
        mpHeldWeapon->SetBraingunSuckTarget(zombie.GetHandle());
        bone = mpHeldWeapon->GetHolderBoneMatrix();
        PVector3 towards = SuckColumn(bone, 3) - zombie.GetPosition();
        // Only the horizontal direction counts, so a gun held higher or lower does not tilt the
        // facing; one straight above or below leaves no direction to normalise, and the turn is
        // skipped.
        towards.y = 0.0f;
        if (towards.length() > SMALL_LENGTH) {
            zombie.TurnTowards(normalize(towards), 0.0f);
        }
    }
    if (cModelInstance* body = zombie.GetModelInstance()) {
        (void)body->PlayAnimOnce(SUCK_ANIM, 1.0f, SUCK_BLEND, SUCK_BLEND, SUCK_HOLD);
    }
    cEffectPool* pool = SuckSparklePool(zombie);
    // Taken by reference so that every slot is overwritten, with null where the pool gave nothing;
    // the other loops rely on that null.
    for (cEffectInstance*& sparkle : mpSparkles) {
        sparkle = pool != nullptr ? pool->Take() : nullptr;
        if (sparkle == nullptr) {
            continue;
        }
        cEffectPlacement::SetTransform(sparkle, bone);
        if (sparkle->emitter != nullptr) {
            (void)sparkle->emitter->setEmissionRate(SUCK_SPARKLE_RATE, 0);
        }
    }
    mSuckTimer = 0.0f;
}

// The sparkles share one timer and run a quarter of the arc apart, each starting over at the head
// when its t wraps at 1. With timer 0.5 and k = 3, 1.25 wraps to t = 0.25, and the arc's height
// there is p0.y + 0.25 x d.y + 2.5 - 0.625.
PVector3 cZombieStateBrainSucked::ArcPoint(const PVector3& p0, const PVector3& p1, float timer, int32_t k) {
    const PVector3 d = p1 - p0;
    const float t = (float)std::fmod((double)(timer + 0.25f * (float)k), 1.0);
    const PVector3 arc = p0 + PVector3(d.x * t, (d.y + SUCK_ARC_LIFT) * t - SUCK_ARC_LIFT * t * t, d.z * t);
    // The derivative of the arc by t, so the offset below turns about the direction of travel and
    // draws a spiral round the path.
    const PVector3 tangent = UnitOrZero(PVector3(d.x, d.y + SUCK_ARC_LIFT - 2.0f * SUCK_ARC_LIFT * t, d.z));
    return arc + PMatrix3::rotation(SUCK_SPIN * t, tangent) * PVector3(SUCK_OFFSET, 0.0f, 0.0f);
}

void cZombieStateBrainSucked::Update(float dt) {
    cZombie& zombie = *mpZombie;
    mSuckTimer += dt;
    cModelInstance* body = zombie.GetModelInstance();
    // The clip's end is what ends this state, not mSuckTimer; a zombie without a body counts as
    // finished at once.
    if (body == nullptr || !body->IsAnimPlaying(SUCK_ANIM)) {
        if (body != nullptr) {
            body->StopAnim(SUCK_ANIM, 0.0f);
        }
        // The sparkles stop first: the kill leaves this state (Death), whose Exit hands them back.
        SetSparkleRate(0.0f);
        if (mpHeldWeapon != nullptr) {
            mpHeldWeapon->KillSuckedBrain();
        } else {
            ChangeState(cZombieStateIds::ROAM, 0, false);   // held by nothing: never left standing
        }
        // The state may already have been left through the calls above, with Exit run and the
        // slots emptied, so nothing further may be done here.
        return;
    }
    if (!mHandle.IsValid() || mHandle.Get() != &zombie || mpHeldWeapon == nullptr ||
        mpHeldWeapon->GetModel() == nullptr) {
        return;
    }
    const PNode* head = body->GetNamedNode(HEAD_BONE);
    const PNode* sucker = mpHeldWeapon->GetModel()->GetNamedNode(SUCKER_BONE);
    if (head == nullptr || sucker == nullptr) {
        return;
    }
    // Both ends are read anew on each update, so the stream follows the head and the gun as they
    // move.
    const PVector3 p0 = SuckColumn(head->getWorldMatrix(), 3);
    const PVector3 p1 = SuckColumn(sucker->getWorldMatrix(), 3);
    for (int32_t k = 0; k < SPARKLE_COUNT; ++k) {
        if (mpSparkles[k] != nullptr) {
            const PVector3 at = ArcPoint(p0, p1, mSuckTimer, k);
            // The axes are the identity's: a sparkle is moved along the arc but never rotated.
            cEffectPlacement::SetTransform(mpSparkles[k], PMatrix4::fromAxesAndTranslation(PVector3(1.0f, 0.0f, 0.0f),
                                                                                  PVector3(0.0f, 1.0f, 0.0f),
                                                                                  PVector3(0.0f, 0.0f, 1.0f), at));
        }
    }
}

void cZombieStateBrainSucked::Exit(cState*, uintptr_t) {
    if (cModelInstance* body = mpZombie->GetModelInstance()) {
        body->StopAnim(SUCK_ANIM, 0.0f);
    }
    cEffectPool* pool = SuckSparklePool(*mpZombie);
    for (cEffectInstance*& sparkle : mpSparkles) {
        if (sparkle != nullptr && pool != nullptr) {
            pool->Release(sparkle);
        }
        // An instance handed back belongs to the pool again, so the slot must not keep pointing at
        // it.
        sparkle = nullptr;
    }
}

void cZombieStateBrainSucked::SetSparkleRate(float rate) {
    for (cEffectInstance* sparkle : mpSparkles) {
        if (sparkle != nullptr && sparkle->emitter != nullptr) {
            (void)sparkle->emitter->setEmissionRate(rate, 0);
        }
    }
}
