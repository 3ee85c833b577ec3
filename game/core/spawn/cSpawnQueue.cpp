/*
 * Sends spawn records to a spawn point, to a formation or into a manager's waves, and counts those
 * waves down. Spawn is the way in: a record with an interval above 0 goes through Add and
 * SetupEntry into a wave, and Update lets Tick hand over its members. For a placement without a
 * formation shape Tick calls Spawn again with the wave's copy, whose interval of 0 keeps it from
 * being queued a second time. The wave flags and mCount must stay in step: a slot counts as used
 * from Add until Update clears it.
 */
#include "game/core/spawn/cSpawnQueue.h"

#include "engine/scene/math/PRandom.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/spawn/cSpawnManager.h"

namespace {

constexpr float kSpawnQueuePi = 3.14159265f;

// A random multiple of pi / 4 below 2 pi u (u = draw / 32767): the largest k pi / 4, k 1 to 7, below it, else 0.
float RandomEighthTurn(const cSpawnManager& owner) {
    const float u = (float)owner.Draw() / 32767.0f;
    const float a = 2.0f * kSpawnQueuePi * u;
    float angle = 0.0f;
    // The steps rise with k, so the last one below a is the largest. A draw of 0 gives a = 0,
    // which no step lies below, and the angle stays 0.
    for (int32_t k = 1; k <= 7; ++k) {
        const float step = (float)k * kSpawnQueuePi / 4.0f;
        if (step < a) {
            angle = step;
        }
    }
    return angle;
}

} // namespace

// Add takes a slot with both flags 0 as free, so both are cleared here. The record, member counts,
// centre and angles keep their old values until SetupEntry overwrites them.
void cSpawnWave::Clear() {
    timer = 0.0f;
    finished = 0;
    interval = 0.0f;
    active = 0;
    owner = nullptr;
}

void cSpawnQueue::Spawn(cSpawnManager& owner, const cSpawnRecord& record) {
    if ((float)record.interval / 100.0f > 0.0f) {
        owner.GetQueue().Add(record, owner);
        return;
    }
    // The cast turns a negative index into a huge one, so a single comparison rejects -1 as well
    // as 150. A missing or inactive point uses the record up without a spawn; it is not kept for
    // later.
    if ((uint32_t)record.spawnPoint <= 149u && record.placement == SCRIPT_PLACE_SPAWN_POINT) {
        cSpawnPoint* point = owner.GetSpawnPoint(record.spawnPoint);
        if (point != nullptr && point->IsActive()) {
            point->Spawn(record);
        }
        return;
    }
    switch (record.placement) {
    case SCRIPT_PLACE_CIRCLE:
        FormCircle(owner, record);
        break;
    case SCRIPT_PLACE_HORIZ_SINE:
        FormHorizSine(owner, record);
        break;
    case SCRIPT_PLACE_VERT_SINE:
        FormVertSine(owner, record);
        break;
    case SCRIPT_PLACE_SQUARE:
        FormSquare(owner, record);
        break;
    case SCRIPT_PLACE_TRIANGLE:
        FormTriangle(owner, record);
        break;
    case SCRIPT_PLACE_LINE:
        FormLine(owner, record);
        break;
    default:
        break;
    }
}

void cSpawnQueue::Reset() {
    mCount = 0;
    for (cSpawnWave& entry : mEntries) {
        entry.Clear();
    }
}

void cSpawnQueue::Add(const cSpawnRecord& record, cSpawnManager& owner) {
    if (mCount >= SIZE) {
        return;
    }
    for (cSpawnWave& entry : mEntries) {
        if (!entry.IsActive() && !entry.IsFinished()) {
            SetupEntry(entry, record, owner, (float)record.interval / 100.0f);
            ++mCount;
            return;
        }
    }
}

void cSpawnQueue::SetupEntry(cSpawnWave& entry, const cSpawnRecord& record, cSpawnManager& owner, float interval) {
    entry.record = record;
    const int32_t members = MemberCount(record);
    entry.remaining = members;
    entry.total = members;
    entry.interval = interval;
    entry.timer = 0.0f;
    entry.record.count = 1;
    entry.record.interval = 0;
    entry.owner = &owner;
    entry.active = 1;
    entry.centre = FormationCentre(owner, record);
    // Only an angle of exactly -1 with its flag set is replaced. Each replacement takes its own
    // draw, rotation before direction, so swapping the two statements would change which draw each
    // one gets.
    entry.rotation = record.rotationAngle == -1.0f && record.randomRotation != 0 ? RandomEighthTurn(owner)
                                                                                  : record.rotationAngle;
    entry.direction = record.directionAngle == -1.0f && record.randomDirection != 0 ? RandomEighthTurn(owner)
                                                                                     : record.directionAngle;
}

void cSpawnQueue::Update(float dt) {
    for (cSpawnWave& entry : mEntries) {
        if (entry.IsFinished()) {
            entry.Clear();
            --mCount;
        } else if (entry.IsActive()) {
            Tick(entry, dt);
        }
    }
}

// Hands over at most one member per call. A new wave starts with timer 0, so its first member
// comes at the first update.
void cSpawnQueue::Tick(cSpawnWave& entry, float dt) {
    entry.timer -= dt;
    if (entry.timer > 0.0f) {
        return;
    }
    const int32_t n = entry.total;
    // Counts up from 0, because remaining drops only after the member is placed: with total 3,
    // remaining 3, 2, 1 gives i 0, 1, 2.
    const int32_t i = entry.total - entry.remaining;
    switch (entry.record.placement) {
    case SCRIPT_PLACE_CIRCLE:
        StepCircle(entry, i, n);
        break;
    case SCRIPT_PLACE_HORIZ_SINE:
        StepHorizSine(entry, entry.centre, i, n);
        break;
    case SCRIPT_PLACE_VERT_SINE:
        StepVertSine(entry, entry.centre, i, n);
        break;
    case SCRIPT_PLACE_SQUARE:
        StepSquare(entry, entry.centre, i, n);
        break;
    case SCRIPT_PLACE_TRIANGLE:
        StepTriangle(entry, entry.centre, i, n);
        break;
    case SCRIPT_PLACE_LINE:
        StepLine(entry, entry.centre, i, n);
        break;
    default:
        Spawn(*entry.owner, entry.record);
        break;
    }
    if (--entry.remaining <= 0) {
        entry.active = 0;
        entry.finished = 1;
    } else {
        // Restarts the full interval instead of adding it, so time past zero is lost: at 0.5 s and
        // updates of 0.4 s a member comes every second update.
        entry.timer = entry.interval;
    }
}

void cSpawnQueue::SpawnAt(cSpawnManager& owner, const cSpawnRecord& record, const VRDX::PVector3& position) {
    // Goes by the owner's record kind, not by record.kind, which FormationCentre uses.
    switch (owner.GetRecordKind()) {
    case SCRIPT_RECORD_ZOMBIE:
        owner.Spawn(position, cSpawnParameters{record.zombieKind, record.difficulty});
        break;
    case SCRIPT_RECORD_PROP:
        owner.Spawn(position, cSpawnParameters{record.propType, 0});
        break;
    default:                            // weapons and pick-ups appear only at spawn points
        break;
    }
}

VRDX::PVector3 cSpawnQueue::FormationCentre(const cSpawnManager& owner, const cSpawnRecord& record) {
    if (record.kind == SCRIPT_RECORD_ZOMBIE) {
        const cSpawnPoint* point = owner.GetSpawnPoint(record.spawnPoint);
        const cLevelObject* object = point != nullptr ? point->GetRecord() : nullptr;
        if (object != nullptr) {
            const VRDX::PVector3 origin = owner.GetGridOrigin();
            return VRDX::PVector3(origin.x + 2.0f * (float)object->column + 1.0f, 0.0f,
                                  origin.z + 2.0f * (float)object->row + 1.0f);
        }
    }
    return owner.GetPlayerOnePosition();
}

int32_t cSpawnQueue::MemberCount(const cSpawnRecord& record) {
    int32_t members = record.count < 1 ? 1 : record.count;
    if (record.placement == SCRIPT_PLACE_SQUARE && members < 4) {
        members = 4;
    } else if (record.placement == SCRIPT_PLACE_TRIANGLE && members < 3) {
        members = 3;
    }
    return members;
}
