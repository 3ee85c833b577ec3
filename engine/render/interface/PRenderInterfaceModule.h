#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Registration of the render interface layer

    registerRenderInterfaceModule registers its records in this order: the
    plain class PRenderInterface, "RENDERINTERFACEBOUND", "RENDERTARGET",
    "LAYER", and installs the release of the named render flags as the
    shut-down hook. setRenderInterfaceInstanceSizes gives
    "RENDERINTERFACEBOUND" and PRenderInterface their instance sizes; the
    render module's instance-size hook calls it.

===============================================================================
*/
void registerRenderInterfaceModule();
PResult setRenderInterfaceInstanceSizes();

} // namespace VRDX
