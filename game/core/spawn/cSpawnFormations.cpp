/*
 * Computes where the members of a spawn record stand and hands each one to SpawnAt. A point of the
 * shape is laid out round a centre on the x/z plane, then turned and pushed by OffsetPosition. The
 * Form methods place the whole record round one centre, while a Step method places the single
 * member it is asked for. Both end in FormationPlace, where the record's placement, not the name
 * of the method called, picks the shape.
 */
#include <cmath>

#include "engine/core/base/PPrint.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/spawn/cSpawnManager.h"
#include "game/core/spawn/cSpawnQueue.h"

// The formations' geometry: member i of n round a centre, before the record's turn and push.

namespace {

constexpr float kFormationPi = 3.14159265f;
constexpr float kFormationTwoPi = 6.28318531f;

// The four directions whose push is an exact step along one axis.
constexpr float kFormationNorth = 0.0f;                 // -z
// OffsetPosition compares with ==, so a direction must be exactly this float to count. One that is
// a bit off goes through sine and cosine and picks up a tiny step on the other axis.
constexpr float kFormationEast = kFormationPi * 0.5f;   // +x
constexpr float kFormationSouth = kFormationPi;         // +z
constexpr float kFormationWest = 4.71238898f;           // -x: 3 pi / 2 in single precision

// What the sine shapes place on the wave's axis: the all-at-once forms sin t, the steps sin^2 t.
enum eFormationWave { FORMATION_ONCE, FORMATION_STEP };

// Divides by n, not n - 1, so the last member stops short of the first: four members stand at 0,
// 1/4, 1/2 and 3/4 of a turn.
float FormationTurn(int32_t i, int32_t n) {
    return kFormationTwoPi * (float)i / (float)n;
}

float FormationWave(int32_t i, int32_t n, eFormationWave wave) {
    const float s = std::sin(FormationTurn(i, n));
    // The square is never negative, so the stepped wave stays on one side of the axis. For i = 3
    // of n = 4 the sine is -1, which gives minus the amplitude at once but plus the amplitude in
    // steps.
    return cSpawnQueue::WAVE_AMPLITUDE * (wave == FORMATION_ONCE ? s : s * s);
}

// Member i of n of the placement round c.
VRDX::PVector3 FormationMember(const cSpawnRecord& record, const VRDX::PVector3& c, int32_t i, int32_t n,
                               eFormationWave wave) {
    const float l = (float)record.formationSize;
    const float h = l / 2.0f;
    VRDX::PVector3 p = c;
    switch (record.placement) {
    case SCRIPT_PLACE_CIRCLE: {
        const float t = FormationTurn(i, n);
        p.x = c.x + l * std::cos(t);
        p.z = c.z + l * std::sin(t);
        break;
    }
    case SCRIPT_PLACE_LINE:
        // The line starts half its length before the centre and leaves its far end empty: five
        // members of size 10 stand at -5, -3, -1, 1 and 3.
        p.x = c.x - h + (float)i * l / (float)n;
        break;
    case SCRIPT_PLACE_HORIZ_SINE:
        p.x = c.x - h + (float)i * l / (float)n;
        p.z = c.z + FormationWave(i, n, wave);
        break;
    case SCRIPT_PLACE_VERT_SINE:
        p.x = c.x + FormationWave(i, n, wave);
        p.z = c.z - h + (float)i * l / (float)n;
        break;
    case SCRIPT_PLACE_SQUARE: {
        const int32_t side = n / 4;
        const float s = l / (float)side;
        if (i < side) {
            p.x = c.x - h;
            p.z = c.z - h + (float)i * s;
        } else if (i < n / 2) {
            p.x = c.x - h + (float)(i - side) * s;
            p.z = c.z + h;
        } else if (i < 3 * side) {
            p.x = c.x + h;
            p.z = c.z + h + (float)(i - 2 * side) * s;
        } else {
            p.x = c.x + h + (float)(i - 3 * side) * s;
            p.z = c.z - h;
        }
        break;
    }
    case SCRIPT_PLACE_TRIANGLE: {
        const int32_t side = n / 3;
        const float fs = (float)side;
        if (i < side) {
            p.x = c.x + (float)i * h / fs;
            p.z = c.z - h + (float)i * l / fs;
        } else if (i < 2 * side) {
            p.x = c.x + h + (float)(i - side) * l / fs;
            p.z = c.z + h;
        } else {
            const float j = (float)(i - 2 * side);
            p.x = c.x - h + j * (h - h / fs) / fs;
            p.z = c.z + h + j * (l - l / fs) / fs;
        }
        break;
    }
    // Any other placement leaves the member on the centre, where a turn does nothing and only the
    // push can move it.
    default:
        break;
    }
    return p;
}

// One member placed, turned, pushed and handed over.
void FormationPlace(cSpawnManager& owner, const cSpawnRecord& record, const VRDX::PVector3& centre, int32_t i,
                    int32_t n, eFormationWave wave) {
    VRDX::PVector3 p = FormationMember(record, centre, i, n, wave);
    cSpawnQueue::OffsetPosition(centre, p, record.directionAngle, (float)record.offsetDistance, record.rotationAngle);
    cSpawnQueue::SpawnAt(owner, record, p);
}

// Every member of the record at once, at most MAX_AT_ONCE.
void FormationAll(cSpawnManager& owner, const cSpawnRecord& record) {
    int32_t n = cSpawnQueue::MemberCount(record);
    if (n > cSpawnQueue::MAX_AT_ONCE) {
        VRDX::printf("Spawn record of %d members at once: only the first %d are placed\n", (int)n,
                     (int)cSpawnQueue::MAX_AT_ONCE);
        // The reduced n is also used for the layout, so a circle that was cut is still a full,
        // even circle with fewer members.
        n = cSpawnQueue::MAX_AT_ONCE;
    }
    const VRDX::PVector3 centre = cSpawnQueue::FormationCentre(owner, record);
    for (int32_t i = 0; i < n; ++i) {
        FormationPlace(owner, record, centre, i, n, FORMATION_ONCE);
    }
}

} // namespace

void cSpawnQueue::OffsetPosition(const VRDX::PVector3& centre, VRDX::PVector3& position, float direction,
                                 float distance, float rotation) {
    // Turns about the centre before the push, so the push direction is not turned with it. A
    // quarter turn takes a member from +x to +z. Zero and negative rotations are skipped.
    if (rotation > 0.0f) {
        const float dx = position.x - centre.x;
        const float dz = position.z - centre.z;
        const float c = std::cos(rotation);
        const float s = std::sin(rotation);
        position.x = centre.x + c * dx - s * dz;
        position.z = centre.z + s * dx + c * dz;
    }
    // A direction of exactly -1 means no push. Other negative angles still push, while a full turn
    // or more does not.
    if (direction == -1.0f || distance <= 0.0f || direction >= kFormationTwoPi) {
        return;
    }
    if (direction == kFormationNorth) {
        position.z -= distance;
    } else if (direction == kFormationEast) {
        position.x += distance;
    } else if (direction == kFormationSouth) {
        position.z += distance;
    } else if (direction == kFormationWest) {
        position.x -= distance;
    } else {
        // Angles run from -z towards +x: an eighth of a turn with distance 10 adds about 7.07 to x
        // and takes about 7.07 from z.
        position.x += distance * std::sin(direction);
        position.z -= distance * std::cos(direction);
    }
}

void cSpawnQueue::FormCircle(cSpawnManager& owner, const cSpawnRecord& record) { FormationAll(owner, record); }
void cSpawnQueue::FormHorizSine(cSpawnManager& owner, const cSpawnRecord& record) { FormationAll(owner, record); }
void cSpawnQueue::FormVertSine(cSpawnManager& owner, const cSpawnRecord& record) { FormationAll(owner, record); }
void cSpawnQueue::FormSquare(cSpawnManager& owner, const cSpawnRecord& record) { FormationAll(owner, record); }
void cSpawnQueue::FormTriangle(cSpawnManager& owner, const cSpawnRecord& record) { FormationAll(owner, record); }
void cSpawnQueue::FormLine(cSpawnManager& owner, const cSpawnRecord& record) { FormationAll(owner, record); }

void cSpawnQueue::StepCircle(cSpawnWave& entry, int32_t i, int32_t n) {
    // A queued circle stands round its centre as it is at each step (player 1 moves).
    const VRDX::PVector3 centre = FormationCentre(*entry.owner, entry.record);
    FormationPlace(*entry.owner, entry.record, centre, i, n, FORMATION_STEP);
}

// Unlike the circle, this and the steps below take the centre from the caller, who decides whether
// it stays put between steps.
void cSpawnQueue::StepHorizSine(cSpawnWave& entry, const VRDX::PVector3& centre, int32_t i, int32_t n) {
    FormationPlace(*entry.owner, entry.record, centre, i, n, FORMATION_STEP);
}

void cSpawnQueue::StepVertSine(cSpawnWave& entry, const VRDX::PVector3& centre, int32_t i, int32_t n) {
    FormationPlace(*entry.owner, entry.record, centre, i, n, FORMATION_STEP);
}

void cSpawnQueue::StepSquare(cSpawnWave& entry, const VRDX::PVector3& centre, int32_t i, int32_t n) {
    FormationPlace(*entry.owner, entry.record, centre, i, n, FORMATION_STEP);
}

void cSpawnQueue::StepTriangle(cSpawnWave& entry, const VRDX::PVector3& centre, int32_t i, int32_t n) {
    FormationPlace(*entry.owner, entry.record, centre, i, n, FORMATION_STEP);
}

void cSpawnQueue::StepLine(cSpawnWave& entry, const VRDX::PVector3& centre, int32_t i, int32_t n) {
    FormationPlace(*entry.owner, entry.record, centre, i, n, FORMATION_STEP);
}
