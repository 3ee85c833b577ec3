#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Registration of the render nodes

    registerRenderNodeModule registers "VISIBLERENDERNODE", "RENDERNODE"
    and "SKYBOXNODE" (under NODE, so after the scene nodes) and takes the
    start-up slot HOOK_SET_RENDER_INSTANCE_SIZES over from the render
    instance module: setRenderNodeInstanceSizes sets the render instances'
    sizes (and through them the shading model's and the render data's) and
    then its own. It goes after registerRenderInstanceModule.

===============================================================================
*/
void registerRenderNodeModule();
PResult setRenderNodeInstanceSizes();

} // namespace VRDX
