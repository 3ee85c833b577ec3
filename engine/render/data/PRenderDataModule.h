#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Registration of the render data layer

    registerRenderDataModule registers its records in this order:
    "DATABLOCK", "DATABLOCKSTREAM", "DATABLOCKDATA", "RENDERSTREAM",
    "RENDERINDEXSOURCE", "INDEXSOURCEDATA", "DYNAMICINDEXSOURCE",
    "RENDERDATASOURCE", "RENDERDATASOURCEPACKETS", "RENDERDATAPACKETSOURCE",
    "SEGMENTSET", "TEXTURE", "TEXTUREIMAGE", "TEXTUREMIPMAP",
    "TEXTUREIMAGEBLOCK", "TEXTUREIMAGEBLOCKDATA", "CUBEMAPTEXTURE", then the
    built-in texture image block types; it goes after the render interface
    layer's registration, whose records it builds on. It installs three
    start-up hooks: the instance sizes of the render types (this layer's
    and the render interface layer's), the registration of the engine's
    render data types ("Vertex", "Normal" ...) and, at shut-down, the
    release of the image block types made at load time.

===============================================================================
*/
void registerRenderDataModule();
PResult setRenderInstanceSizes();

} // namespace VRDX
