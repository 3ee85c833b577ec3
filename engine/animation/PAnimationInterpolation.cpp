/*
 * Blends two four-float keys, either component by component or along the arc between two
 * quaternions.
 */
#include "engine/animation/PAnimationInterpolation.h"

#include <cmath>

#include "engine/core/startup/PAnimationKeyType.h"

namespace VRDX {

void interpolateLinear(const float* a, const float* b, float f, float* out) {
    for (int i = 0; i < 4; i++) {
        out[i] = a[i] + f * (b[i] - a[i]);
    }
}

void slerpQuaternion(const float* a, const float* b, float f, float* out) {
    float d = dotQuaternion(a, b);
    // A quaternion and its negative are the same rotation, so flipping one takes the shorter arc.
    float from[4] = {a[0], a[1], a[2], a[3]};
    if (d < 0.0f) {
        d = -d;
        for (float& c : from) {
            c = -c;
        }
    }
    float wa = 1.0f - f;
    float wb = f;
    // Near a dot product of 1 the sine approaches 0 and its reciprocal would blow up.
    if (d < SLERP_LINEAR_DOT) {
        const float theta = std::acos(d);
        const float s = 1.0f / std::sin(theta);
        wa = std::sin((1.0f - f) * theta) * s;
        wb = std::sin(f * theta) * s;
    }
    for (int i = 0; i < 4; i++) {
        out[i] = wa * from[i] + wb * b[i];
    }
}

void interpolateKeys(const float* a, const float* b, float f, uint32_t keyFlags, float* out) {
    interpolateKeysInline(a, b, f, keyFlags, out);
}

} // namespace VRDX
