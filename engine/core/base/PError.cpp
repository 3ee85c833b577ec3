/*
 * Turns a result code into fixed English text by using the code as an index into a table of
 * strings.
 */
#include "engine/core/base/PError.h"

namespace VRDX {

// Entries are matched to codes by position alone, so a new code needs its string at the same
// index. Too many strings fail to compile, but too few leave null pointers at the end, which the
// lookup would return.
static const char* const errorStrings[PE_RESULT_COUNT] = {
    "No Error",
    "A pointer argument was set to NULL",
    "An argument value was negative",
    "An argument value was out of range",
    "An argument string was empty",
    "An argument value was invalid",
    "The data source was corrupt",
    "Insufficient information was given to the function",
    "This function is now obsolete",
    "The function generated an unknown error",
    "The file does not exist",
    "Access to the file was denied",
    "The file is write protected",
    "Application is out of memory",
    "Unable to allocate or lock resource",
    "The DLL required is not loaded",
    "The loaded DLL is an incorrect version",
    "Insufficient data was available from the array or file",
    "An object with the same name already exists in this database",
    "The requested object was not found",
    "The object was of the wrong type",
    "Some data required has not been correctly initialized before use",
    "An object that has been linked to, has been externally modified and is no longer valid",
    "The function is trying to update a value that can only be set once",
    ("The function could not complete because it tries to use a feature (or set of features) not currently "
     "supported."),
    "The link resolution process failed.",
    "A BrevaneDLL command has failed to carry out its task. (Database lock, VRDX function, NULL pointers).",
};

// The text returned is a string literal, so callers must not free or change it.
const char* PError::getErrorString(PResult code) {
    // PE_RESULT_COUNT itself is rejected, since the last valid index is one less.
    if (code < 0 || code >= PE_RESULT_COUNT) {
        return "PError::getErrorString: Result ID out of known result range";
    }
    return errorStrings[code];
}

} // namespace VRDX
