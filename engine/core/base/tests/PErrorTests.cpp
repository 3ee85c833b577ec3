/*
 * Pins the text that PError::getErrorString gives for each result code from 0 to 26, and the one
 * shared text for codes outside that range. Both tests cast plain integers to PResult and compare
 * characters, not pointers.
 */
#include <gtest/gtest.h>

#include "engine/core/base/PError.h"

using namespace VRDX;

TEST(PError, EveryCodeHasItsFixedText) {
    // The codes are written as numbers, so the table ties each text to its value and not to an
    // enumerator's name. A new result code needs a row here, and its value must leave the
    // out-of-range list below.
    static const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "No Error"},
        {1, "A pointer argument was set to NULL"},
        {2, "An argument value was negative"},
        {3, "An argument value was out of range"},
        {4, "An argument string was empty"},
        {5, "An argument value was invalid"},
        {6, "The data source was corrupt"},
        {7, "Insufficient information was given to the function"},
        {8, "This function is now obsolete"},
        {9, "The function generated an unknown error"},
        {10, "The file does not exist"},
        {11, "Access to the file was denied"},
        {12, "The file is write protected"},
        {13, "Application is out of memory"},
        {14, "Unable to allocate or lock resource"},
        {15, "The DLL required is not loaded"},
        {16, "The loaded DLL is an incorrect version"},
        {17, "Insufficient data was available from the array or file"},
        {18, "An object with the same name already exists in this database"},
        {19, "The requested object was not found"},
        {20, "The object was of the wrong type"},
        {21, "Some data required has not been correctly initialized before use"},
        {22, "An object that has been linked to, has been externally modified and is no longer valid"},
        {23, "The function is trying to update a value that can only be set once"},
        {24, "The function could not complete because it tries to use a feature (or set of features) not "
             "currently supported."},
        {25, "The link resolution process failed."},
        {26, "A BrevaneDLL command has failed to carry out its task. (Database lock, VRDX function, NULL "
             "pointers)."},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(PError::getErrorString((PResult)c.code), c.text) << "code " << c.code;
    }
}

TEST(PError, CodesOutsideTheTableGiveTheRangeText) {
    // 27 is PE_RESULT_COUNT, the first value past the table, and -1 is the last one before it;
    // INT32_MIN is the lowest value the enum's int32_t can hold.
    for (int32_t code : {27, -1, 1000, INT32_MIN}) {
        EXPECT_STREQ(PError::getErrorString((PResult)code),
                     "PError::getErrorString: Result ID out of known result range");
    }
}
