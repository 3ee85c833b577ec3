#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Start-up pieces of the scene nodes

    registerSceneNodeTypes registers the records "NODE" (under "XXX"),
    "TRANSFORM", "BOUNDINGBOX" and the node kinds under NODE ("ROOTNODE",
    "COMPILENODE", "LIGHTNODE", "CAMERANODE", "LIGHTINFLUENCENODE" with
    its data element "LIGHTINFLUENCE", "VISIBLEPORTALNODE" and "PORTALNODE"
    under it), after the database layer's records
    and before the type tables are built, and the light-influence
    behaviours "Replace", "Add" and "Subtract". It fills the start-up slots
    HOOK_SET_NODE_INSTANCE_SIZES with setNodeInstanceSizes, which gives the
    node types their per-database instance pools, and
    HOOK_INITIALIZE_COMPILE_JOBS / HOOK_TERMINATE_COMPILE_JOBS with the
    compile nodes' job set-up on the engine's queued worker pool.

===============================================================================
*/
void registerSceneNodeTypes();
PResult setNodeInstanceSizes();

} // namespace VRDX
