// The chase states: Pursue (the chase of most kinds, with its hatred mode), SlowPursue (the exploder's chase and
// the end of a charge) and Lurch (the sleeper's erratic chase in random phases). Each hands over to the attack,
// to a special state, or back to Roam when its target is gone.
#include <algorithm>
#include <cmath>

#include "engine/scene/math/PRandom.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

constexpr float CHASE_PI = 3.14159265358979323846f;
// SlowPursue: half the pursuit speed, its own locomotion (3; a rusher's 1), accelerating by 4.0.
constexpr float CHASE_SLOW_FACTOR = 0.5f;
constexpr float CHASE_SLOW_ACCELERATION = 4.0f;
constexpr int32_t CHASE_SLOW_MODE = 3;
constexpr int32_t CHASE_RUSHER_SLOW_MODE = 1;
// Lurch: phases of 2 to 5 seconds; detours 4 to 15 units off the target on +x and +z.
constexpr float CHASE_LURCH_RATE = 1.0f;
constexpr float CHASE_PHASE_SHORTEST = 2.0f;
constexpr float CHASE_PHASE_SPAN = 3.0f;
constexpr float CHASE_DETOUR_NEAR = 4.0f;
constexpr float CHASE_DETOUR_SPAN = 11.0f;

// A fraction of the project generator's next draw, 0 to 1.
float ChaseUnit() {
    return (float)(random15() / 32767.0);
}

// The direction the zombie's body faces: the forward axis of its body's transform, or the model's heading when
// it has no body.
PVector3 ChaseForward(cZombie& zombie) {
    if (const cModelInstance* body = zombie.GetModelInstance()) {
        const PVector3 forward = cZombieState::UnitOrZero(body->GetTransform().getCol(2));
        if (forward.lengthSquared() > 0.0f) {
            return forward;
        }
    }
    const float heading = zombie.GetModel().GetHeading();
    return PVector3(std::sin(heading), 0.0f, std::cos(heading));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Pursue

void cZombieStatePursue::Enter(cState*, uintptr_t param) {
    cZombie& zombie = *mpZombie;
    mHatred = false;
    if (param != 0) {
        zombie.mSpeed = tweak::fZombieFireHatredSpeed.GetFloat();
        mHatred = true;
    } else if (zombie.state.kind == ZOMBIE_SCAREDYCAT) {
        zombie.mSpeed = tweak::fZombieScaredyCatSpeed.GetFloat();
    } else {
        zombie.mSpeed = tweak::fZombiePursuitSpeed.GetFloat();
    }
}

void cZombieStatePursue::Update(float dt) {
    cZombie& zombie = *mpZombie;
    if (!IsTargetValid()) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    const cEntity& target = *zombie.state.target.Get();
    PVector3 towardsPredicted;
    const float distance = PursuitDistance(PURSUIT_LEAD, &towardsPredicted);
    const float range = tweak::fZombieAttackRange.GetFloat();
    if (distance < range || DefendedObjectTest(distance, range)) {
        ChangeState(cZombieStateIds::ATTACK, 0, false);
        return;
    }
    const PVector3 goal = target.GetPosition();
    if (zombie.state.burning != 0) {
        // Burning: it never gives up and never runs.
        zombie.SteerTo(dt, goal, 0.0f, true);
        return;
    }
    if (zombie.state.kind == ZOMBIE_SCAREDYCAT) {
        // Its target facing it within 45 degrees sends it running.
        const PVector4 axis = target.GetWorldMatrix().getCol(2);
        const PVector3 facing = cZombieState::UnitOrZero(PVector3(-axis.x, -axis.y, -axis.z));
        const float angle = std::acos(std::min(std::max(dot(facing, towardsPredicted), -1.0f), 1.0f));
        if (angle < CHASE_PI / 4.0f) {
            ChangeState(cZombieStateIds::FLEE, 0, false);
            return;
        }
        zombie.SteerTo(dt, goal, 0.0f, false);
        return;
    }
    if (distance > GIVE_UP_DISTANCE || (mHatred && distance > tweak::fZombieFireHateDistance.GetFloat())) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    zombie.SteerTo(dt, goal, 0.0f, true);
}

// ---------------------------------------------------------------------------------------------------------
// SlowPursue

void cZombieStateSlowPursue::Enter(cState*, uintptr_t) {
    cZombie& zombie = *mpZombie;
    zombie.mSpeed = tweak::fZombiePursuitSpeed.GetFloat() * CHASE_SLOW_FACTOR;
    GetModel().SetLocomotionMode(zombie.state.kind == ZOMBIE_RUSHER ? CHASE_RUSHER_SLOW_MODE : CHASE_SLOW_MODE);
}

void cZombieStateSlowPursue::Exit(cState*, uintptr_t) { GetModel().SetLocomotionMode(0); }

void cZombieStateSlowPursue::Update(float dt) {
    cZombie& zombie = *mpZombie;
    if (!IsTargetValid()) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    const PVector3 goal = zombie.state.target.Get()->GetPosition();
    const PVector3 offset = goal - zombie.GetPosition();
    const float squared = offset.lengthSquared();
    float distance = 0.0f;
    PVector3 direction(0.0f);
    if (!(squared < SMALL_LENGTH_SQUARED)) {
        distance = std::sqrt(squared);
        direction = offset / distance;
    }
    const bool exploder = zombie.state.kind == ZOMBIE_EXPLODER;
    const float range = exploder ? EXPLODER_RANGE : tweak::fZombieAttackRange.GetFloat();
    if (distance < range || DefendedObjectTest(distance, range)) {
        ChangeState(exploder ? cZombieStateIds::EXPLODE : cZombieStateIds::RUSHER_HIT, 0, false);
        return;
    }
    // A charger at full speed whose run no longer heads for the target ends it in a skid.
    const bool charger = exploder || zombie.state.kind == ZOMBIE_RUSHER;
    if (charger && !(zombie.mMaxChargeSpeed > zombie.mSpeed) &&
        !zombie.IsWithinCone(direction, CHASE_PI / 2.0f, zombie.GetHandle())) {
        ChangeState(cZombieStateIds::RUSHER_SKID, 0, false);
        return;
    }
    zombie.SteerTo(dt, goal, CHASE_SLOW_ACCELERATION, false);
}

// ---------------------------------------------------------------------------------------------------------
// Lurch

void cZombieStateLurch::Enter(cState*, uintptr_t) {
    mPhaseTimer = 0.0f;
    mLurchRate = CHASE_LURCH_RATE;
}

void cZombieStateLurch::Update(float dt) {
    cZombie& zombie = *mpZombie;
    if (!IsTargetValid()) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    const PVector3 goal = zombie.state.target.Get()->GetPosition();
    mPhaseTimer -= dt;
    if (!(mPhaseTimer > 0.0f)) {
        // The phase first (coast 1/2, lunge 1/4, detour 1/4), a detour's point, the phase's length last.
        mPhase = random15() % 4;
        if (mPhase == 3) {
            mPhase = PHASE_COAST;
        }
        if (mPhase == PHASE_DETOUR) {
            const float u1 = ChaseUnit();
            const float u2 = ChaseUnit();
            mDetourPoint = goal + PVector3(CHASE_DETOUR_NEAR + CHASE_DETOUR_SPAN * u1, 0.0f,
                                           CHASE_DETOUR_NEAR + CHASE_DETOUR_SPAN * u2);
        }
        mPhaseTimer = CHASE_PHASE_SHORTEST + CHASE_PHASE_SPAN * ChaseUnit();
    }
    switch (mPhase) {
    case PHASE_COAST:
        mLurchSpeed = std::max(mLurchSpeed - mLurchRate * dt, 0.0f);
        zombie.TurnTowards(ChaseForward(zombie), mLurchSpeed);
        break;
    case PHASE_LUNGE: {
        // Only a lunge reaches the target.
        mLurchSpeed = std::min(mLurchSpeed + mLurchRate * dt, zombie.mSpeed);
        const float distance = (goal - zombie.GetPosition()).length();
        if (distance < tweak::fZombieAttackRange.GetFloat()) {
            ChangeState(cZombieStateIds::ATTACK, 0, false);
        } else if (distance > LUNGE_GIVE_UP) {
            ChangeState(cZombieStateIds::ROAM, 0, false);
        } else {
            zombie.SteerTo(dt, goal, 0.0f, false);
        }
        break;
    }
    default:
        zombie.SteerTo(dt, mDetourPoint, 0.0f, false);
        break;
    }
}
