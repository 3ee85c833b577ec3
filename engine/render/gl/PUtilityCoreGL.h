#pragma once

#include "engine/core/startup/PUtility.h"

namespace VRDX {

/*
===============================================================================

    PUtilityCoreGL

    The plug-in "CoreGL" (priority 128) of the OpenGL back end. Its
    initialise runs at engine start-up, after the application has made its
    GL context current, and sets the floating-point-texture flag from the
    context's extension string ("GL_ATI_texture_float"; clear without a
    context), registers the Cg compile option "MaxLocalParams=256" of the
    ARB vertex profile (once per process), links the Cg handler
    (PCoreGLCgHandler), which terminate unlinks, hands the render
    interface's stream parameters the Cg layer's calls, and gives each
    default shader group its fixed-function GL shader ("gl" + the group's
    name; PCoreGLShader::createDefaultShaders).

    The module registration constructs it once; registerModule registers
    the render interface's type record and the GL shader's elements (the
    GLSHADER instance size gives it its object pool).

===============================================================================
*/
class PUtilityCoreGL : public PUtility {
public:
    static constexpr uint32_t PRIORITY = 128;

    PUtilityCoreGL();
    PResult initialise() override;
    PResult terminate() override;

    static void updateFloatTextureFlag(); // from the current context's extension string
    static void registerModule();         // the type record of PCoreGLRenderInterface
};

} // namespace VRDX
