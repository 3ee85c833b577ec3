#pragma once

#include <cstdint>

#include "engine/scene/math/PBox.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector4.h"

namespace VRDX {

/*
===============================================================================

    Clip codes

    One bit per plane of the clip volume -w <= x, y, z <= w that a
    homogeneous point lies beyond: bit 0 x > w, bit 1 y > w, bit 2 z > w,
    bit 3 x < -w, bit 4 y < -w, bit 5 z < -w. Comparisons are strict and a
    comparison with a NaN sets no bit.

    A box is wholly outside the view volume when all eight of its corners
    lie beyond one and the same plane, that is when the AND of their codes
    is not 0. A zero AND means the box may be visible (it can still miss the
    volume across a corner: the test is conservative). No division by w is
    needed.

    Usage: if (isBoxOutside(boundsMin, boundsMax, viewProjection)) skip...

===============================================================================
*/
enum : uint32_t {
    CLIP_X_ABOVE = 1u << 0,
    CLIP_Y_ABOVE = 1u << 1,
    CLIP_Z_ABOVE = 1u << 2,     // beyond the far plane
    CLIP_X_BELOW = 1u << 3,
    CLIP_Y_BELOW = 1u << 4,
    CLIP_Z_BELOW = 1u << 5,     // in front of the near plane
};

inline uint32_t computeClipCode(float x, float y, float z, float w) {
    uint32_t code = 0;
    code |= x > w ? CLIP_X_ABOVE : 0u;
    code |= y > w ? CLIP_Y_ABOVE : 0u;
    code |= z > w ? CLIP_Z_ABOVE : 0u;
    code |= x < -w ? CLIP_X_BELOW : 0u;
    code |= y < -w ? CLIP_Y_BELOW : 0u;
    code |= z < -w ? CLIP_Z_BELOW : 0u;
    return code;
}

// The AND of the codes of eight homogeneous points.
inline uint32_t clipCodeOfPoints(const PVector4 points[8]) {
    uint32_t code = ~0u;
    for (int i = 0; i < 8; i++) {
        code &= computeClipCode(points[i].x, points[i].y, points[i].z, points[i].w);
    }
    return code;
}

// True when the box's corners, taken through the full 4x4 matrix as points, all lie beyond one plane.
inline bool isBoxOutside(const PVector3& min, const PVector3& max, const PMatrix4& matrix) {
    PVector3 corners[8];
    getBoxCorners(min, max, corners);
    PVector4 points[8];
    for (int i = 0; i < 8; i++) {
        points[i] = matrix.transformPoint(corners[i]);
    }
    return clipCodeOfPoints(points) != 0;
}

} // namespace VRDX
