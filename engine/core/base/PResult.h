#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PResult

    The result code of every engine operation that can fail. PE_NO_ERROR
    (0) is success; the other PE_ codes are the numbered failures whose
    fixed texts PError::getErrorString returns. Operations that return an
    object answer null on failure and take an optional PResult pointer as
    their last argument instead.

    The type is nodiscard: a call whose result is dropped does not build
    (-Werror=unused-result). A caller that deliberately does not look at a
    result says so with a cast to void and a comment on why:

        (void)registerType(&type);  // fails only for a duplicate, which start-up allows

===============================================================================
*/
enum [[nodiscard]] PResult : int32_t {
    PE_NO_ERROR = 0,
    PE_NULL_POINTER = 1,
    PE_NEGATIVE_VALUE = 2,
    PE_OUT_OF_RANGE = 3,
    PE_EMPTY_STRING = 4,
    PE_INVALID_VALUE = 5,
    PE_CORRUPT_DATA = 6,
    PE_INSUFFICIENT_INFORMATION = 7,
    PE_OBSOLETE = 8,
    PE_UNKNOWN_ERROR = 9,
    PE_FILE_NOT_FOUND = 10,
    PE_ACCESS_DENIED = 11,
    PE_WRITE_PROTECTED = 12,
    PE_OUT_OF_MEMORY = 13,
    PE_RESOURCE_UNAVAILABLE = 14,
    PE_LIBRARY_NOT_LOADED = 15,
    PE_LIBRARY_WRONG_VERSION = 16,
    PE_INSUFFICIENT_DATA = 17,
    PE_DUPLICATE_NAME = 18,
    PE_NOT_FOUND = 19,
    PE_WRONG_TYPE = 20,
    PE_NOT_INITIALIZED = 21,
    PE_LINK_INVALIDATED = 22,
    PE_ALREADY_SET = 23,
    PE_UNSUPPORTED = 24,
    PE_LINK_RESOLUTION_FAILED = 25,
    PE_COMMAND_FAILED = 26,

    PE_RESULT_COUNT = 27
};

// Stores the code in *out when out is not null; for operations that return an object.
inline void setResult(PResult* out, PResult code) {
    if (out != nullptr) {
        *out = code;
    }
}

} // namespace VRDX
