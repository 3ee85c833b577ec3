#pragma once

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"

/*
===============================================================================

    OptimiseLoadedDatabase

    Shrinks the game's scene database after loads and releases: under its
    writer lock (taken without waiting for a load), duplicate objects are
    merged, unused objects and segment sets removed and the unused leaf
    transforms of its scenes pruned, in that order (engine/tools and
    engine/scene/tools); then the engine's pending load requests are
    processed on the calling thread.

    Models parked outside the scenes (the detached nodes of the model
    pools) are not walked and keep what their links hold. Every step
    needs the engine's link tracking on from the start: without it each
    answers PE_INSUFFICIENT_INFORMATION and changes nothing, which is what
    this answers then.

        const VRDX::PResult result = OptimiseLoadedDatabase(renderList.GetDatabase());

    The first failure of the steps (PE_RESOURCE_UNAVAILABLE for no such
    database), else the load requests' result.

===============================================================================
*/
VRDX::PResult OptimiseLoadedDatabase(VRDX::PDatabaseKey database);
