#pragma once

#include <cstdint>

namespace VRDX {
struct PMatrix4;
struct PVector2;
}

/*
===============================================================================

    WorldToScreen

    A world point projected to the 640 x 480 virtual screen (y down) with a
    view's view-projection matrix:

        (cx, cy, cz, w) = viewProjection x (x, y, z, 1)
        screen x = (cx / w + 1) x 0.5 x 640
        screen y = 480 - (cy / w + 1) x 0.5 x 480

    With two views side by side (co-operative or versus play) viewport 0
    halves x and viewport 1 maps it to x x 0.5 + 320. The point is left as
    it was, and the answer is false, when the matrix's first element is not
    a number or w is 0.

        PVector2 at;
        if (WorldToScreen(at, camera->getViewProjectionMatrix(), x, y, z, 1, true)) ... 320 <= at.x <= 640

===============================================================================
*/
bool WorldToScreen(VRDX::PVector2& point, const VRDX::PMatrix4& viewProjection, float x, float y, float z,
                   uint32_t viewport, bool twoViews);
