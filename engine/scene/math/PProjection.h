#pragma once

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PScalar.h"

namespace VRDX {

/*
===============================================================================

    Projection matrices

    Column-major projections onto normalised device coordinates with x, y
    and z in [-1, 1], for a view that looks down its -z axis.

        perspectiveMatrix (fovRadians, aspect, near, far)
            f = tan (pi/2 - fovRadians / 2), pi/2 taken in single precision
            columns (f / aspect, 0, 0, 0), (0, f, 0, 0),
                    (0, 0, (far + near) / (near - far), -1),
                    (0, 0, 2 far near / (near - far), 0)

        orthographicMatrix (left, right, bottom, top, near, far)
            columns (2 / (right - left), 0, 0, 0), (0, 2 / (top - bottom), 0, 0),
                    (0, 0, 2 / (near - far), 0),
                    (-(right + left) / (right - left),
                     -(top + bottom) / (top - bottom), (near + far) / (near - far), 1)

===============================================================================
*/
inline PMatrix4 perspectiveMatrix(float fovRadians, float aspect, float nearPlane, float farPlane) {
    const float f = std::tan(1.5707964f - fovRadians * 0.5f);
    const float depth = nearPlane - farPlane;
    return PMatrix4::fromColumns(PVector4(f / aspect, 0.0f, 0.0f, 0.0f), PVector4(0.0f, f, 0.0f, 0.0f),
                                 PVector4(0.0f, 0.0f, (farPlane + nearPlane) / depth, -1.0f),
                                 PVector4(0.0f, 0.0f, 2.0f * farPlane * nearPlane / depth, 0.0f));
}

inline PMatrix4 orthographicMatrix(float left, float right, float bottom, float top, float nearPlane,
                                   float farPlane) {
    const float width = right - left;
    const float height = top - bottom;
    const float depth = nearPlane - farPlane;
    return PMatrix4::fromColumns(
        PVector4(2.0f / width, 0.0f, 0.0f, 0.0f), PVector4(0.0f, 2.0f / height, 0.0f, 0.0f),
        PVector4(0.0f, 0.0f, 2.0f / depth, 0.0f),
        PVector4(-(right + left) / width, -(top + bottom) / height, (nearPlane + farPlane) / depth, 1.0f));
}

} // namespace VRDX
