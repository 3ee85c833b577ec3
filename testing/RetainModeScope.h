#pragma once

#include "engine/core/types/PEngineSettings.h"

namespace VRDX::Testing {

/*
===============================================================================

    RetainModeScope

    Sets the engine's retain flag for the life of a block and gives back
    the value it had, also when a failed assertion leaves the test early:
    a flag left set would change every test after it in the program.

    Tables built while it is set switch the instance pools off for the
    rest of the process, so a test that builds them under it belongs in a
    program of its own.

        {
            RetainModeScope retain(true);
            ...load, bind...
        }

===============================================================================
*/
class RetainModeScope {
public:
    explicit RetainModeScope(bool retain) : previous(getRetainMode()) { setRetainMode(retain); }
    ~RetainModeScope() { setRetainMode(previous); }
    RetainModeScope(const RetainModeScope&) = delete;
    RetainModeScope& operator=(const RetainModeScope&) = delete;

private:
    bool previous;
};

} // namespace VRDX::Testing
