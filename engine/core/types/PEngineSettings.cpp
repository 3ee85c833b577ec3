#include "engine/core/types/PEngineSettings.h"

namespace VRDX {

static bool retainMode = false;

void setRetainMode(bool retain) {
    retainMode = retain;
}

bool getRetainMode() {
    return retainMode;
}

const char* getVersionString() {
    return "2.2.0.0 \"Ashen\"";
}

} // namespace VRDX
