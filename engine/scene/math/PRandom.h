#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"

namespace VRDX {

/*
===============================================================================

    Random numbers

    The one random generator of the engine and the game: random15 returns
    0 to kRandomMax (32767), callers scale it by 1 / 32767 for a fraction or
    take it modulo a count for a choice. Each thread has its own generator
    state, so threads never disturb each other's sequence; every thread
    starts as if seeded with 1, and seedRandom restarts the calling thread's
    sequence (tests use it to repeat one).

    PRandomStream is the same generator as an object, for draws whose
    values must not depend on the thread that makes them: work handed to
    the job workers draws from a stream owned by what it works on (a
    particle instance), seeded deterministically, so the same frames give
    the same values whichever worker runs the job.

    Usage: if (random15() % 400 == 0) ...; float u = randomFloat(1.0f);
           PRandomStream stream(seed); int32_t r = stream.next15();

===============================================================================
*/

constexpr int32_t kRandomMax = 32767;
constexpr float kRandomScale = 1.0f / 32767.0f;     // 1 / kRandomMax in single precision

// A 64-bit linear congruential generator; its top 15 bits are the result. The low bits of such a generator
// are poor, the top ones are not, and callers take both the result modulo small counts and its low eight bits.
class PRandomStream {
public:
    constexpr explicit PRandomStream(uint32_t seed = 1) : state(seed) {}

    void seed(uint32_t seed) { state = seed; }
    int32_t next15() {                              // 0 to kRandomMax
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int32_t>(state >> 49);
    }
    // Two draws made one 30-bit value: the seed of a stream that goes on from this one.
    uint32_t nextSeed() {
        const uint32_t high = static_cast<uint32_t>(next15());
        return high << 15 | static_cast<uint32_t>(next15());
    }

private:
    uint64_t state;
};

void seedRandom(uint32_t seed);                     // the calling thread's generator only
int32_t random15();                                 // 0 to kRandomMax

// random15() % n + base; base for n <= 0, which has no draw to make (a remainder by 0 would trap).
inline int32_t randomInt(int32_t n, int32_t base) { return n > 0 ? random15() % n + base : base; }

// 0 to max inclusive.
inline float randomFloat(float max) { return static_cast<float>(random15()) * max * kRandomScale; }

// a to b inclusive; the fraction is taken in double precision.
inline float randomBetween(float a, float b) {
    const double fraction = random15() / 32767.0;
    return static_cast<float>(a + (b - a) * fraction);
}

// A direction with non-negative components scaled to length; draws x, then y, then z.
inline PVector3 randomVector(float length) {
    const float x = static_cast<float>(random15()) * kRandomScale;
    const float y = static_cast<float>(random15()) * kRandomScale;
    const float z = static_cast<float>(random15()) * kRandomScale;
    return normalize(PVector3(x, y, z)) * length;
}

} // namespace VRDX
