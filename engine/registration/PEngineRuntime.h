#pragma once

#include <cstddef>

#include "engine/core/base/PPrint.h"
#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PEngineRuntime

    The engine as an application starts it, in one object. start sets the
    program's heap behaviour (PPlatform::setHeapBehaviour), registers
    the engine's modules (registerEngineModules), installs the error
    callback, asks for one worker thread per processor when there is more
    than one, runs initialize and then installs a 16 MiB process buffer
    aligned to 128 unless one is installed already. A program with element
    types of its own gives start the function that registers them with
    their instance sizes (setProgramTypes); start runs it after the
    engine's modules and before initialize, so the type tables that
    initialize builds hold them. stop runs terminate,
    then takes out and frees the buffer it installed. The destructor stops
    a started engine, and a stopped engine can be started again in the
    same process.

        PEngineRuntime engine;
        engine.setProgramTypes(registerMyTypes);    // optional
        const PResult started = engine.start();
        if (started != PE_NO_ERROR) {
            ...report PError::getErrorString(started)...
        }
        ...load, draw...
        engine.stop();

    The default error callback prints each report through the engine's
    print channel. One runtime is started at a time; the engine it starts
    is engine-wide.

===============================================================================
*/
// Registers a program's own element types and sets their instance sizes; the first failure, else PE_NO_ERROR.
typedef PResult (*PProgramTypesFunction)();

class PEngineRuntime {
public:
    static constexpr size_t PROCESS_BUFFER_SIZE = 16777216;
    static constexpr size_t PROCESS_BUFFER_ALIGNMENT = 128;

    PEngineRuntime() = default;
    ~PEngineRuntime();
    PEngineRuntime(const PEngineRuntime&) = delete;
    PEngineRuntime& operator=(const PEngineRuntime&) = delete;

    // The first failure (registration or initialize, whose failure is also printed); PE_NO_ERROR at once
    // when this runtime has started already.
    PResult start(PErrorCallback errorCallback = printErrorReport);
    void stop(); // nothing when not started
    // Worker threads of the next start: count (0: none), or one per processor for -1 (the default).
    void setWorkerCount(int32_t count) { workerCount = count; }
    bool isStarted() const { return started; }
    // The program's types, registered by every later start between the engine's modules and initialize (whose
    // failure it answers, before initialize runs); null for none (the default).
    void setProgramTypes(PProgramTypesFunction registerTypes) { programTypes = registerTypes; }

    // Prints the report through the engine's print channel; answers PE_NO_ERROR.
    static PResult printErrorReport(const char* report, const char* file, int line, const char* function);

private:
    int32_t workerCount = -1;
    PProgramTypesFunction programTypes = nullptr;
    bool started = false;
    void* processBuffer = nullptr; // owned by the runtime, lent to the engine
};

} // namespace VRDX
