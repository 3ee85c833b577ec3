#include "engine/scene/math/PRandom.h"

namespace VRDX {

namespace {

// One generator per thread, as if seeded with 1.
thread_local PRandomStream threadStream;

} // namespace

void seedRandom(uint32_t seed) {
    threadStream.seed(seed);
}

int32_t random15() {
    return threadStream.next15();
}

} // namespace VRDX
