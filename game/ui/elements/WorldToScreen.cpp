/*
 * Projects a world point through a view-projection matrix to virtual-screen pixels, writing the
 * result only after both early exits are passed.
 */
#include "game/ui/elements/WorldToScreen.h"

#include <cmath>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector2.h"

bool WorldToScreen(VRDX::PVector2& point, const VRDX::PMatrix4& viewProjection, float x, float y, float z,
                   uint32_t viewport, bool twoViews) {
    if (std::isnan(viewProjection.getData()[0])) {
        return false;
    }
    const VRDX::PVector4 clip = viewProjection.multiplyVector4(VRDX::PVector4(x, y, z, 1.0f));
    if (clip.w == 0.0f) {
        return false;
    }
    // Clip x 0 with w 1 lands at 320; viewport 1 of two views then gives 320 x 0.5 + 320 = 480.
    float screenX = (clip.x / clip.w + 1.0f) * 0.5f * 640.0f;
    const float screenY = 480.0f - (clip.y / clip.w + 1.0f) * 0.5f * 480.0f;
    if (twoViews) {
        screenX = viewport == 1 ? screenX * 0.5f + 320.0f : screenX * 0.5f;
    }
    point.x = screenX;
    point.y = screenY;
    return true;
}
