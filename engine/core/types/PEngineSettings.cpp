#include "engine/core/types/PEngineSettings.h"

namespace VRDX {

static bool retainMode = false;

void setRetainMode(bool retain) {
    retainMode = retain;
}

bool getRetainMode() {
    return retainMode;
}

} // namespace VRDX
