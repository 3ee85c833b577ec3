#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Start-up pieces of the scene nodes

    registerSceneNodeTypes registers the records "NODE" (under "XXX"),
    "TRANSFORM" and "BOUNDINGBOX", after the database layer's records and
    before the type tables are built, and fills the start-up slot
    HOOK_SET_NODE_INSTANCE_SIZES with setNodeInstanceSizes, which gives the
    node types their per-database instance pools.

===============================================================================
*/
void registerSceneNodeTypes();
PResult setNodeInstanceSizes();

} // namespace VRDX
