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
    "SEGMENTSET"; it goes after the render interface layer's registration,
    whose records it builds on. It installs two start-up hooks: the
    instance sizes of the render types (this layer's and the render
    interface layer's) and the registration of the engine's render data
    types ("Vertex", "Normal" ...).

===============================================================================
*/
void registerRenderDataModule();
PResult setRenderInstanceSizes();

} // namespace VRDX
