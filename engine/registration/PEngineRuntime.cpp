/*
 * Runs the engine's life as a pair of calls: start registers types, installs the callback, sizes
 * the thread pool and initializes, and stop undoes the initialize and the buffer. The started flag
 * makes both calls harmless to repeat, and processBuffer is non-null only while this runtime has a
 * buffer of its own installed.
 */
#include "engine/registration/PEngineRuntime.h"

#include "engine/core/base/PError.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/startup/PEngine.h"
#include "engine/core/startup/PProcessBuffer.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/registration/PEngineModules.h"

namespace VRDX {

PEngineRuntime::~PEngineRuntime() {
    stop();
}

PResult PEngineRuntime::printErrorReport(const char* report, const char*, int, const char*) {
    VRDX::printf("%s", report);
    return PE_NO_ERROR;
}

PResult PEngineRuntime::start(PErrorCallback errorCallback) {
    if (started) {
        return PE_NO_ERROR;
    }
    PPlatform::setHeapBehaviour();
    PResult result = registerEngineModules();
    if (result == PE_NO_ERROR && programTypes != nullptr) {
        result = programTypes();
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    setErrorCallback(errorCallback);
    const uint32_t processors = PPlatform::getProcessorCount();
    // Zero is an explicit choice of no workers, so only a negative count falls through to the
    // processor count. On a single processor the pool's setting is left as it stands.
    if (workerCount >= 0) {
        PThreadPool::setThreadCount((uint32_t)workerCount);
    } else if (processors > 1) {
        PThreadPool::setThreadCount(processors);
    }
    result = initialize();
    if (result != PE_NO_ERROR) {
        VRDX::printf("PEngineRuntime: engine initialize failed: %s\n", PError::getErrorString(result));
        return result;
    }
    started = true;
    if (getProcessBufferSize() == 0) {
        processBuffer = PMemory::allocateAligned(PROCESS_BUFFER_SIZE, PROCESS_BUFFER_ALIGNMENT);
        // Without a buffer the engine runs on; drawing that needs one allocates its own.
        if (processBuffer != nullptr && setProcessBuffer(PROCESS_BUFFER_SIZE, processBuffer) != PE_NO_ERROR) {
            // A refused buffer is freed at once, because stop takes a non-null processBuffer to
            // mean an installed one.
            PMemory::free(processBuffer);
            processBuffer = nullptr;
        }
    }
    return PE_NO_ERROR;
}

void PEngineRuntime::stop() {
    if (!started) {
        return;
    }
    // The buffer stays installed through terminate and is freed only after being taken out.
    terminate();
    started = false;
    if (processBuffer != nullptr) {
        (void)setProcessBuffer(0, nullptr); // taking a buffer out cannot fail
        PMemory::free(processBuffer);
        processBuffer = nullptr;
    }
}

} // namespace VRDX
