#pragma once

#include <cstdio>
#include <cstdlib>

#include "engine/core/base/PResult.h"

/*
===============================================================================

    Set-up checks for the benchmarks

    A benchmark whose set-up or submission step failed would measure
    something else than it says: such a step stops the program with a
    line on stderr instead of being dropped.

        Bench::mustSucceed(pool->submit(&job));

===============================================================================
*/
namespace VRDX::Bench {

inline void mustSucceed(bool done) {
    if (!done) {
        std::fprintf(stderr, "a benchmark step failed\n");
        std::abort();
    }
}

inline void mustSucceed(PResult result) {
    if (result != PE_NO_ERROR) {
        std::fprintf(stderr, "a benchmark step failed: %d\n", (int)result);
        std::abort();
    }
}

} // namespace VRDX::Bench
