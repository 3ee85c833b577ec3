#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PError

    The message texts of the result codes. The framework reports a failing
    life-cycle step with getErrorString of its code.

===============================================================================
*/
class PError {
public:
    // The fixed text of the code; codes outside 0..26 give the out-of-range text.
    static const char* getErrorString(PResult code);
};

} // namespace VRDX
