#pragma once

#include <cmath>
#include <cstddef>

#include "engine/scene/math/PMatrix3.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/math/PVector4.h"

namespace VRDX {

struct PTransform3;

/*
===============================================================================

    PMatrix4

    A 4x4 matrix of four PVector4 columns, column-major: element (row r,
    column c) is float 4c + r of getData(). Matrices multiply column vectors
    on the right, so multiply(a, b) applies b first. Node matrices are
    affine: column 3 holds the translation and the bottom row is
    (0, 0, 0, 1); cameras keep full projection matrices.

    The operations that take a PTransform3 are defined at the end of
    PTransform3.h, which this header includes last, so either header gives
    both types. World and view
    matrices are affine products (PTransform3::multiplyToMatrix4,
    fromInverseTransform3) that ignore the bottom rows; projection times
    view is the full product multiplyTransform.

===============================================================================
*/
struct PMatrix4 {
    PMatrix4() = default;

    static PMatrix4 fromColumns(const PVector4& c0, const PVector4& c1, const PVector4& c2,
                                const PVector4& c3);
    static PMatrix4 identity();
    static PMatrix4 fromTransform3(const PTransform3& t);
    static PMatrix4 fromInverseTransform3(const PTransform3& t);
    // Columns (x, 0), (y, 0), (z, 0), (p, 1).
    static PMatrix4 fromAxesAndTranslation(const PVector3& x, const PVector3& y, const PVector3& z,
                                           const PVector3& p);
    static PMatrix4 rotationY(float angle);
    static PMatrix4 scale(const PVector3& s);   // diagonal s.x, s.y, s.z, 1

    void copyColumns(const PMatrix4& from) { *this = from; }
    const PVector4& getCol(int i) const { return col[i]; }
    void setCol(int i, const PVector4& column) { col[i] = column; }
    float* getData() { return &col[0].x; }
    const float* getData() const { return &col[0].x; }

    PVector4 multiplyVector4(const PVector4& v) const;
    PVector4 transformPoint(const PVector3& p) const;     // times (p, 1); w is kept, not divided out
    PVector4 transformVector(const PVector3& v) const;    // times (v, 0)

    static PMatrix4 multiply(const PMatrix4& a, const PMatrix4& b);
    // m times t read as a 4x4 with bottom row (0, 0, 0, 1).
    static PMatrix4 multiplyTransform(const PMatrix4& m, const PTransform3& t);

    void multiplyAffineInPlace(const PMatrix4& other);    // this = this x other, bottom rows ignored
    void setInverseOf(const PTransform3& t);              // this = fromInverseTransform3(t)

    PVector4 col[4];
};

static_assert(sizeof(PMatrix4) == 64);
static_assert(offsetof(PMatrix4, col[1]) == 16 && offsetof(PMatrix4, col[3]) == 48);

inline PMatrix4 PMatrix4::fromColumns(const PVector4& c0, const PVector4& c1, const PVector4& c2,
                                      const PVector4& c3) {
    PMatrix4 m;
    m.col[0] = c0;
    m.col[1] = c1;
    m.col[2] = c2;
    m.col[3] = c3;
    return m;
}

inline PMatrix4 PMatrix4::identity() {
    return fromColumns(PVector4::xAxis(), PVector4::yAxis(), PVector4::zAxis(), PVector4::wAxis());
}

inline PMatrix4 PMatrix4::fromAxesAndTranslation(const PVector3& x, const PVector3& y, const PVector3& z,
                                                 const PVector3& p) {
    return fromColumns(PVector4::direction(x), PVector4::direction(y), PVector4::direction(z),
                       PVector4::point(p));
}

inline PMatrix4 PMatrix4::rotationY(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return fromColumns(PVector4(c, 0.0f, -s, 0.0f), PVector4::yAxis(), PVector4(s, 0.0f, c, 0.0f),
                       PVector4::wAxis());
}

inline PMatrix4 PMatrix4::scale(const PVector3& s) {
    return fromColumns(PVector4(s.x, 0.0f, 0.0f, 0.0f), PVector4(0.0f, s.y, 0.0f, 0.0f),
                       PVector4(0.0f, 0.0f, s.z, 0.0f), PVector4::wAxis());
}

inline PVector4 PMatrix4::multiplyVector4(const PVector4& v) const {
    return col[0] * v.x + col[1] * v.y + col[2] * v.z + col[3] * v.w;
}

inline PVector4 PMatrix4::transformPoint(const PVector3& p) const {
    return col[0] * p.x + col[1] * p.y + col[2] * p.z + col[3];
}

inline PVector4 PMatrix4::transformVector(const PVector3& v) const {
    return col[0] * v.x + col[1] * v.y + col[2] * v.z;
}

inline PMatrix4 PMatrix4::multiply(const PMatrix4& a, const PMatrix4& b) {
    return fromColumns(a.multiplyVector4(b.col[0]), a.multiplyVector4(b.col[1]), a.multiplyVector4(b.col[2]),
                       a.multiplyVector4(b.col[3]));
}

// Writes the transpose of the 16 floats of in to out and returns out; out may be in.
inline float* transposeMatrix(float* out, const float* in) {
    float held[16];
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            held[4 * r + c] = in[4 * c + r];
        }
    }
    for (int i = 0; i < 16; i++) {
        out[i] = held[i];
    }
    return out;
}

// Copies the upper 3x3 of the source; the destination's translation column and bottom row stay.
inline void copyMatrixRotation(PMatrix4& destination, const PMatrix3& source) {
    for (int c = 0; c < 3; c++) {
        destination.col[c].x = source.col[c].x;
        destination.col[c].y = source.col[c].y;
        destination.col[c].z = source.col[c].z;
    }
}

inline void copyMatrixRotation(PMatrix4& destination, const PMatrix4& source) {
    copyMatrixRotation(destination,
                       PMatrix3(source.col[0].getXYZ(), source.col[1].getXYZ(), source.col[2].getXYZ()));
}

} // namespace VRDX

#include "engine/scene/math/PTransform3.h"
