#include "engine/core/types/PEngineSettings.h"

namespace VRDX {

static bool retainMode = false;
static bool toolMode = false;

void setRetainMode(bool retain) {
    retainMode = retain;
}

bool getRetainMode() {
    return retainMode;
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
