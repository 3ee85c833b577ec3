#pragma once

#include <cstdint>

#include "engine/core/types/PElementType.h"

namespace VRDX {

class PTexture;

/*
===============================================================================

    PRenderTargetRecord

    What is bound to one render target: a texture (null for none), its cube
    face and its mip level. getRenderTarget and getDepthTarget fill one; in
    scene files a shader group pass stores one as a "RENDERTARGET" element
    with the attributes texture (a link), face and mip.

===============================================================================
*/
struct PRenderTargetRecord {
    PTexture* texture = nullptr;
    uint32_t face = 0;
    uint32_t mip = 0;

    static PElementType staticType; // "RENDERTARGET": no parent, not creatable
    static int32_t attributeTexture;
    static int32_t attributeFace;
    static int32_t attributeMip;
};

/*
===============================================================================

    PTextureLockRecord / PTextureRegionRecord

    The records of the texture lock operations. The caller fills the "in"
    fields; the render interface fills the data pointer and the row pitch,
    and may change the lock word. A region record adds the rectangle, in
    texels, that a region lock covers.

===============================================================================
*/
struct PTextureLockRecord {
    uint32_t lockWord = 0; // in and out
    void* data = nullptr;  // out
    uint32_t rowPitch = 0; // out: bytes from one row to the next
    uint32_t mipLevel = 0; // in
    uint32_t face = 0;     // in: cube face
    uint8_t option = 0;    // in: the default forms pass 1
};

struct PTextureRegionRecord : PTextureLockRecord {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

} // namespace VRDX
