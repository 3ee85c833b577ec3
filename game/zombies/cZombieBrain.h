#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/flow/cStateMachine.h"
#include "heaps/cPoolHandle.h"

class cEntity;
class cZombie;

// The ids of the zombie behaviour states. Every state of the full behaviour has its id here, so that code
// asking what a zombie is doing (GetCurrentStateId) can name any of them; a brain's table holds those it runs.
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

class cZombieBrain;

// The base of a zombie state: the zombie and its handle, copied from the brain at Init.
class cZombieState : public cState {
public:
    void Init() override;

protected:
    cZombieBrain* GetBrain() const;

    cZombie* mpZombie = nullptr;
    cPoolHandle<cZombie> mHandle;
};

// Roaming: the wander flag set (the steering walks the level's waypoints); the nearest live player within
// ACQUIRE_DISTANCE, or the target a message 5 announced, starts the pursuit.
class cZombieStateRoam final : public cZombieState {
public:
    static constexpr float ACQUIRE_DISTANCE = 8.0f;

    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
    void HandleMessage(uint32_t message, uintptr_t param) override;
};

// Pursuit: the wander flag cleared, steering at the target until it is gone or beyond DROP_DISTANCE.
class cZombieStatePursue final : public cZombieState {
public:
    static constexpr float DROP_DISTANCE = 12.0f;

    void Enter(cState* previous, uintptr_t param) override;
    void Update(float dt) override;
};

/*
===============================================================================

    cZombieBrain

    A zombie's behaviour: a cStateMachine over the zombie's states. The
    brain runs two of them for now, under their ids of cZombieStateIds:

        Roam            sets the zombie's wander flag; each update looks
                        for the nearest live player (the roster of the
                        zombies role's binding) within 8.0 units and, when
                        there is one, makes it the target and pursues;
                        message 5 (target found) pursues the target the
                        sender wrote
        Pursue          clears the wander flag and steers at the target
                        every update; a target that is gone (stale handle,
                        a dead player) or beyond 12.0 units is dropped and
                        the zombie roams again

    Start (zombie, handle) stores both and starts the machine in Roam;
    with a null zombie or a handle whose serial is not the record's it
    only stores them (the machine is not started). Messages go to the
    current state; without one they are dropped.

        zombie.mBrain.Start(&zombie, handle);   // the set-up, at every spawn
        zombie.mBrain.Update(dt);               // the zombie's update
        zombie.mBrain.HandleMessage(cAIMessages::MSG_TARGET_FOUND, 0);

    Main thread only.

===============================================================================
*/
class cZombieBrain final : public cStateMachine {
public:
    cZombieBrain();
    cZombieBrain(const cZombieBrain&) = delete;
    // Assigning a brain clears it: its table points at its own states, never another brain's (a record
    // assigned back to its built state).
    cZombieBrain& operator=(const cZombieBrain&) {
        Clear();
        return *this;
    }

    void Start(cZombie* zombie, const cPoolHandle<cZombie>& handle);
    // A record back to its built state (no current state, nothing stored), keeping its own table.
    void Clear();

    cZombie* GetZombie() const { return mpZombie; }
    const cPoolHandle<cZombie>& GetHandle() const { return mHandle; }
    bool IsIn(uint64_t id) const { return GetCurrentStateId() == id; }

private:
    using cStateMachine::Start;

    cZombieStatePursue mPursue;
    cZombieStateRoam mRoam;
    cStateTableRow mTable[3];
    cZombie* mpZombie = nullptr;
    cPoolHandle<cZombie> mHandle;
};
