#pragma once

#include <math.h>

#include <cstdint>
#include <cstring>

namespace VRDX {

/*
===============================================================================

    Sines and cosines of the quad kernel, four or eight angles at a time

    particleSinCos gives, for 2^-12 <= |x| <= 256, the float nearest to
    the true sine and cosine of each float x (correctly rounded), and for
    every other x (tiny, large, infinite or NaN) the C library's sincosf,
    as the kernel took for all angles before. particleSinCosWide is the
    same on 256-bit registers, for processors with AVX2; the kernel's
    path for AVX-512 takes particleSinCosVector eight lanes at a time.

    In range the work is done in double, four (or eight) lanes side by
    side: x is reduced by the nearest multiple n of pi/2, with pi/2 split
    in three parts so that x - n P1 and n P2 are exact and the remainder r carries
    a relative error near 2^-53; sin r and cos r are their Taylor series
    to r^15 and r^16 (the first terms left out are below 2^-54 and 2^-58
    at |r| = pi/4), added up by Estrin's scheme in plain multiplies and
    adds; the quadrant of n picks and signs them. The double results lie within
    2^-49 of the true values relative to their size; each is rounded to
    float only where it lies clear of the halfway point between two
    floats by more than 1024 double last places, a bound far above that
    error. A lane that is not clear (about one in 2^18) is taken again in
    long double and rounded to float.

    A sweep of every float in range (335,544,322 of them) against a long
    double reference, settled in 113-bit quadruple precision where the
    reference lay near a halfway point, found every result correctly
    rounded on both paths. Every operation is an IEEE double operation
    with no fused multiply-add, so any instruction set and lane count
    gives the same bits (a sweep of all 2^32 floats found the eight-lane
    form's sines, cosines and lanes to take again equal to the four-lane
    form's).

===============================================================================
*/

typedef double ParticleDoubles4 __attribute__((vector_size(32)));
typedef int64_t ParticleInts4 __attribute__((vector_size(32)));
typedef float ParticleFloats4 __attribute__((vector_size(16)));
typedef int32_t ParticleInts32 __attribute__((vector_size(16)));
typedef double ParticleDoubles8 __attribute__((vector_size(64)));
typedef int64_t ParticleInts8 __attribute__((vector_size(64)));
typedef float ParticleFloats8 __attribute__((vector_size(32)));
typedef int32_t ParticleInts32x8 __attribute__((vector_size(32)));

// The vector types of the sines and cosines for four or eight lanes.
template <uint32_t LANES>
struct ParticleLanes;

template <>
struct ParticleLanes<4> {
    typedef ParticleDoubles4 Doubles;
    typedef ParticleInts4 Ints;
    typedef ParticleFloats4 Floats;
    typedef ParticleInts32 Ints32;
};

template <>
struct ParticleLanes<8> {
    typedef ParticleDoubles8 Doubles;
    typedef ParticleInts8 Ints;
    typedef ParticleFloats8 Floats;
    typedef ParticleInts32x8 Ints32;
};

// The sine and cosine of x as the kernel takes them outside the vector path.
inline void particleSinCosSlow(float x, bool inRange, float* sine, float* cosine) {
    if (!inRange) {
        sincosf(x, sine, cosine);
        return;
    }
    long double s = 0.0L;
    long double c = 0.0L;
    sincosl((long double)x, &s, &c);
    *sine = (float)s;
    *cosine = (float)c;
}

// Lane l all ones where lane l of a double lies within 1024 of its last places of the halfway point between
// two floats (its low 29 significand bits near 1 followed by 28 zeros), for doubles whose floats are normal.
// The low halves alone hold those bits, so the test is on 32-bit lanes, which every instruction set
// compares. (The vectors go by reference and pointer: passed or returned by value they would
// change the calling convention with AVX.)
template <uint32_t LANES>
__attribute__((always_inline)) inline void particleNearHalfway(const typename ParticleLanes<LANES>::Doubles& value,
                                                               typename ParticleLanes<LANES>::Ints32* near) {
    typedef typename ParticleLanes<LANES>::Ints Ints;
    typedef typename ParticleLanes<LANES>::Ints32 Ints32;
    Ints bits;
    std::memcpy(&bits, &value, sizeof bits);
    const Ints32 low = __builtin_convertvector(bits, Ints32) & ((1 << 29) - 1);
    const Ints32 offset = low - ((1 << 28) - 1024);
    *near = (offset >= 0) & (offset <= 2048);
}

// The vector part for four or eight floats: their sines and cosines, and in again the lanes (all ones) that
// must be taken again by particleSinCosSlow.
template <uint32_t LANES>
__attribute__((always_inline)) inline void particleSinCosVector(const typename ParticleLanes<LANES>::Floats& x,
                                                                typename ParticleLanes<LANES>::Floats* sines,
                                                                typename ParticleLanes<LANES>::Floats* cosines,
                                                                typename ParticleLanes<LANES>::Ints32* again) {
    typedef typename ParticleLanes<LANES>::Doubles Doubles;
    typedef typename ParticleLanes<LANES>::Ints Ints;
    typedef typename ParticleLanes<LANES>::Floats Floats;
    typedef typename ParticleLanes<LANES>::Ints32 Ints32;
    constexpr double INVERSE_HALF_PI = 0x1.45f306dc9c883p-1;
    constexpr double HALF_PI_1 = 0x1.921fb54p+0; // 30 significant bits: n HALF_PI_1 is exact for |n| < 2^23
    constexpr double HALF_PI_2 = 0x1.10b46118p-30;
    constexpr double HALF_PI_3 = 0x1.313198a2e037p-61;
    constexpr double ROUNDER = 0x1.8p52; // adding and taking it away rounds to the nearest integer
    const Doubles d = __builtin_convertvector(x, Doubles);
    Floats magnitude;
    Ints32 xBits;
    std::memcpy(&xBits, &x, sizeof xBits);
    xBits &= INT32_MAX;
    std::memcpy(&magnitude, &xBits, sizeof magnitude);
    const Ints32 inRange = (magnitude >= 0x1p-12f) & (magnitude <= 256.0f); // false for NaN
    const Doubles shifted = d * INVERSE_HALF_PI + ROUNDER;
    const Doubles n = shifted - ROUNDER;
    Ints quadrant;
    std::memcpy(&quadrant, &shifted, sizeof quadrant);
    const Doubles r = ((d - n * HALF_PI_1) - n * HALF_PI_2) - n * HALF_PI_3;
    const Doubles r2 = r * r;
    // The series in r^2 by Estrin's scheme, pairs first, so that the chain of dependent operations is
    // short. 1 / k!, each exact before its rounding to double.
    const Doubles r4 = r2 * r2;
    const Doubles r8 = r4 * r4;
    const Doubles s01 = r2 * (1.0 / 120.0) - (1.0 / 6.0);
    const Doubles s23 = r2 * (1.0 / 362880.0) - (1.0 / 5040.0);
    const Doubles s45 = r2 * (1.0 / 6227020800.0) - (1.0 / 39916800.0);
    const Doubles sp = (s01 + s23 * r4) + (s45 - r4 * (1.0 / 1307674368000.0)) * r8;
    const Doubles sinR = r + (r * r2) * sp;
    const Doubles c01 = 0.5 - r2 * (1.0 / 24.0);
    const Doubles c23 = (1.0 / 720.0) - r2 * (1.0 / 40320.0);
    const Doubles c45 = (1.0 / 3628800.0) - r2 * (1.0 / 479001600.0);
    const Doubles c67 = (1.0 / 87178291200.0) - r2 * (1.0 / 20922789888000.0);
    const Doubles cp = (c01 + c23 * r4) + (c45 + c67 * r4) * r8;
    const Doubles cosR = 1.0 - r2 * cp;
    // Quadrant q: sin x = sin r, cos r, -sin r, -cos r and cos x = cos r, -sin r, -cos r, sin r.
    Ints sinBits;
    Ints cosBits;
    std::memcpy(&sinBits, &sinR, sizeof sinBits);
    std::memcpy(&cosBits, &cosR, sizeof cosBits);
    const Ints swap = -(quadrant & 1);
    const Ints sineBits = ((sinBits & ~swap) | (cosBits & swap)) ^ ((quadrant & 2) << 62);
    const Ints cosineBits = ((cosBits & ~swap) | (sinBits & swap)) ^ (((quadrant + 1) & 2) << 62);
    Doubles sine;
    Doubles cosine;
    std::memcpy(&sine, &sineBits, sizeof sine);
    std::memcpy(&cosine, &cosineBits, sizeof cosine);
    *sines = __builtin_convertvector(sine, Floats);
    *cosines = __builtin_convertvector(cosine, Floats);
    Ints32 sineNear;
    Ints32 cosineNear;
    particleNearHalfway<LANES>(sine, &sineNear);
    particleNearHalfway<LANES>(cosine, &cosineNear);
    *again = ~inRange | sineNear | cosineNear;
}

// The same with the sines and cosines stored at sines and cosines.
template <uint32_t LANES>
__attribute__((always_inline)) inline void particleSinCosVector(const typename ParticleLanes<LANES>::Floats& x,
                                                                float* sines, float* cosines,
                                                                typename ParticleLanes<LANES>::Ints32* again) {
    typename ParticleLanes<LANES>::Floats sineFloats;
    typename ParticleLanes<LANES>::Floats cosineFloats;
    particleSinCosVector<LANES>(x, &sineFloats, &cosineFloats, again);
    std::memcpy(sines, &sineFloats, sizeof sineFloats);
    std::memcpy(cosines, &cosineFloats, sizeof cosineFloats);
}

// particleSinCosVector for four floats, the lanes to take again as a mask (bits 0 to 3).
__attribute__((always_inline)) inline uint32_t particleSinCosLanes(const ParticleFloats4& x, float* sines,
                                                                    float* cosines) {
    ParticleInts32 again;
    particleSinCosVector<4>(x, sines, cosines, &again);
    return (uint32_t)((again[0] & 1) | (again[1] & 2) | (again[2] & 4) | (again[3] & 8));
}

// The four floats at angles, taken as a vector.
__attribute__((always_inline)) inline ParticleFloats4 particleLoad4(const float* angles) {
    ParticleFloats4 x;
    std::memcpy(&x, angles, sizeof x);
    return x;
}

// Whether x is in the range the vector part answers for.
inline bool particleSinCosInRange(float x) {
    const float magnitude = x < 0.0f ? -x : x;
    return magnitude >= 0x1p-12f && magnitude <= 256.0f;
}

// The lanes the vector part gives back (bit k for angles[k]) taken again by particleSinCosSlow.
inline void particleSinCosAgain(uint32_t again, const float* angles, float* sines, float* cosines) {
    while (again != 0) {
        const uint32_t k = (uint32_t)__builtin_ctz(again);
        again &= again - 1;
        particleSinCosSlow(angles[k], particleSinCosInRange(angles[k]), &sines[k], &cosines[k]);
    }
}

// Sines and cosines of count floats (count a multiple of 4, at most 32), as the banner says.
__attribute__((always_inline)) inline void particleSinCosBody(const float* angles, uint32_t count, float* sines,
                                                               float* cosines) {
    uint32_t again = 0;
    for (uint32_t k = 0; k < count; k += 4) {
        again |= particleSinCosLanes(particleLoad4(angles + k), sines + k, cosines + k) << k;
    }
    particleSinCosAgain(again, angles, sines, cosines);
}

inline void particleSinCos(const float* angles, uint32_t count, float* sines, float* cosines) {
    particleSinCosBody(angles, count, sines, cosines);
}

#if defined(__x86_64__)
// The same operations on 256-bit registers (no fused multiply-add: the bits are the same).
__attribute__((target("avx2"))) inline void particleSinCosWide(const float* angles, uint32_t count, float* sines,
                                                                float* cosines) {
    particleSinCosBody(angles, count, sines, cosines);
}
#endif

} // namespace VRDX
