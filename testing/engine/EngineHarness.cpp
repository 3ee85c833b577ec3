/*
 * Brings the whole engine up and down around a test. The started flag is set only after initialize
 * has succeeded, so the destructor terminates nothing after a failed start.
 */
#include "testing/engine/EngineHarness.h"

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/startup/PEngine.h"
#include "engine/core/startup/PProcessBuffer.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/registration/PEngineModules.h"

namespace VRDX::Testing {

EngineHarness::~EngineHarness() {
    if (started) {
        stop();
    }
}

PResult EngineHarness::errorCallback(const char* report, const char*, int, const char*) {
    VRDX::printf("%s", report);
    return PE_NO_ERROR;
}

PResult EngineHarness::start() {
    PResult result = registerEngineModules();
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Installed before initialize, so that errors reported during initialization are printed too.
    setErrorCallback(errorCallback);
    const uint32_t processors = PPlatform::getProcessorCount();
    if (processors > 1) {
        PThreadPool::setThreadCount(processors);
    }
    result = initialize();
    if (result != PE_NO_ERROR) {
        VRDX::printf("EngineHarness: engine initialize failed: %s\n", PError::getErrorString(result));
        return result;
    }
    started = true;
    // A failed allocation does not fail the start: processBuffer stays null and no buffer is
    // installed.
    if (getProcessBufferSize() == 0) {
        processBuffer = PMemory::allocateAligned(PROCESS_BUFFER_SIZE, PROCESS_BUFFER_ALIGNMENT);
        if (processBuffer != nullptr) {
            (void)setProcessBuffer(PROCESS_BUFFER_SIZE, processBuffer);
        }
    }
    return PE_NO_ERROR;
}

void EngineHarness::stop() {
    terminate();
    started = false;
    // Null when the buffer was installed by someone else, which is then left alone. The harness's
    // own is withdrawn before it is freed, so the engine keeps no pointer to freed memory.
    if (processBuffer != nullptr) {
        (void)setProcessBuffer(0, nullptr);
        PMemory::free(processBuffer);
        processBuffer = nullptr;
    }
}

} // namespace VRDX::Testing
