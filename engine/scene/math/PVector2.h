#pragma once

#include <cmath>

namespace VRDX {

/*
===============================================================================

    PVector2

    Two floats x, y (eight bytes). Planar work on points goes through the
    planar operations of PVector3 instead, which keep the 16-byte slot.

===============================================================================
*/
struct PVector2 {
    PVector2() = default;
    PVector2(float x, float y) : x(x), y(y) {}

    void set(float newX, float newY);
    void normalizeInPlace();                    // no zero test: (0, 0) gives non-finite components

    float x = 0.0f;
    float y = 0.0f;
};

static_assert(sizeof(PVector2) == 8);

inline void PVector2::set(float newX, float newY) {
    x = newX;
    y = newY;
}

inline void PVector2::normalizeInPlace() {
    float scale = 1.0f / std::sqrt(x * x + y * y);
    x *= scale;
    y *= scale;
}

} // namespace VRDX
