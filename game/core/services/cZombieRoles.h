#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "heaps/cObjectPool.h"
#include "heaps/cPoolHandle.h"
#include "game/core/services/cRecordStates.h"
#include "game/core/services/cSpawnManagerLink.h"

struct cScriptNode;
class cEntity;
class cModelInstance;
class cZombie;

// A zombie a player may turn towards: its aim point and its position.
struct cZombieTarget {
    VRDX::PVector3 aimPoint;
    VRDX::PVector3 position;
};

// The zombies' own settings the players' neighbour query and a shot read, as they stand: within fearRange zombies
// flee a player who holds fire; a fireHateDistance of -1 or less turns provoking off; a dance-gun shot makes a
// zombie dance for danceDuration seconds; with riotStopEnabled a riot zombie that blocks a shot still reacts as if
// hit.
struct cZombieTuning {
    float fearRange = 0.0f;
    float fireHateDistance = -1.0f;
    float danceDuration = 0.0f;
    bool riotStopEnabled = false;
};

// The brain states the game core tells apart (GetBrainState); every other state answers ZOMBIE_BRAIN_OTHER.
enum eZombieBrainState : int32_t {
    ZOMBIE_BRAIN_OTHER = 0,
    ZOMBIE_BRAIN_SPAWN = 1,                     // still arriving: melee and explosions pass it by
    ZOMBIE_BRAIN_ATTACK = 2,                    // swinging at its target
    ZOMBIE_BRAIN_FLEE = 3,
};

/*
===============================================================================

    cZombiesRole

    What the game core asks of the zombies subsystem: the zombie manager
    (whose pool the world pre-updates every frame through cPoolControl),
    the horde-wide switches of the rules and the screen groups, the few
    zombie record operations of the entity and steering code, and what
    players (the crowd slowdown, the automatic turning) and the world's
    collision queries (the zombie-against-zombie sweep) ask of a zombie.
    A zombie's own values are its plain state (cZombieRecordState), read and
    written directly.

    An entity met in a level cell is a zombie when its kind flags say so;
    AsZombie turns such an entity into its zombie record (null for any
    other entity), so that the game core never casts a record it does not
    know.

    The program binds one object to the role at start-up (cRoles). Main
    thread only.

===============================================================================
*/
class cZombiesRole {
public:
    // Zombie manager.
    virtual void SetAllWandering() = 0;
    virtual void StopAll() = 0;
    virtual void KillAll() = 0;

    // Zombie records.
    virtual cZombie* AsZombie(cEntity* entity) = 0;
    // The record's plain state (dead, kind, diseased, burning, dance time, blast flag, chain value, attacker, the
    // target an alert sets, the goal of a push, its pool slot), read and written directly; null for null.
    virtual cZombieRecordState* GetZombieState(cZombie* zombie) = 0;
    virtual void SendBrainMessage(cZombie* zombie, uint32_t message, uintptr_t parameter) = 0;

    // What players and the collision queries read of a zombie met in a cell list: the body's position, from its
    // model (the super zombie's own model for that kind).
    virtual VRDX::PVector3 GetBodyPosition(const cZombie* zombie) = 0;
    // True when the sweeps of other zombies pass through it: its removal is asked for, or its brain is in the
    // spawn state or the exploder's slow pursuit.
    virtual bool IsSweptThrough(const cZombie* zombie) = 0;
    // Every live zombie that is neither dead nor in its spawn state, in slot order, into targets (at most
    // capacity of them); answers how many were written.
    virtual int32_t GetTurnTargets(cZombieTarget* targets, int32_t capacity) = 0;

    // ----- The players' neighbour query and weapon contact: the zombies' settings as they stand now (read
    // afresh on each call).
    virtual cZombieTuning GetTuning() = 0;

    // ----- Fighting: what melee, weapon contact, explosions, the players' neighbour query and the drop-in kill
    // read of a zombie beyond its state. Reads of null answer 0 or -1.
    virtual int32_t GetBrainState(const cZombie* zombie) = 0;     // an eZombieBrainState
    // The main model instance of the zombie's kind (the super zombie's own for that kind); null without one.
    virtual cModelInstance* GetZombieModel(const cZombie* zombie) = 0;
    // Every record of the pool in use (dying ones too), as entities in slot order, into entities (at most
    // capacity of them); answers how many were written. AsZombie turns each back into its record.
    virtual int32_t GetLiveZombies(cEntity** entities, int32_t capacity) = 0;

    // ----- The kick: a kicked zombie's complaint ("ZombieKicked").
    virtual void PlayKickedSound(cZombie* zombie) = 0;

    // ----- The dance switch: every live zombie that is not dead dances for fMovieLevelDanceButtonLength.
    virtual void DanceAllForButton() = 0;

    virtual ~cZombiesRole() = default;
};
