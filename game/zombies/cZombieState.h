#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/flow/cStateMachine.h"
#include "heaps/cPoolHandle.h"

class cPlayerManager;
class cZombie;
class cZombieBrain;
class cZombieModel;

// The ids of the zombie behaviour states, one per state member of the brain. Code asking what a zombie is
// doing (GetCurrentStateId) names them here; cStateMachine::NONE_ID answers a brain without a current state.
struct cZombieStateIds {
    static constexpr uint64_t PURSUE = cStateMachine::MakeStateId("ZombiePursue");
    static constexpr uint64_t ATTACK = cStateMachine::MakeStateId("ZombieAttack");
    static constexpr uint64_t ROAM = cStateMachine::MakeStateId("ZombieRoam");
    static constexpr uint64_t DEATH = cStateMachine::MakeStateId("ZombieDeath");
    static constexpr uint64_t HURT = cStateMachine::MakeStateId("ZombieHurt");
    static constexpr uint64_t FLEE = cStateMachine::MakeStateId("ZombieFlee");
    static constexpr uint64_t LURCH = cStateMachine::MakeStateId("ZombieLurch");
    static constexpr uint64_t SLOW_PURSUE = cStateMachine::MakeStateId("ZombieSlowPursue");
    static constexpr uint64_t RUSHER_SKID = cStateMachine::MakeStateId("ZombieRusherSkid");
    static constexpr uint64_t RUSHER_DASH = cStateMachine::MakeStateId("ZombieRusherDash");
    static constexpr uint64_t RUSHER_HIT = cStateMachine::MakeStateId("ZombieRusherHit");
    static constexpr uint64_t DANCE = cStateMachine::MakeStateId("ZombieDance");
    static constexpr uint64_t SPAWN = cStateMachine::MakeStateId("ZombieSpawn");
    static constexpr uint64_t BRAIN_SUCKED = cStateMachine::MakeStateId("ZombieBrainSucked");
    static constexpr uint64_t EXPLODE = cStateMachine::MakeStateId("ZombieExplode");
    static constexpr uint64_t SUPER_ATTACK = cStateMachine::MakeStateId("ZombieSuperAttack");
    static constexpr uint64_t SUPER_THUMP = cStateMachine::MakeStateId("ZombieSuperThump");
    static constexpr uint64_t FACE_ATTACKER = cStateMachine::MakeStateId("ZombieFaceAttacker");
    static constexpr uint64_t TELEPORT = cStateMachine::MakeStateId("ZombieTeleport");
};

/*
===============================================================================

    cZombieState

    The base of the nineteen zombie behaviour states (cZombieStates.h):
    the owning zombie and its handle, copied from the brain at Init, and
    the world's player manager. The base answers message 0 (killed) with
    Death and the same parameter and ignores every other message; Enter,
    Exit, Update, Shutdown and Render do nothing.

    What several states share:

        ChooseTarget        the defended object while one is present
                            (not for SUPER, CRAZY or RUSHER, a valid
                            handle, outside versus play), else the
                            nearest live player, possibly none
        IsTargetValid       the target handle's record is there and
                            carries the handle's serial
        PursuitDistance     min(|predicted - zombie|, |target - zombie|),
                            the prediction leading by the given seconds
                            on the target's velocity; a difference not
                            above 2^-16 counts as 0 and is not normalised
        DefendedObjectTest  a prop of type 4 below range + 2.0 asks
                            cZombie::IsInAttackRange

    A state switches with cState::ChangeState (id, parameter, false):
    the change runs to completion inside the call, so a message's sender
    finds the new state current when HandleMessage returns.

        void cZombieStateFlee::HandleMessage(uint32_t message, uintptr_t param) {
            ...
            ChangeState(cZombieStateIds::HURT, param, false);
        }

    Main thread only.

===============================================================================
*/
class cZombieState : public cState {
public:
    // A difference vector whose length is not above this counts as length 0.
    static constexpr float SMALL_LENGTH = 1.52587890625e-05f;
    // A squared length below this counts as 0 where a rule says so (2^-32).
    static constexpr float SMALL_LENGTH_SQUARED = 2.3283064e-10f;
    // The defended object's prop type.
    static constexpr int32_t PROP_TYPE_DEFENDED = 4;
    // The pursuit's prediction, seconds ahead on the target's velocity.
    static constexpr float PURSUIT_LEAD = 0.5f;

    // The unit vector of v, or zero when its length is not above SMALL_LENGTH.
    static VRDX::PVector3 UnitOrZero(const VRDX::PVector3& v);

    void HandleMessage(uint32_t message, uintptr_t param) override;
    void Init() override;

    // The defended object or the nearest live player (possibly none) becomes the zombie's target.
    void ChooseTarget();

    cZombie* GetZombie() const { return mpZombie; }
    const cPoolHandle<cZombie>& GetHandle() const { return mHandle; }

protected:
    cZombieBrain* GetBrain() const;
    // The model component of the zombie's kind (the super model for a SUPER).
    cZombieModel& GetModel() const;
    cPlayerManager* GetPlayers() const { return mpPlayers; }
    // Where player slot 0 stands; the front end's point while the slot is empty (its background level), else
    // the origin. The knock-back and the death slide run away from it, whoever hit.
    VRDX::PVector3 FirstPlayerPoint() const;

    bool IsTargetValid() const;
    // The pursuit distance with the given lead; direction (when given) gets the normalised direction from
    // the zombie to the predicted point, zero under the small-length guard.
    float PursuitDistance(float lead, VRDX::PVector3* direction) const;
    // True when the target is the defended object (prop type 4), the distance is below range + 2.0 and the
    // zombie's own attack-range test agrees.
    bool DefendedObjectTest(float distance, float range) const;
    // The game-over byte of the entities' binding is set.
    static bool IsGameOverShown();

    cZombie* mpZombie = nullptr;
    cPoolHandle<cZombie> mHandle;
    cPlayerManager* mpPlayers = nullptr;
};
