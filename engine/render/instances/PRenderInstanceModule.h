#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Registration of the render instances

    registerRenderInstanceModule registers "RENDERINSTANCE", "RISTREAM",
    "RENDERSTREAMINSTANCE", "RENDERINSTANCESOURCE", "RENDERINSTANCESTREAM"
    and "RENDERSTREAMMULTIINSTANCE" in this order; it goes after the
    shading model's registration, and its instance-size hook
    (setRenderInstanceTypeSizes) runs the shading model's first.

===============================================================================
*/
void registerRenderInstanceModule();
PResult setRenderInstanceTypeSizes();

} // namespace VRDX
