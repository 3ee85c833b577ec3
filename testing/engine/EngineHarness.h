#pragma once

#include <cstddef>

#include "engine/core/base/PResult.h"

namespace VRDX::Testing {

/*
===============================================================================

    EngineHarness

    Starts and stops the engine as the application framework does, for
    tests that need the whole engine: start registers the engine's
    modules, installs the harness's error callback (it prints each report),
    asks for one worker per processor when there is more than one, runs
    the engine's initialize and then installs a 16 MiB process buffer
    aligned to 128 unless one is installed already. stop runs the engine's
    terminate, then takes the process buffer out and frees it. The
    destructor stops a started engine.

===============================================================================
*/
class EngineHarness {
public:
    static constexpr size_t PROCESS_BUFFER_SIZE = 16777216;
    static constexpr size_t PROCESS_BUFFER_ALIGNMENT = 128;

    EngineHarness() = default;
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    PResult start(); // the first failure: registration or initialize
    void stop();

    // Prints the report through the engine's print channel; answers 0.
    static PResult errorCallback(const char* report, const char* file, int line, const char* function);

private:
    bool started = false;
    void* processBuffer = nullptr; // owned by the harness, lent to the engine
};

} // namespace VRDX::Testing
