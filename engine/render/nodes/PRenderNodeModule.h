#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Registration of the render nodes

    registerRenderNodeTypes registers "VISIBLERENDERNODE", "RENDERNODE",
    "SKINNODE", "SKINJOINT" and "SKYBOXNODE" (under NODE, so after the scene
    nodes) and installs the hook by which a render instance that goes leaves
    its node's list. registerRenderNodeModule does that and takes the
    start-up slot HOOK_SET_RENDER_INSTANCE_SIZES over from the render
    instance module: setRenderNodeInstanceSizes sets the render instances'
    sizes (and through them the shading model's and the render data's) and
    then its own. It goes after registerRenderInstanceModule.

===============================================================================
*/
void registerRenderNodeTypes();
void registerRenderNodeModule();
PResult setRenderNodeInstanceSizes();

} // namespace VRDX
