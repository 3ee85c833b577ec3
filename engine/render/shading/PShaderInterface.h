#pragma once

#include <cstdint>

namespace VRDX {

class PRenderInstance;
class PShaderContext;
class PShaderInstance;

/*
===============================================================================

    PShaderInterface

    The draw-time operations through which the renderer applies a shader
    group: a render interface's shader implements them. For one shader
    the renderer calls, within one shader context,

        beginShader                     the number of passes (0: failure)
        per pass: isPassEnabled, bindPass
            per shader instance: bindShaderInstance
                per render instance: bindRenderInstance, bindStreams,
                                     (draw), unbindStreams, unbindRenderInstance
            unbindShaderInstance
          endPass
        endShader

    Every answer is true on success; the renderer acts only on those of
    beginShader, isPassEnabled, bindPass, bindRenderInstance and
    bindStreams.

===============================================================================
*/
class PShaderInterface {
public:
    virtual ~PShaderInterface() = default;
    virtual uint32_t beginShader(PShaderContext* context, uint32_t traversalId) = 0;
    virtual bool isPassEnabled(PShaderContext* context, uint32_t pass) = 0;
    virtual bool bindPass(PShaderContext* context, uint32_t pass) = 0;
    virtual bool bindShaderInstance(PShaderContext* context, PShaderInstance* instance) = 0;
    virtual bool bindRenderInstance(PShaderContext* context, PRenderInstance* instance) = 0;
    virtual bool bindStreams(PShaderContext* context, PRenderInstance* instance) = 0;
    virtual bool unbindStreams(PShaderContext* context, PRenderInstance* instance) = 0;
    virtual bool unbindRenderInstance(PShaderContext* context, PRenderInstance* instance) = 0;
    virtual bool unbindShaderInstance(PShaderContext* context, PShaderInstance* instance) = 0;
    virtual bool endPass(PShaderContext* context, uint32_t pass) = 0;
    virtual bool endShader(PShaderContext* context) = 0;
};

} // namespace VRDX
