#pragma once

#include <cstdint>

#include "game/core/flow/cStateMachine.h"
#include "game/zombies/cZombieStates.h"
#include "heaps/cPoolHandle.h"

class cZombie;

/*
===============================================================================

    cZombieBrain

    A zombie's behaviour: a cStateMachine over the nineteen states of
    cZombieStates.h, one member each, run one at a time under their ids
    of cZombieStateIds. Each brain holds its own table of 20 rows (the
    rows point at its own members), in the order of registration and
    shut-down: Attack, Roam, Pursue, Flee, Lurch, Death, Hurt,
    SlowPursue, RusherSkid, RusherDash, RusherHit, Dance, Spawn,
    BrainSucked, Explode, SuperAttack, SuperThump, FaceAttacker, Teleport.

    Start (zombie, handle) stores both; with a null zombie or a handle
    whose serial is not the record's it stops there (the machine is not
    started: a new brain stays without a state, a reused one keeps its
    own). Otherwise it chooses by kind:

        kind                                    start   chase
        NORMAL, SCAREDYCAT, SUPER, CRAZY, RIOT  Spawn   Pursue
        RUSHER                                  Spawn   RusherDash
        SLEEPER                                 Roam    Lurch
        EXPLODER                                Spawn   SlowPursue
        NOXIOUS, TREK                           Spawn   Roam
        any other value                         Roam    Pursue

    stores the chase id in Roam, registers every state again (Init in
    table order) and enters the start state.

    Messages (cAIMessages) go to the current state and run to completion
    inside the sender's call; without a current state they are dropped.
    A parameter is pointer-sized: null or an address. What each state
    does with each message ("-" ignored; a state name is a change with
    the message's parameter, "(0)" with 0; changes are never forced, so
    a change to the current state does nothing):

                    0       1       4       5       6       7   8       9       10      11
        Pursue,     Death   Hurt    Dance   -       Brain-  -   Face    Flee(0) -       -
        RusherDash                                  Sucked      [a]     [a]
        Attack      Death   Hurt[b] Dance   -       BrainS. -   Face[a] Flee(0)[a] -    -
        Roam        Death   Hurt[b] Dance[a] chase(0)[c] BrainS.[a] - Face[a] Flee(0)[a] [d] -
        Lurch, SlowPursue, RusherSkid
                    Death   Hurt    Dance   -       BrainS. -   Face[a] -       -       -
        Flee        Death   Hurt    Dance   -       BrainS. -   Face[a] -       Roam[e] -
        Hurt        Death   (restart, with that state)
        FaceAttacker Death  Hurt    -       -       BrainS.[a] - (refresh, with that state)
        Dance       Death   Hurt    -       -       BrainS. -   Face[a] -       -       dance time -1.0
        RusherHit   Death   Hurt
        BrainSucked Death   Hurt    -       -       -       Roam(0)   (the grab's release comes with that state)
        Spawn, SuperAttack, SuperThump
                    Death
        Explode     Death(0)
        Death, Teleport     nothing

        [a] not SUPER   [b] not SUPER or TREK   [e] SCAREDYCAT only
        [c] a SCAREDYCAT or CRAZY ignores it when the target is a player
        [d] NORMAL and RIOT chase with Roam's hatred parameter; SCAREDYCAT
            and CRAZY raise Roam's provoked flag; the others chase with 0

        zombie.mBrain.Start(&zombie, handle);   // the set-up, at every spawn
        zombie.mBrain.Update(dt);               // the zombie's update
        zombie.mBrain.HandleMessage(cAIMessages::MSG_TARGET_FOUND, 0);

    Main thread only.

===============================================================================
*/
class cZombieBrain final : public cStateMachine {
public:
    static constexpr int32_t STATE_COUNT = 19;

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

    // The start state and the chase state of a kind.
    static uint64_t StartStateOf(int32_t kind);
    static uint64_t ChaseStateOf(int32_t kind);

    cZombie* GetZombie() const { return mpZombie; }
    const cPoolHandle<cZombie>& GetHandle() const { return mHandle; }
    bool IsIn(uint64_t id) const { return GetCurrentStateId() == id; }

    // The state members, for the states that reach a sibling's fields and for tests.
    cZombieStateRoam& GetRoam() { return mRoam; }
    cZombieStatePursue& GetPursue() { return mPursue; }
    cZombieStateAttack& GetAttack() { return mAttack; }
    cZombieStateLurch& GetLurch() { return mLurch; }
    cZombieStateSpawn& GetSpawn() { return mSpawn; }
    cZombieStateTeleport& GetTeleport() { return mTeleport; }
    cZombieStateDeath& GetDeath() { return mDeath; }
    cZombieStateDance& GetDance() { return mDance; }
    cZombieStateHurt& GetHurt() { return mHurt; }
    cZombieStateFaceAttacker& GetFaceAttacker() { return mFaceAttacker; }

private:
    using cStateMachine::Start;

    cZombieStatePursue mPursue;
    cZombieStateAttack mAttack;
    cZombieStateRoam mRoam;
    cZombieStateDeath mDeath;
    cZombieStateHurt mHurt;
    cZombieStateFlee mFlee;
    cZombieStateLurch mLurch;
    cZombieStateSlowPursue mSlowPursue;
    cZombieStateRusherSkid mRusherSkid;
    cZombieStateRusherDash mRusherDash;
    cZombieStateRusherHit mRusherHit;
    cZombieStateDance mDance;
    cZombieStateSpawn mSpawn;
    cZombieStateBrainSucked mBrainSucked;
    cZombieStateExplode mExplode;
    cZombieStateSuperAttack mSuperAttack;
    cZombieStateSuperThump mSuperThump;
    cZombieStateFaceAttacker mFaceAttacker;
    cZombieStateTeleport mTeleport;
    cStateTableRow mTable[STATE_COUNT + 1];
    cZombie* mpZombie = nullptr;
    cPoolHandle<cZombie> mHandle;
};
