#pragma once

#include <cfloat>
#include <cstdint>

// The earliest contact of a sweep. The caller sets the start time (FLT_MAX, or 1.0 for movers that never
// travel past their target) before the first test; each test that finds an earlier contact replaces it.
struct cSweepContact {
    float time = FLT_MAX;           // fraction of the move at the contact
    float slideX = 0.0f;            // unit direction along the face met, in which the rest of the move goes on
    float slideZ = 0.0f;
    uint8_t fromAbove = 0;          // 1: the top of a box the mover started above
};
