/*
 * Gives the zombie's states their shared footing and decides which state a zombie begins in and
 * which it chases with. Start stores the record and its handle, picks both states from the kind
 * and hands the table to the state machine. Each state's Init then copies the zombie, handle and
 * player manager out of the brain, so these must be stored before the machine starts. The state
 * helpers work from those copies: ChooseTarget writes the zombie's target, which PursuitDistance
 * and DefendedObjectTest read back.
 */
#include "game/zombies/cZombieBrain.h"

#include <cmath>

#include "game/core/entity/cEntity.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieBinding.h"
#include "game/zombies/cZombieManager.h"

using namespace VRDX;

// ---------------------------------------------------------------------------------------------------------
// The state base

void cZombieState::Init() {
    // The owner must already hold its zombie here. With no zombie or no manager binding the player
    // manager stays null, which the helpers below test for.
    cZombieBrain* brain = GetBrain();
    mpZombie = brain->GetZombie();
    mHandle = brain->GetHandle();
    const cZombieBinding* binding = mpZombie != nullptr ? mpZombie->GetManagerBinding() : nullptr;
    mpPlayers = binding != nullptr ? binding->players : nullptr;
}

// The length test keeps a near-zero vector from being divided by its own length. (3, 0, 4) has
// length 5 and becomes (0.6, 0, 0.8).
PVector3 cZombieState::UnitOrZero(const PVector3& v) {
    const float length = v.length();
    return length > SMALL_LENGTH ? v / length : PVector3(0.0f);
}

// The cast is unchecked, so these states may only be owned by a cZombieBrain.
cZombieBrain* cZombieState::GetBrain() const { return static_cast<cZombieBrain*>(GetOwner()); }

// Needs a zombie stored by Init; the pointer is not tested.
cZombieModel& cZombieState::GetModel() const { return mpZombie->GetModel(); }

// Falls back in order: player record 0, then the front end's point, then the origin.
PVector3 cZombieState::FirstPlayerPoint() const {
    const cPlayer* first = mpPlayers != nullptr ? mpPlayers->GetRecord(0) : nullptr;
    const PVector3* fallback = cEntity::GetBinding().frontEndFallback;
    return first != nullptr ? first->GetPosition() : fallback != nullptr ? *fallback : PVector3(0.0f);
}

bool cZombieState::IsTargetValid() const { return mpZombie->state.target.IsValid(); }

// A binding without the flag counts as not shown.
bool cZombieState::IsGameOverShown() {
    const uint8_t* gameOver = cEntity::GetBinding().gameOverShown;
    return gameOver != nullptr && *gameOver != 0;
}

// A defended prop comes before the players, except for SUPER, CRAZY and RUSHER zombies and in
// versus play. Everything else takes the nearest player.
void cZombieState::ChooseTarget() {
    cZombie& zombie = *mpZombie;
    const cZombieBinding* binding = zombie.GetManagerBinding();
    const cPropsState* props =
        binding != nullptr && binding->roles.props != nullptr ? binding->roles.props->GetPropsState() : nullptr;
    if (props != nullptr && zombie.state.kind != ZOMBIE_SUPER && zombie.state.kind != ZOMBIE_CRAZY &&
        zombie.state.kind != ZOMBIE_RUSHER && props->defendedPresent != 0) {
        const cPoolHandle<cProp> defended = props->defended;
        const cPropState* state = binding->roles.props->GetPropState(defended);
        cEntity* entity = state != nullptr ? state->entity : nullptr;
        // Rebuilds the prop's handle as an entity handle with the same serial and index. If the
        // prop has gone, the validity test below fails and the choice falls through to the
        // players.
        const cPoolHandle<cEntity> target(entity, defended.serial, defended.index);
        const bool versus =
            binding->game != nullptr && binding->game->GetPlayersMode() == cZombieGameLink::PLAYERS_MODE_VERSUS;
        if (target.IsValid() && !versus) {
            zombie.state.target = target;
            return;
        }
    }
    if (mpPlayers != nullptr) {
        zombie.state.target = mpPlayers->FindNearestPlayer(zombie.GetPosition());
    } else {
        // Without a player manager an old target must not linger, so the handle is emptied.
        zombie.state.target.Clear();
    }
}

// The target must be valid, as it is dereferenced untested. The direction points at where the
// target will be after the lead, while the result is the shorter of the predicted and present
// distances. With the target 10 ahead and a lead of 0.5, a motion of 4 towards the zombie predicts
// 8 and returns 8; the same motion away predicts 12 and returns 10.
float cZombieState::PursuitDistance(float lead, PVector3* direction) const {
    const cZombie& zombie = *mpZombie;
    const cEntity& target = *zombie.state.target.Get();
    const PVector3 position = zombie.GetPosition();
    const PVector3 predicted = target.GetPosition() + target.GetMotion() * lead;
    const PVector3 d1 = predicted - position;
    float distance = d1.length();
    if (distance <= SMALL_LENGTH) {
        distance = 0.0f;
        if (direction != nullptr) {
            *direction = PVector3(0.0f);
        }
    } else if (direction != nullptr) {
        *direction = d1 / distance;
    }
    const PVector3 d2 = target.GetPosition() - position;
    const float straight = d2.length();
    // Standing on the target returns 0 whatever the prediction says; the direction written above
    // is kept.
    if (straight <= SMALL_LENGTH) {
        return 0.0f;
    }
    return std::fmin(distance, straight);
}

// Runs the cheap tests first and leaves the verdict to IsInAttackRange. The margin of 2 only
// widens the early filter: with a range of 1.5, a distance of 3.4 goes on and 3.5 is refused.
bool cZombieState::DefendedObjectTest(float distance, float range) const {
    const cZombie& zombie = *mpZombie;
    if (!zombie.state.target.IsValid() || zombie.state.target.Get()->GetKindFlags() != cEntity::KIND_PROP ||
        !(distance < range + 2.0f)) {
        return false;
    }
    const cZombieBinding* binding = zombie.GetManagerBinding();
    if (binding == nullptr || binding->roles.props == nullptr) {
        return false;
    }
    // Being a prop is not enough: other prop types are refused here.
    const cPropState* prop = binding->roles.props->AsProp(zombie.state.target.Get());
    if (prop == nullptr || prop->type != PROP_TYPE_DEFENDED) {
        return false;
    }
    return zombie.IsInAttackRange(zombie.state.target);
}

// ---------------------------------------------------------------------------------------------------------
// The brain

cZombieBrain::cZombieBrain()
    : mTable{{cZombieStateIds::ATTACK, &mAttack, 0},
             {cZombieStateIds::ROAM, &mRoam, 0},
             {cZombieStateIds::PURSUE, &mPursue, 0},
             {cZombieStateIds::FLEE, &mFlee, 0},
             {cZombieStateIds::LURCH, &mLurch, 0},
             {cZombieStateIds::DEATH, &mDeath, 0},
             {cZombieStateIds::HURT, &mHurt, 0},
             {cZombieStateIds::SLOW_PURSUE, &mSlowPursue, 0},
             {cZombieStateIds::RUSHER_SKID, &mRusherSkid, 0},
             {cZombieStateIds::RUSHER_DASH, &mRusherDash, 0},
             {cZombieStateIds::RUSHER_HIT, &mRusherHit, 0},
             {cZombieStateIds::DANCE, &mDance, 0},
             {cZombieStateIds::SPAWN, &mSpawn, 0},
             {cZombieStateIds::BRAIN_SUCKED, &mBrainSucked, 0},
             {cZombieStateIds::EXPLODE, &mExplode, 0},
             {cZombieStateIds::SUPER_ATTACK, &mSuperAttack, 0},
             {cZombieStateIds::SUPER_THUMP, &mSuperThump, 0},
             {cZombieStateIds::FACE_ATTACKER, &mFaceAttacker, 0},
             {cZombieStateIds::TELEPORT, &mTeleport, 0},
             {0, nullptr, 0}} {}

// Every value gets a state that is in the table, so Start has one to enter even for an unknown
// kind.
uint64_t cZombieBrain::StartStateOf(int32_t kind) {
    switch (kind) {
    case ZOMBIE_NORMAL:
    case ZOMBIE_SCAREDYCAT:
    case ZOMBIE_SUPER:
    case ZOMBIE_CRAZY:
    case ZOMBIE_RIOT:
    case ZOMBIE_RUSHER:
    case ZOMBIE_EXPLODER:
    case ZOMBIE_NOXIOUS:
    case ZOMBIE_TREK:
        return cZombieStateIds::SPAWN;
    default:                                    // SLEEPER, and kinds no table names
        return cZombieStateIds::ROAM;
    }
}

uint64_t cZombieBrain::ChaseStateOf(int32_t kind) {
    switch (kind) {
    case ZOMBIE_RUSHER:
        return cZombieStateIds::RUSHER_DASH;
    case ZOMBIE_SLEEPER:
        return cZombieStateIds::LURCH;
    case ZOMBIE_EXPLODER:
        return cZombieStateIds::SLOW_PURSUE;
    // Roam is its own chase state for these two. As a change to the current state does nothing,
    // finding a target leaves them roaming.
    case ZOMBIE_NOXIOUS:
    case ZOMBIE_TREK:
        return cZombieStateIds::ROAM;
    default:
        return cZombieStateIds::PURSUE;
    }
}

void cZombieBrain::Start(cZombie* zombie, const cPoolHandle<cZombie>& handle) {
    mpZombie = zombie;
    mHandle = handle;
    // A differing serial means the handle does not belong to this use of the record. Both values
    // are already stored by then, but no state is entered.
    if (zombie == nullptr || zombie->GetSerial() != handle.serial) {
        return;
    }
    // Set before the machine starts, because Roam may itself be the start state: a SLEEPER enters
    // it at once and must already have Lurch as its chase.
    mRoam.SetChaseState(ChaseStateOf(zombie->state.kind));
    // A reused record forgets its last state: its Exit ran at the release.
    mpCurrent = nullptr;
    cStateMachine::Start(mTable, StartStateOf(zombie->state.kind));
}

// Drops the current state without running its Exit. The rows of mTable are untouched, so a later
// Start can use them again.
void cZombieBrain::Clear() {
    mpCurrent = nullptr;
    mpTable = nullptr;
    mpZombie = nullptr;
    mHandle.Clear();
}
