#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    registerEngineModules

    Registers, in one fixed order, every class record, plug-in and start-up
    hook of the engine's modules; the program calls it once before engine
    start-up (initialize), in place of static initializers. A subsystem
    adds its registration call at its marked place in the order; this is
    the only place where that order lives.

    Plug-ins are constructed here, once, and stay listed for the life of the
    program. Calling it again changes nothing. PE_OUT_OF_MEMORY when a plug-in
    cannot be made.

===============================================================================
*/
PResult registerEngineModules();

} // namespace VRDX
