#pragma once

#include "engine/core/base/PResult.h"

/*
===============================================================================

    RegisterGameElementTypes

    The game's own scene element types, registered with their instance
    sizes in one fixed order, subsystem by subsystem: the engine runtime
    runs it at every start, after the engine's modules and before
    initialize builds the type tables (PEngineRuntime::setProgramTypes;
    cGameApplication names it). The first failure ends the start.

        players  TIMEINTERVALCONTROLLERONESHOT (the animation channels'
                 clock, cTimeIntervalControllerOneShot)

===============================================================================
*/
VRDX::PResult RegisterGameElementTypes();
