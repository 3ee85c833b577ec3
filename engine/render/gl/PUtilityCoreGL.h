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
    ARB vertex profile (once per process) and links the Cg handler
    (PCoreGLCgHandler), which terminate unlinks. The GL shader layer adds
    its own steps here: the GL shader type's object pool and the default
    shader groups' fixed-function GL shaders.

    The module registration constructs it once; registerModule registers
    the render interface's type record.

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
