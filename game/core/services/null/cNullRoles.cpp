#include "game/core/services/null/cNullRoles.h"

#include "engine/scene/math/PVector2.h"

// Without a view every point lands at the virtual screen's origin.
void cNullHud::WorldToScreen(VRDX::PVector2& point, float, float, float, uint32_t) {
    point = VRDX::PVector2(0.0f, 0.0f);
}

cRoles cNullRoles::Roles() { return RolesOf(*this); }
