#pragma once

#include <cmath>

#include "engine/scene/math/PMatrix3.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/math/PVector4.h"

namespace VRDX {

/*
===============================================================================

    Quaternions

    Rotations kept as PVector4 (x, y, z, w), w the scalar part, as animation
    keys and particle orientations store them.

===============================================================================
*/

// q divided by its length; no zero test.
inline PVector4 normalizeQuaternion(const PVector4& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return PVector4(q.x / length, q.y / length, q.z / length, q.w / length);
}

// The rotation of a unit quaternion; column c is the image of axis c.
inline PMatrix3 quaternionToMatrix(const PVector4& q) {
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    return PMatrix3(PVector3(1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * z * w,
                             2.0f * x * z - 2.0f * y * w),
                    PVector3(2.0f * x * y - 2.0f * z * w, 1.0f - 2.0f * x * x - 2.0f * z * z,
                             2.0f * y * z + 2.0f * x * w),
                    PVector3(2.0f * x * z + 2.0f * y * w, 2.0f * y * z - 2.0f * x * w,
                             1.0f - 2.0f * x * x - 2.0f * y * y));
}

} // namespace VRDX
