#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/scene/math/PMatrix3.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/math/PVector4.h"

namespace VRDX {

/*
===============================================================================

    PTransform3

    An affine transform: four PVector3 columns, the x, y and z axes and the
    translation (4 x 16 bytes), with an implied bottom row (0, 0, 0, 1).
    Other code calls the axes "rows"; they are the same words. An affine
    PMatrix4 has the same shape except the fourth word of each column, so
    fromMatrix4 reads one through its first three rows.

    multiply(a, b) applies b first. inverse works for rigid and scaled
    transforms alike (cofactors over the determinant) and does not test the
    determinant: a singular transform gives non-finite values.

    Usage: t = PTransform3::rotationY(a); t.multiplyInPlace(PTransform3::uniformScale(2.0f));
    p = t.transformPoint(p);

===============================================================================
*/
struct PTransform3 {
    PTransform3() = default;
    PTransform3(const PMatrix3& rotation, const PVector3& translation);

    static PTransform3 fromColumns(const PVector3& x, const PVector3& y, const PVector3& z,
                                   const PVector3& t);
    static PTransform3 fromWords(const float* words);       // 16 words, the fourth of each column ignored
    static PTransform3 fromMatrix4(const PMatrix4& m);       // first three rows
    static PTransform3 identity();
    static PTransform3 rotationX(float angle);
    static PTransform3 rotationY(float angle);
    static PTransform3 rotationZ(float angle);
    static PTransform3 rotation(float angle, const PVector3& unitAxis);
    static PTransform3 uniformScale(float s);

    PTransform3 copy() const { return *this; }
    void copyFrom(const PTransform3& other) { *this = other; }

    const PVector3& getCol(int i) const { return col[i]; }  // 0 to 2: the axes, 3: the translation
    const PVector3& getTranslation() const { return col[3]; }
    PMatrix3 getRotation() const { return PMatrix3(col[0], col[1], col[2]); }
    void setCol(int i, const PVector3& column) { col[i] = column; }
    void setTranslation(const PVector3& t) { col[3] = t; }
    void setTranslation(float x, float y, float z) { col[3].set(x, y, z); }
    void setColumns(const PVector3& x, const PVector3& y, const PVector3& z, const PVector3& t);

    PVector3 transformPoint(const PVector3& p) const;
    PVector3 transformVector(const PVector3& v) const;
    PVector4 transformVector4(const PVector4& v) const;      // translation times w; w copied

    static PTransform3 multiply(const PTransform3& a, const PTransform3& b);
    PTransform3 multiplyInPlace(const PTransform3& b);      // this = this x b; returns a copy
    PTransform3 inverse() const;

    // The affine product as a PMatrix4 with bottom row (0, 0, 0, 1).
    static PMatrix4 multiplyToMatrix4(const PTransform3& a, const PTransform3& b);
    static PMatrix4 multiplyToMatrix4(const PMatrix4& a, const PMatrix4& b);

    PVector3 col[4];
};

static_assert(sizeof(PTransform3) == 64);
static_assert(offsetof(PTransform3, col[1]) == 16 && offsetof(PTransform3, col[3]) == 48);

inline PTransform3::PTransform3(const PMatrix3& rotation, const PVector3& translation)
    : col{rotation.col[0], rotation.col[1], rotation.col[2], translation} {}

inline PTransform3 PTransform3::fromColumns(const PVector3& x, const PVector3& y, const PVector3& z,
                                            const PVector3& t) {
    PTransform3 result;
    result.setColumns(x, y, z, t);
    return result;
}

inline PTransform3 PTransform3::fromWords(const float* words) {
    return fromColumns(PVector3(words[0], words[1], words[2]), PVector3(words[4], words[5], words[6]),
                       PVector3(words[8], words[9], words[10]), PVector3(words[12], words[13], words[14]));
}

inline PTransform3 PTransform3::fromMatrix4(const PMatrix4& m) {
    return fromColumns(m.col[0].getXYZ(), m.col[1].getXYZ(), m.col[2].getXYZ(), m.col[3].getXYZ());
}

inline PTransform3 PTransform3::identity() {
    return fromColumns(PVector3::xAxis(), PVector3::yAxis(), PVector3::zAxis(), PVector3(0.0f));
}

inline PTransform3 PTransform3::rotationX(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return fromColumns(PVector3::xAxis(), PVector3(0.0f, c, s), PVector3(0.0f, -s, c), PVector3(0.0f));
}

inline PTransform3 PTransform3::rotationY(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return fromColumns(PVector3(c, 0.0f, -s), PVector3::yAxis(), PVector3(s, 0.0f, c), PVector3(0.0f));
}

inline PTransform3 PTransform3::rotationZ(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return fromColumns(PVector3(c, s, 0.0f), PVector3(-s, c, 0.0f), PVector3::zAxis(), PVector3(0.0f));
}

inline PTransform3 PTransform3::rotation(float angle, const PVector3& unitAxis) {
    return PTransform3(PMatrix3::rotation(angle, unitAxis), PVector3(0.0f));
}

inline PTransform3 PTransform3::uniformScale(float s) {
    return fromColumns(PVector3(s, 0.0f, 0.0f), PVector3(0.0f, s, 0.0f), PVector3(0.0f, 0.0f, s),
                       PVector3(0.0f));
}

inline void PTransform3::setColumns(const PVector3& x, const PVector3& y, const PVector3& z,
                                    const PVector3& t) {
    col[0] = x;
    col[1] = y;
    col[2] = z;
    col[3] = t;
}

inline PVector3 PTransform3::transformPoint(const PVector3& p) const {
    return col[0] * p.x + col[1] * p.y + col[2] * p.z + col[3];
}

inline PVector3 PTransform3::transformVector(const PVector3& v) const {
    return col[0] * v.x + col[1] * v.y + col[2] * v.z;
}

inline PVector4 PTransform3::transformVector4(const PVector4& v) const {
    return PVector4(col[0] * v.x + col[1] * v.y + col[2] * v.z + col[3] * v.w, v.w);
}

inline PTransform3 PTransform3::multiply(const PTransform3& a, const PTransform3& b) {
    return fromColumns(a.transformVector(b.col[0]), a.transformVector(b.col[1]), a.transformVector(b.col[2]),
                       a.transformPoint(b.col[3]));
}

inline PTransform3 PTransform3::multiplyInPlace(const PTransform3& b) {
    *this = multiply(*this, b);
    return *this;
}

inline PTransform3 PTransform3::inverse() const {
    const PVector3& a = col[0];
    const PVector3& b = col[1];
    const PVector3& c = col[2];
    const PVector3 bc = cross(b, c);
    const float det = dot(a, bc);
    const PVector3 row0 = bc / det;
    const PVector3 row1 = cross(c, a) / det;
    const PVector3 row2 = cross(a, b) / det;
    PTransform3 result = fromColumns(PVector3(row0.x, row1.x, row2.x), PVector3(row0.y, row1.y, row2.y),
                                     PVector3(row0.z, row1.z, row2.z), PVector3(0.0f));
    result.col[3] = -result.transformVector(col[3]);
    return result;
}

inline PMatrix4 PTransform3::multiplyToMatrix4(const PTransform3& a, const PTransform3& b) {
    return PMatrix4::fromTransform3(multiply(a, b));
}

// Column by column on four float lanes at once (the compiler's vector types): x, y and z come out as the
// transform product gives them, the same operations in the same order; the w lanes are then replaced by
// bit masks, so nothing of either bottom row reaches the result. About twice the speed of going through
// PTransform3, whose three-float columns the compiler splits into two lanes and one.
inline PMatrix4 PTransform3::multiplyToMatrix4(const PMatrix4& a, const PMatrix4& b) {
    typedef float Lanes __attribute__((vector_size(16)));
    typedef int32_t Bits __attribute__((vector_size(16)));
    Lanes left[4];
    std::memcpy(left, &a, sizeof(PMatrix4));
    const Bits keepXYZ = {-1, -1, -1, 0};
    const Bits wOne = {0, 0, 0, 0x3F800000}; // 1.0f
    PMatrix4 m;
    for (int c = 0; c < 4; c++) {
        const PVector4& v = b.col[c];
        Lanes column = left[0] * v.x + left[1] * v.y + left[2] * v.z;
        if (c == 3) {
            column = column + left[3];
        }
        Bits bits = (Bits)column & keepXYZ;
        if (c == 3) {
            bits |= wOne;
        }
        std::memcpy(m.getData() + 4 * c, &bits, sizeof(Bits));
    }
    return m;
}

// The PMatrix4 operations that take a transform.

inline PMatrix4 PMatrix4::fromTransform3(const PTransform3& t) {
    return fromAxesAndTranslation(t.col[0], t.col[1], t.col[2], t.col[3]);
}

inline PMatrix4 PMatrix4::fromInverseTransform3(const PTransform3& t) { return fromTransform3(t.inverse()); }

inline PMatrix4 PMatrix4::multiplyTransform(const PMatrix4& m, const PTransform3& t) {
    return fromColumns(m.transformVector(t.col[0]), m.transformVector(t.col[1]), m.transformVector(t.col[2]),
                       m.transformPoint(t.col[3]));
}

inline void PMatrix4::multiplyAffineInPlace(const PMatrix4& other) {
    *this = PTransform3::multiplyToMatrix4(*this, other);
}

inline void PMatrix4::setInverseOf(const PTransform3& t) { *this = fromInverseTransform3(t); }

} // namespace VRDX
