#pragma once

#include <cmath>

#include "engine/scene/math/PVector3.h"

namespace VRDX {

/*
===============================================================================

    PMatrix3

    A 3x3 matrix of three PVector3 columns; column c is the image of axis c,
    so m * v = x col[0] + y col[1] + z col[2]. Rotations are right-handed,
    angles in radians.

    rotation builds the Rodrigues form and does not normalise its axis: a
    non-unit axis gives a non-orthonormal matrix. lookAt puts the forward
    vector in column 2 as given, so the basis is orthonormal only for a unit
    forward vector.

===============================================================================
*/
struct PMatrix3 {
    PMatrix3() = default;
    PMatrix3(const PVector3& col0, const PVector3& col1, const PVector3& col2) : col{col0, col1, col2} {}

    static PMatrix3 rotation(float angle, const PVector3& unitAxis);
    static PMatrix3 lookAt(const PVector3& forward, const PVector3& up);
    static PMatrix3 lookAt(const PVector3& forward) { return lookAt(forward, PVector3::yAxis()); }

    const PVector3& getCol(int i) const { return col[i]; }
    PVector3 operator*(const PVector3& v) const { return col[0] * v.x + col[1] * v.y + col[2] * v.z; }

    PVector3 col[3];
};

static_assert(sizeof(PMatrix3) == 48);

inline PMatrix3 PMatrix3::rotation(float angle, const PVector3& unitAxis) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = unitAxis.x;
    const float y = unitAxis.y;
    const float z = unitAxis.z;
    return PMatrix3(PVector3(t * x * x + c, t * x * y + z * s, t * x * z - y * s),
                    PVector3(t * x * y - z * s, t * y * y + c, t * y * z + x * s),
                    PVector3(t * x * z + y * s, t * y * z - x * s, t * z * z + c));
}

inline PMatrix3 PMatrix3::lookAt(const PVector3& forward, const PVector3& up) {
    PVector3 side = normalize(cross(up, forward));
    return PMatrix3(side, cross(forward, side), forward);
}

} // namespace VRDX
