#include "game/core/services/null/cNullServices.h"

#include "engine/scene/math/PVector2.h"

// Without a view every point lands at the virtual screen's origin.
void cNullUIServices::WorldToScreen(VRDX::PVector2& point, float, float, float, uint32_t) {
    point = VRDX::PVector2(0.0f, 0.0f);
}
