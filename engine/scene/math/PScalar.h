#pragma once

#include <cmath>
#include <cstdint>

namespace VRDX {

/*
===============================================================================

    Scalar helpers

    The small float functions that the vector types and their callers share.
    All work in single precision; none checks for division by zero.

    minFloat, maxFloat and clampFloat are written out on purpose: on ties
    they take the second operand (so -0.0 against +0.0 gives the second
    one's bits); minFloat and maxFloat return the first operand when either
    is a NaN, and clampFloat returns a NaN x unchanged. std::min, std::max,
    std::clamp and fminf each differ in one of these cases.

    The float overloads of std::floor, std::sqrt, std::sin, std::cos and
    std::acos serve as the single-precision library functions.

===============================================================================
*/

constexpr float kDegreesToRadians = 0.017453292f;  // pi / 180 in single precision
constexpr float kNearZero = 0x1p-16f;               // 1.5258789e-5

inline float square(float x) { return x * x; }
inline float reciprocal(float x) { return 1.0f / x; }
inline float reciprocalSqrt(float x) { return 1.0f / std::sqrt(x); }
inline bool isNaN(float x) { return std::isnan(x); }
inline float absFloat(float x) { return std::fabs(x); }

// The most negative value has no positive counterpart and comes back unchanged.
inline int32_t absInt(int32_t x) { return x < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : x; }

// Exchanges two 32-bit words (floats or integers).
template <typename T> inline void swapWords(T& a, T& b) {
    static_assert(sizeof(T) == 4, "swapWords exchanges 32-bit words");
    T held = a;
    a = b;
    b = held;
}

inline float minFloat(float a, float b) { return b <= a ? b : a; }
inline float maxFloat(float a, float b) { return b >= a ? b : a; }

// lo when lo >= x, else hi when hi <= x, else x.
inline float clampFloat(float x, float lo, float hi) {
    if (lo >= x) {
        return lo;
    }
    if (hi <= x) {
        return hi;
    }
    return x;
}

inline float sinDegrees(float degrees) { return std::sin(kDegreesToRadians * degrees); }
inline float cosDegrees(float degrees) { return std::cos(kDegreesToRadians * degrees); }

// Both ends count as near zero.
inline bool isNearZero(float x) { return -kNearZero <= x && x <= kNearZero; }

inline float interpolate(float a, float b, float t) { return (b - a) * t + a; }

} // namespace VRDX
