#pragma once

#include <cstddef>

#include "engine/scene/math/PScalar.h"
#include "engine/scene/math/PVector3.h"

namespace VRDX {

/*
===============================================================================

    PVector4

    Four floats x, y, z, w: homogeneous points and directions, colours,
    quaternions (w the scalar part) and the columns of PMatrix4. A vector
    taken to four components as a point gets w = 1, as a direction w = 0.

===============================================================================
*/
struct alignas(16) PVector4 {
    PVector4() = default;
    PVector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    PVector4(const PVector3& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}

    static PVector4 direction(const PVector3& v) { return PVector4(v, 0.0f); }
    static PVector4 point(const PVector3& v) { return PVector4(v, 1.0f); }
    static PVector4 xAxis() { return PVector4(1.0f, 0.0f, 0.0f, 0.0f); }
    static PVector4 yAxis() { return PVector4(0.0f, 1.0f, 0.0f, 0.0f); }
    static PVector4 zAxis() { return PVector4(0.0f, 0.0f, 1.0f, 0.0f); }
    static PVector4 wAxis() { return PVector4(0.0f, 0.0f, 0.0f, 1.0f); }

    PVector3 getXYZ() const { return PVector3(x, y, z); }
    float getW() const { return w; }
    void setW(float newW) { w = newW; }

    PVector4 operator+(const PVector4& b) const { return PVector4(x + b.x, y + b.y, z + b.z, w + b.w); }
    PVector4 operator*(float s) const { return PVector4(x * s, y * s, z * s, w * s); }
    PVector4& operator+=(const PVector4& b);

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

static_assert(sizeof(PVector4) == 16 && alignof(PVector4) == 16);
static_assert(offsetof(PVector4, x) == 0 && offsetof(PVector4, w) == 12);

// Per component; ties and NaNs follow minFloat and maxFloat.
inline PVector4 minPerElem(const PVector4& a, const PVector4& b) {
    return PVector4(minFloat(a.x, b.x), minFloat(a.y, b.y), minFloat(a.z, b.z), minFloat(a.w, b.w));
}
inline PVector4 maxPerElem(const PVector4& a, const PVector4& b) {
    return PVector4(maxFloat(a.x, b.x), maxFloat(a.y, b.y), maxFloat(a.z, b.z), maxFloat(a.w, b.w));
}

inline PVector4& PVector4::operator+=(const PVector4& b) {
    *this = *this + b;
    return *this;
}

} // namespace VRDX
