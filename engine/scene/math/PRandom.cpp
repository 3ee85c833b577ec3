#include "engine/scene/math/PRandom.h"

namespace VRDX {

namespace {

// A 64-bit linear congruential generator per thread; its top 15 bits are the result. The low bits of
// such a generator are poor, the top ones are not, and callers take both the result modulo small
// counts and its low eight bits.
thread_local uint64_t state = 1;

} // namespace

void seedRandom(uint32_t seed) {
    state = seed;
}

int32_t random15() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>(state >> 49);
}

} // namespace VRDX
