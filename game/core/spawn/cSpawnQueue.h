#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/level/script/cScriptRecords.h"

class cSpawnManager;

/*
===============================================================================

    cSpawnWave and cSpawnQueue

    The timed spawns of one spawning manager. A spawn record with an
    interval (hundredths of a second, interval / 100.0f above 0) goes into
    one of 30 waves, which hands its members over one at a time: the
    first at the next update, then one every interval; a record without
    one spawns at once (a whole formation, or one member at its spawn
    point whatever its count).

    A wave is free (both flags clear), active (counting down) or finished
    (its last member handed over); Update frees a finished wave and does
    nothing else to it that frame. The wave's copy of the record has
    count 1 and interval 0, so dispatching the copy spawns exactly one
    member. Members below 1 count 1, a SQUARE at least 4, a TRIANGLE 3.

    Formations (placements CIRCLE, HORIZ_SINE, VERT_SINE, SQUARE, TRIANGLE
    and LINE) place member i of N round a centre: the Form generators all
    members of a record at once, the Step generators one member of a
    wave. Every member is turned and pushed by the record's own angles
    (OffsetPosition) and handed to the owner (SpawnAt): zombies get their
    kind and grade, props their type; weapons and pick-ups appear only at
    spawn points. All of it is single precision.

    Centres: player 1 when the record names no spawn point (-1, or any
    index but 0..149) or is not a ZOMBIE record, or its point has no level
    record; else the middle of the point's cell (y 0). A queued CIRCLE
    takes it again at each step, the other queued shapes keep the one
    the wave was set up with.

    Placements CORNER, NEAR, FAR, IN_SPIRAL and OUT_SPIRAL have no shape:
    they are queued and counted down but spawn nothing. An all-at-once
    formation places at most MAX_AT_ONCE members (one printed line when
    a record asks for more).

        cSpawnQueue::Spawn(manager, record);    // from the manager's walk
        manager.GetQueue().Update(dt);          // each frame

    Main thread only; no allocation.

===============================================================================
*/

// One pending record of a queue.
struct cSpawnWave {
    cSpawnRecord record{};              // the copy: count 1, interval 0
    int32_t remaining = 0;
    int32_t total = 0;
    float interval = 0.0f;              // seconds
    uint8_t active = 0;
    float timer = 0.0f;                 // seconds to the next member
    uint8_t finished = 0;
    VRDX::PVector3 centre;
    float rotation = 0.0f;              // resolved rotation angle (the record's, or a random one)
    float direction = 0.0f;             // resolved direction angle
    cSpawnManager* owner = nullptr;

    // Timer, finished flag, interval and active flag cleared, no owner.
    void Clear();
    bool IsActive() const { return active != 0; }
    bool IsFinished() const { return finished != 0; }
};

class cSpawnQueue {
public:
    static constexpr int32_t SIZE = 30;
    static constexpr int32_t MAX_AT_ONCE = 1024;     // members of one all-at-once formation
    static constexpr float WAVE_AMPLITUDE = 50.0f;   // of the sine formations

    cSpawnQueue() { Reset(); }

    // Dispatches one record for owner: into owner's queue when it has an interval, else to its spawn point
    // (placement 11) or its formation at once.
    static void Spawn(cSpawnManager& owner, const cSpawnRecord& record);

    void Reset();                       // count 0, every wave cleared
    // Queues the record in the first free wave; nothing when all 30 are in use.
    void Add(const cSpawnRecord& record, cSpawnManager& owner);
    void SetupEntry(cSpawnWave& entry, const cSpawnRecord& record, cSpawnManager& owner, float interval);
    void Update(float dt);
    void Tick(cSpawnWave& entry, float dt);

    // Hands one member over to owner's Spawn, with the parameters its record kind takes.
    static void SpawnAt(cSpawnManager& owner, const cSpawnRecord& record, const VRDX::PVector3& position);
    // Turns position about centre by rotation (when above 0), then pushes it by distance towards direction
    // (unless direction is -1, 2 pi or more, or distance is 0 or less).
    static void OffsetPosition(const VRDX::PVector3& centre, VRDX::PVector3& position, float direction,
                               float distance, float rotation);

    // All members of a record at once.
    static void FormCircle(cSpawnManager& owner, const cSpawnRecord& record);
    static void FormHorizSine(cSpawnManager& owner, const cSpawnRecord& record);
    static void FormVertSine(cSpawnManager& owner, const cSpawnRecord& record);
    static void FormSquare(cSpawnManager& owner, const cSpawnRecord& record);
    static void FormTriangle(cSpawnManager& owner, const cSpawnRecord& record);
    static void FormLine(cSpawnManager& owner, const cSpawnRecord& record);

    // Member i of n of a wave.
    static void StepCircle(cSpawnWave& entry, int32_t i, int32_t n);
    static void StepHorizSine(cSpawnWave& entry, const VRDX::PVector3& centre, int32_t i, int32_t n);
    static void StepVertSine(cSpawnWave& entry, const VRDX::PVector3& centre, int32_t i, int32_t n);
    static void StepSquare(cSpawnWave& entry, const VRDX::PVector3& centre, int32_t i, int32_t n);
    static void StepTriangle(cSpawnWave& entry, const VRDX::PVector3& centre, int32_t i, int32_t n);
    static void StepLine(cSpawnWave& entry, const VRDX::PVector3& centre, int32_t i, int32_t n);

    // The centre of a record's formation for owner (see above).
    static VRDX::PVector3 FormationCentre(const cSpawnManager& owner, const cSpawnRecord& record);
    // The members a record places: its count, at least 1, a SQUARE at least 4, a TRIANGLE at least 3.
    static int32_t MemberCount(const cSpawnRecord& record);

    int32_t GetCount() const { return mCount; }
    const cSpawnWave& GetEntry(int32_t index) const { return mEntries[index]; }

private:
    cSpawnWave mEntries[SIZE];
    int32_t mCount = 0;
};
