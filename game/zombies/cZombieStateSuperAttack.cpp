// The super zombie's gas attack: it rears up with a ground shake, then spits gas puffs along its facing, one
// hundred a second, stomping once three seconds in; before and after it turns on the spot to its target.
#include <algorithm>
#include <cmath>

#include "game/core/camera/cCameraSystem.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieStates.h"

using namespace VRDX;

namespace {

constexpr float GAS_BLEND = 0.1f;
constexpr float GAS_FIRST_ACCUMULATOR = 0.01f;  // the first frame of the fart phase always launches
// The phases run on the attack timer: turning up to 1.5 s, rearing up to 2.1 s, then gas until one
// second before the clip ends, then turning again.
constexpr float GAS_REAR_START = 1.5f;
constexpr float GAS_FART_START = 2.1f;
constexpr float GAS_FART_END_LEAD = 1.0f;
constexpr float GAS_STOMP_TIME = 3.0f;
constexpr float GAS_SHAKE = 2.0f;
constexpr float GAS_HALF_PI = 1.57079632679489661923f;

// Null without services or a manager; the sound and shake helpers then do nothing, and EmitGas
// launches nothing.
const cZombieBinding* GasBinding(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr && services->manager != nullptr ? &services->manager->GetBinding() : nullptr;
}

void GasPlaySound(const cZombie& zombie, const char* name) {
    const cZombieBinding* binding = GasBinding(zombie);
    if (binding != nullptr && binding->game != nullptr) {
        binding->game->PlaySfx(name);
    }
}

void GasShake(const cZombie& zombie) {
    const cZombieBinding* binding = GasBinding(zombie);
    if (binding != nullptr && binding->cameras != nullptr) {
        binding->cameras->AddShake(GAS_SHAKE);
    }
}

// The body's forward axis flattened to the ground and normalised; the heading without a body.
PVector3 GasForward(cZombie& zombie) {
    if (const cModelInstance* body = zombie.GetModelInstance()) {
        PVector3 forward = body->GetTransform().getCol(2);
        forward.y = 0.0f;
        forward = cZombieState::UnitOrZero(forward);
        // A body pointing straight up or down has no ground direction left after flattening, so
        // the heading is used instead.
        if (forward.lengthSquared() > 0.0f) {
            return forward;
        }
    }
    const float heading = zombie.GetModel().GetHeading();
    return PVector3(std::sin(heading), 0.0f, std::cos(heading));
}

} // namespace

// Every timer and once-only flag is reset, since the state can be entered again. The previous
// direction starts out invalid, so the first puffs are not blended with a zero vector.
void cZombieStateSuperAttack::Enter(cState*, uintptr_t) {
    if (cModelInstance* body = mpZombie->GetModelInstance()) {
        (void)body->PlayAnimOnce(ATTACK_ANIM, 1.0f, GAS_BLEND, GAS_BLEND, 0.0f);
    }
    GetModel().SetMoving(false);
    mPreviousDirection = PVector3(0.0f);
    mAccumulator = GAS_FIRST_ACCUMULATOR;
    mPreviousValid = false;
    mAttackTimer = 0.0f;
    mRearShakeDone = false;
    mStompDone = false;
    mFartPlayed = false;
}

void cZombieStateSuperAttack::Update(float dt) {
    cZombie& zombie = *mpZombie;
    const cModelInstance* body = zombie.GetModelInstance();
    const float t = mAttackTimer + dt;
    mAttackTimer = t;
    // The end of the clip is the only way back to Roam, and a missing body counts as that end.
    if (body == nullptr || !body->IsAnimPlaying(ATTACK_ANIM)) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    const float length = body->GetClipLength(ATTACK_ANIM);
    if (t > GAS_REAR_START && t <= GAS_FART_START) {
        // The phase spans many updates, so the flag limits it to one shake. The return below also
        // skips the turning, as in the gas phase.
        if (!mRearShakeDone) {
            GasShake(zombie);
            mRearShakeDone = true;
        }
        return;
    }
    // The window depends on the clip: a 6 s clip gives gas from 2.1 to 5 s. One of 3.1 s or less
    // gives none, and the stomp needs more than 4 s.
    if (t > GAS_FART_START && t < length - GAS_FART_END_LEAD) {
        if (!mFartPlayed) {
            GasPlaySound(zombie, "SuperZombieFartAttack");
            mFartPlayed = true;
        }
        if (!mStompDone && t > GAS_STOMP_TIME) {
            GasShake(zombie);
            GasPlaySound(zombie, "SuperZombieStomp");
            mStompDone = true;
        }
        EmitGas(dt);
        return;
    }
    if (IsTargetValid()) {
        const PVector3 towards = UnitOrZero(zombie.state.target.Get()->GetPosition() - zombie.GetPosition());
        if (towards.lengthSquared() > 0.0f) {
            zombie.TurnTowards(towards, 0.0f);
        }
    }
}

// Turns elapsed time into whole puffs and carries the remainder over, so the rate does not depend
// on the frame length.
void cZombieStateSuperAttack::EmitGas(float dt) {
    cZombie& zombie = *mpZombie;
    const PVector3 position = zombie.GetPosition();
    mAccumulator += dt;
    // At one hundred a second, the initial 0.01 plus an update of 0.025 makes 3.5, so three puffs
    // go out and 0.005 s is carried over.
    const int32_t n = (int32_t)(mAccumulator * GAS_RATE);
    const PVector3 direction = GasForward(zombie);
    if (mPreviousValid && n > 0) {
        // Rounding can push the dot product of two unit vectors just past 1, where acos has no
        // result, hence the clamp. A turn of 90 degrees or more switches blending off for this
        // batch.
        const float cosine = std::clamp(dot(mPreviousDirection, direction), -1.0f, 1.0f);
        mPreviousValid = std::acos(cosine) < GAS_HALF_PI;
    }
    const cZombieBinding* binding = GasBinding(zombie);
    cProjectilesRole* projectiles = binding != nullptr ? binding->roles.projectiles : nullptr;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = n - i;
        cProjectileShot shot;
        shot.kind = GAS_KIND;
        shot.owner = nullptr;
        shot.position = position;
        shot.direction = direction;
        if (mPreviousValid) {
            // With four puffs the weights of the previous direction are 0, 0.25, 0.5 and 0.75; a
            // single puff takes the previous direction entirely.
            const float w = n > 1 ? (float)i / (float)n : 1.0f;
            // A blend of two unit vectors is shorter than one, so it is normalised again. The 90
            // degree limit above keeps the sum from cancelling to zero.
            shot.direction = UnitOrZero(direction * (1.0f - w) + mPreviousDirection * w);
        }
        shot.range = GAS_RANGE;
        shot.speed = GAS_SPEED;
        shot.muzzleRadius = -1.0f;
        shot.radiusGrowth = 0.0f;
        shot.handler = &zombie;
        // Puffs in a batch are spaced one rate interval apart: in the 0.025 s example the three
        // steps are -0.02, -0.01 and 0.
        shot.step = mAccumulator - (float)k / GAS_RATE - dt;
        if (projectiles != nullptr) {
            (void)projectiles->LaunchProjectile(shot);  // a full pool drops the puff
        }
    }
    mPreviousValid = true;
    // Only the launched puffs are paid for, even if no projectile service took them.
    mAccumulator -= (float)n / GAS_RATE;
    mPreviousDirection = direction;
}

void cZombieStateSuperAttack::Exit(cState*, uintptr_t) { GetModel().SetMoving(true); }
