/*
 * Holds three process-wide settings in plain statics without locking; each getter returns the
 * value last stored, or the default until then.
 */
#include "engine/core/types/PEngineSettings.h"

namespace VRDX {

static bool retainMode = false;
static uint64_t loadSizeLimit = DEFAULT_LOAD_SIZE_LIMIT;
static bool toolMode = false;

void setRetainMode(bool retain) {
    retainMode = retain;
}

bool getRetainMode() {
    return retainMode;
}

void setLoadSizeLimit(uint64_t bytes) {
    // Clamped when stored, so readers can narrow the limit to 32 bits without loss.
    loadSizeLimit = bytes < UINT32_MAX ? bytes : UINT32_MAX;
}

uint64_t getLoadSizeLimit() {
    return loadSizeLimit;
}

void setToolMode(bool on) {
    toolMode = on;
}

bool getToolMode() {
    return toolMode;
}

const char* getVersionString() {
    return "2.2.0.0 \"Ashen\"";
}

} // namespace VRDX
