#pragma once

#include <cmath>
#include <cstddef>

#include "engine/scene/math/PScalar.h"

namespace VRDX {

/*
===============================================================================

    PVector3

    A point or a direction: x, y, z in a 16-byte slot. The fourth word only
    pads the slot (engine records, matrix columns and transforms embed the
    vector at that size); no operation reads it. Whether a translation
    applies is decided by the operation used (transformPoint against
    transformVector), not by the vector.

    The planar operations work on x and y only and give z = 0, for movement
    on the ground plane; planarScaleInPlace keeps z.

===============================================================================
*/
struct alignas(16) PVector3 {
    PVector3() = default;
    PVector3(float x, float y, float z) : x(x), y(y), z(z) {}
    explicit PVector3(float s) : x(s), y(s), z(s) {}

    static PVector3 xAxis() { return PVector3(1.0f, 0.0f, 0.0f); }
    static PVector3 yAxis() { return PVector3(0.0f, 1.0f, 0.0f); }
    static PVector3 zAxis() { return PVector3(0.0f, 0.0f, 1.0f); }
    static PVector3 planar(float x, float y) { return PVector3(x, y, 0.0f); }

    void set(float newX, float newY, float newZ);
    void setZero() { set(0.0f, 0.0f, 0.0f); }

    PVector3 operator+(const PVector3& b) const { return PVector3(x + b.x, y + b.y, z + b.z); }
    PVector3 operator-(const PVector3& b) const { return PVector3(x - b.x, y - b.y, z - b.z); }
    PVector3 operator-() const { return PVector3(-x, -y, -z); }
    PVector3 operator*(float s) const { return PVector3(x * s, y * s, z * s); }
    PVector3 operator/(float s) const { return *this * (1.0f / s); }
    PVector3 operator+=(const PVector3& b);         // returns a copy of the sum
    PVector3 operator*=(float s);                   // returns a copy of the product
    PVector3 addScalar(float s) const { return PVector3(x + s, y + s, z + s); }

    float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(lengthSquared()); }
    float normalizeInPlace();                       // returns the length the vector had
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    bool isNearZero() const { return lengthSquared() < kNearZero * kNearZero; }

    PVector3 planarAdd(const PVector3& b) const { return PVector3(x + b.x, y + b.y, 0.0f); }
    PVector3 planarSubtract(const PVector3& b) const { return PVector3(x - b.x, y - b.y, 0.0f); }
    PVector3 planarScale(float s) const { return PVector3(x * s, y * s, 0.0f); }
    void planarScaleInPlace(float s);

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float unused = 0.0f;                            // pads the slot; never read
};

static_assert(sizeof(PVector3) == 16 && alignof(PVector3) == 16);
static_assert(offsetof(PVector3, x) == 0 && offsetof(PVector3, y) == 4 && offsetof(PVector3, z) == 8);

inline float dot(const PVector3& a, const PVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline PVector3 cross(const PVector3& a, const PVector3& b) {
    return PVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// No zero test: a zero vector gives non-finite components.
inline PVector3 normalize(const PVector3& v) { return v * (1.0f / std::sqrt(v.lengthSquared())); }

// Per component; ties and NaNs follow minFloat and maxFloat.
inline PVector3 minPerElem(const PVector3& a, const PVector3& b) {
    return PVector3(minFloat(a.x, b.x), minFloat(a.y, b.y), minFloat(a.z, b.z));
}
inline PVector3 maxPerElem(const PVector3& a, const PVector3& b) {
    return PVector3(maxFloat(a.x, b.x), maxFloat(a.y, b.y), maxFloat(a.z, b.z));
}

inline void PVector3::set(float newX, float newY, float newZ) {
    x = newX;
    y = newY;
    z = newZ;
}

inline PVector3 PVector3::operator+=(const PVector3& b) {
    set(x + b.x, y + b.y, z + b.z);
    return *this;
}

inline PVector3 PVector3::operator*=(float s) {
    set(x * s, y * s, z * s);
    return *this;
}

inline float PVector3::normalizeInPlace() {
    float had = std::sqrt(lengthSquared());
    *this = *this * (1.0f / had);
    return had;
}

inline void PVector3::planarScaleInPlace(float s) {
    x *= s;
    y *= s;
}

} // namespace VRDX
