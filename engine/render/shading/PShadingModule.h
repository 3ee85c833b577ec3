#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Registration of the shading model

    registerShadingModule registers its records in this order:
    "SHADERINPUTDEFINITION", "SHADERINPUT", "SHADERPARAMETEROBJECT",
    "SHADERPROGRAMCODE", "SHADERPROGRAMCODEBLOCK", "CGSTREAM",
    "SHADERPROGRAM", "SHADER", "SHADERGROUPPASS", "SHADERSTREAMDEFINITION",
    "SHADERGROUP", "SHADERINSTANCE", then the built-in program code types; it goes after the
    render data layer's registration, whose records it builds on. It
    installs its start-up hooks: the instance sizes of the render types
    (setShadingInstanceSizes: the render data layer's, then its own), the
    shader parameter value freelist (made at start-up, destroyed at
    shut-down, when the default group table is forgotten as well) and the
    default shader groups.

===============================================================================
*/
void registerShadingModule();
PResult setShadingInstanceSizes();
PResult terminateShadingModule(); // the shut-down hook

} // namespace VRDX
