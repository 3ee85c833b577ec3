#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/startup/PAnimationKeyType.h"

namespace VRDX {

/*
===============================================================================

    Key interpolation

    How a value between two keys a and b is found at the fraction f of
    the way from a to b, on four floats (components beyond a key type's
    count are carried along and don't care). The channel's evaluate and
    the controller kernel share it.

        interpolateKeys     by the key type's flags: linear, or for
                            rotation quaternions (flag bit 0): when
                            a . b < 0, a and the dot product are negated;
                            spherical when the dot product is <= 0.7 as a
                            float, linear above; never renormalised
        slerpQuaternion     spherical interpolation with its own guard:
                            linear weights once the (made positive) dot
                            product reaches 0.999

    All arithmetic is in single precision.

===============================================================================
*/
inline float dotQuaternion(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}
void interpolateLinear(const float* a, const float* b, float f, float* out);
void slerpQuaternion(const float* a, const float* b, float f, float* out);
void interpolateKeys(const float* a, const float* b, float f, uint32_t keyFlags, float* out);
// The same, for a caller's inner loop: the linear cases inline, the spherical one a call.
inline void interpolateKeysInline(const float* a, const float* b, float f, uint32_t keyFlags, float* out);

// Below it the controller's rotation rule interpolates spherically (inclusive).
constexpr float SLERP_DOT_LIMIT = 0.7f;
// From it slerpQuaternion uses linear weights.
constexpr float SLERP_LINEAR_DOT = 0.999f;

// Four floats as one value, so that the result leaves in one store; each lane does what one component
// would on its own.
typedef float PInterpolationLanes __attribute__((vector_size(16)));

inline void interpolateKeysInline(const float* a, const float* b, float f, uint32_t keyFlags, float* out) {
    PInterpolationLanes from, to;
    std::memcpy(&from, a, sizeof(from));
    std::memcpy(&to, b, sizeof(to));
    if ((keyFlags & KEY_FLAG_ROTATION) != 0) {
        float d = dotQuaternion(a, b);
        if (d < 0.0f) {
            d = -d;
            from = -from;
        }
        if (d <= SLERP_DOT_LIMIT) {
            float start[4];
            std::memcpy(start, &from, sizeof(start));
            slerpQuaternion(start, b, f, out);
            return;
        }
    }
    const PInterpolationLanes value = from + f * (to - from);
    std::memcpy(out, &value, sizeof(value));
}

} // namespace VRDX
