#pragma once

#include "engine/render/shading/PShader.h"

namespace VRDX::Testing {

/*
===============================================================================

    StubShader

    The draw-time half of a render interface's shader, for tests of the
    code around shaders that never draws: nothing is prepared, a shader
    has one pass and every bind, unbind and end succeeds. A test's shader
    class derives from it and gives its type and the count setters.

        class CountingShader : public StubShader {
        public:
            using StubShader::StubShader;
            PElementType* getType() const override { return &staticType; }
            PResult setStreamCount(uint32_t count) override { ... }
            PResult setParameterCount(uint32_t count) override { ... }
            static PElementType staticType;
        };

===============================================================================
*/
class StubShader : public PShader {
public:
    using PShader::PShader;

    PResult prepareForInterface(PRenderInterface*) override { return PE_NO_ERROR; }
    PResult releaseForInterface(PRenderInterface*) override { return PE_NO_ERROR; }
    uint32_t beginShader(PShaderContext*, uint32_t) override { return 1; }
    bool bindPass(PShaderContext*, uint32_t) override { return true; }
    bool bindShaderInstance(PShaderContext*, PShaderInstance*) override { return true; }
    bool bindRenderInstance(PShaderContext*, PRenderInstance*) override { return true; }
    bool bindStreams(PShaderContext*, PRenderInstance*) override { return true; }
    bool unbindStreams(PShaderContext*, PRenderInstance*) override { return true; }
    bool unbindRenderInstance(PShaderContext*, PRenderInstance*) override { return true; }
    bool unbindShaderInstance(PShaderContext*, PShaderInstance*) override { return true; }
    bool endPass(PShaderContext*, uint32_t) override { return true; }
    bool endShader(PShaderContext*) override { return true; }
};

} // namespace VRDX::Testing
