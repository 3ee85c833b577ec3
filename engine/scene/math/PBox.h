#pragma once

#include "engine/scene/math/PVector3.h"

namespace VRDX {

/*
===============================================================================

    Axis-aligned boxes

    A box is its minimum and maximum corner. getBoxCorners lists the eight
    corners with z varying fastest, then y, then x: corner i takes max.x
    when bit 2 of i is set, max.y for bit 1 and max.z for bit 0. Bounds,
    camera fitting and portal projection rely on that order.

===============================================================================
*/
inline void getBoxCorners(const PVector3& min, const PVector3& max, PVector3 corners[8]) {
    for (int i = 0; i < 8; i++) {
        corners[i] = PVector3((i & 4) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 1) ? max.z : min.z);
    }
}

} // namespace VRDX
