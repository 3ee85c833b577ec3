#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

class PElementType;
class PObject;
class PThreadPoolQueued;

/*
===============================================================================

    PAnimationUpdateHooks

    What a database's animation update needs of the animation system, which
    sits above the engine foundation and fills this table at start-up
    (PDatabase::setAnimationUpdateHooks). Without a table, or without an
    instance type, the update does nothing.

    beginUpdate answers 0 when the instance is prepared (its job queued on the
    animation pool), PE_INSUFFICIENT_DATA when it is skipped this frame,
    PE_OUT_OF_MEMORY when no job can be had; endUpdate waits for the
    instance's job and returns it.

===============================================================================
*/
struct PAnimationUpdateHooks {
    PElementType* instanceType; // the ANIMATIONNETWORKINSTANCE record
    PResult (*beginUpdate)(PObject* instance);
    PResult (*endUpdate)(PObject* instance);
    void (*resetSlotBufferMemory)();
    PThreadPoolQueued* (*getPool)(); // the animation pool; null when there is none
};

} // namespace VRDX
