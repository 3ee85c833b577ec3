#pragma once

#include <cstdint>

#include "engine/core/types/PMemoryBase.h"

namespace VRDX {

class PCameraNode;
class PRenderInterface;

/*
===============================================================================

    PShaderContext

    Brackets every draw that uses shader groups: a render interface makes
    one with createShaderContext (camera, pass mask) and takes it back with
    destroyShaderContext. A pass of a shader group takes part in the draw
    only when its pass configuration mask shares a bit with the context's
    pass mask. The scratch word belongs to the render interface that made
    the context (a back end may keep the render states it applied there).

===============================================================================
*/
class PShaderContext : public PMemoryBase {
public:
    PShaderContext(PRenderInterface* renderInterface, PCameraNode* camera, uint32_t passMask)
        : renderInterface(renderInterface), camera(camera), passMask(passMask) {}
    virtual ~PShaderContext() = default;

    PRenderInterface* getRenderInterface() const { return renderInterface; }
    PCameraNode* getCamera() const { return camera; }
    uint32_t getPassMask() const { return passMask; }

    uintptr_t scratch = 0;

private:
    PRenderInterface* renderInterface;
    PCameraNode* camera;
    uint32_t passMask;
};

} // namespace VRDX
