#include "game/world/collision/cCollisionSweeps.h"

#include <algorithm>
#include <cmath>

#include "game/core/level/cCollisionShapeSet.h"

using VRDX::PVector3;

namespace {

constexpr float MIN_AXIS_SPEED = 1e-12f;        // below it a move has no entry time on that axis
constexpr float PARALLEL = 1e-12f;              // relative squared cross product of a move along the cut line
constexpr float CUT_MARGIN = -0.001f;
constexpr float DIAGONAL_UNIT = 0.70710677f;

// The record takes t when it is earlier; the slide is (x, z) made unit length (a zero direction stays zero).
void Record(cSweepContact& contact, float t, float x, float z, uint8_t fromAbove) {
    if (!(t < contact.time)) {
        return;
    }
    const float length = std::sqrt(x * x + z * z);
    contact.time = t;
    contact.fromAbove = fromAbove;
    contact.slideX = length > 0.0f ? x / length : 0.0f;
    contact.slideZ = length > 0.0f ? z / length : 0.0f;
}

// The mover against a round body of combined radius S at (cx, cz): false when E does not end strictly inside
// S or |start + t delta - c|^2 = S^2 has no solution on the plane; else t is the smaller solution (NaN for a
// mover that does not move on the plane: such a contact has no time and never enters a record).
bool RoundEntry(float cx, float cz, float combined, const PVector3& start, const PVector3& delta, float& t) {
    const float endX = start.x + delta.x;
    const float endZ = start.z + delta.z;
    const float squared = combined * combined;
    if ((endX - cx) * (endX - cx) + (endZ - cz) * (endZ - cz) >= squared) {
        return false;
    }
    const float a = delta.x * delta.x + delta.z * delta.z;
    const float b = 2.0f * (delta.z * (start.z - cz) + delta.x * (start.x - cx));
    const float k = (cx * cx + cz * cz) + (start.x * start.x + start.z * start.z) -
                    2.0f * (cx * start.x + cz * start.z) - squared;
    const float discriminant = b * b - 4.0f * a * k;
    if (discriminant < 0.0f) {
        return false;
    }
    t = (-b - std::sqrt(discriminant)) / (2.0f * a);
    return true;
}

bool SweepRound(const float* v, const PVector3& start, const PVector3& delta, float radius,
                cSweepContact& contact) {
    float t;
    if (v[4] < start.y || !RoundEntry(v[0], v[1], v[2] + radius, start, delta, t) || t > 1.0f) {
        return false;
    }
    Record(contact, t, -(start.z - v[1]), start.x - v[0], 0);
    return true;
}

// The entry time of the move into the box [x0, x1] x [z0, z1]; xEntry is the x axis's own entry time (NaN
// when the move has no x entry time).
float BoxEntry(float x0, float x1, float z0, float z1, const PVector3& start, const PVector3& delta, float& xEntry) {
    xEntry = NAN;
    float tx = 0.0f;
    if (std::fabs(delta.x) >= MIN_AXIS_SPEED) {
        xEntry = std::min((x0 - start.x) / delta.x, (x1 - start.x) / delta.x);
        if (xEntry >= 0.0f) {
            tx = xEntry;
        }
    }
    float t = tx;
    if (std::fabs(delta.z) >= MIN_AXIS_SPEED) {
        const float zEntry = std::min((z0 - start.z) / delta.z, (z1 - start.z) / delta.z);
        t = std::max(tx, zEntry);
    }
    return t;
}

// The slide along the box face met at t.
void RecordBoxFace(cSweepContact& contact, float t, float xEntry, uint8_t fromAbove) {
    if (t == xEntry) {
        Record(contact, t, 0.0f, 1.0f, fromAbove);
    } else {
        Record(contact, t, 1.0f, 0.0f, fromAbove);
    }
}

bool SweepBox(const float* v, const PVector3& start, const PVector3& delta, float radius, cSweepContact& contact) {
    const float x0 = v[0] - radius;
    const float x1 = v[2] + radius;
    const float z0 = v[1] - radius;
    const float z1 = v[3] + radius;
    const float endX = start.x + delta.x;
    const float endZ = start.z + delta.z;
    if (!(x0 < endX && endX < x1 && z0 < endZ && endZ < z1)) {
        return false;
    }
    const float top = v[4];
    if (top < start.y + delta.y) {
        return false;
    }
    const uint8_t fromAbove = start.y > top ? 1 : 0;
    float xEntry;
    const float t = BoxEntry(x0, x1, z0, z1, start, delta, xEntry);
    if (t > 1.0f) {
        return false;
    }
    RecordBoxFace(contact, t, xEntry, fromAbove);
    return true;
}

bool SweepDiagonal(const float* v, const PVector3& start, const PVector3& delta, float radius,
                   cSweepContact& contact) {
    if (v[4] < start.y) {
        return false;
    }
    const float p0x = v[0], p0z = v[1], p1x = v[2], p1z = v[3];
    const float dx = p1x - p0x;
    const float dz = p1z - p0z;
    const float sx = dx > 0.0f ? radius : -radius;
    const float sz = dz > 0.0f ? radius : -radius;
    const float nx = sx > 0.0f ? DIAGONAL_UNIT : -DIAGONAL_UNIT;
    const float nz = sz > 0.0f ? DIAGONAL_UNIT : -DIAGONAL_UNIT;

    const float x0 = std::min(p0x - sx, p1x + sx);
    const float x1 = std::max(p0x - sx, p1x + sx);
    const float z0 = std::min(p0z - sz, p1z + sz);
    const float z1 = std::max(p0z - sz, p1z + sz);
    const float endX = start.x + delta.x;
    const float endZ = start.z + delta.z;
    if (!(x0 < endX && endX < x1 && z0 < endZ && endZ < z1)) {
        return false;
    }
    // The cut line's corner (P0.x, P1.z) moved away from the solid half; E must lie past the moved line.
    const float qx = p0x + sx;
    const float qz = p1z + sz;
    if (nx * (endX - qx) + nz * (endZ - qz) >= CUT_MARGIN) {
        return false;
    }
    float xEntry;
    const float boxTime = BoxEntry(x0, x1, z0, z1, start, delta, xEntry);

    // The move (parameter s) against the moved cut line from Q along W = (Dx, -Dz) (parameter u).
    const float wx = dx;
    const float wz = -dz;
    const float cross = delta.x * wz - delta.z * wx;
    const float moveSquared = delta.x * delta.x + delta.z * delta.z;
    const float lineSquared = wx * wx + wz * wz;
    bool crosses = false;
    float s = 0.0f;
    if (cross * cross > PARALLEL * moveSquared * lineSquared) {
        const float ox = qx - start.x;
        const float oz = qz - start.z;
        s = (ox * wz - oz * wx) / cross;
        const float u = (ox * delta.z - oz * delta.x) / cross;
        crosses = -1.0f <= s && s <= 1.0f && 0.0f <= u && u <= 1.0f;
    }
    const bool onCut = crosses && !(boxTime > s && s >= 0.0f);
    const float t = onCut ? s : boxTime;
    if (t > 1.0f) {
        return false;
    }
    if (onCut) {
        Record(contact, t, wx, wz, 0);
    } else {
        RecordBoxFace(contact, t, xEntry, 0);
    }
    return true;
}

} // namespace

bool SweepCircle(const cCollisionShapeSet& shapes, const PVector3& start, const PVector3& delta, float radius,
                 cSweepContact& contact) {
    bool hit = false;
    for (int32_t i = 0; i < shapes.count && i < cCollisionShapeSet::MAX_SHAPES; ++i) {
        const cCollisionShape& shape = shapes.world[i];
        switch (shape.type) {
        case cCollisionShapeSet::CIRCLE:
            hit |= SweepRound(shape.values, start, delta, radius, contact);
            break;
        case cCollisionShapeSet::AABB:
            hit |= SweepBox(shape.values, start, delta, radius, contact);
            break;
        case cCollisionShapeSet::DIAGONAL:
            hit |= SweepDiagonal(shape.values, start, delta, radius, contact);
            break;
        default:
            break;
        }
    }
    return hit;
}

bool SweepBodies(const PVector3& centre, float combinedRadius, const PVector3& start, const PVector3& delta,
                 cSweepContact& contact) {
    float t;
    if (!RoundEntry(centre.x, centre.z, combinedRadius, start, delta, t) || !(-1.0f < t && t <= 1.0f)) {
        return false;
    }
    Record(contact, t, -(start.z - centre.z), start.x - centre.x, 0);
    return true;
}
