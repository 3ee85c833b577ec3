// Reads the input as the settings' joystick GUID text. Whatever it holds, a text that parses is 32 hex
// digits or the braced form of 38 characters, its bytes come back from their braced spelling, and a braced
// text is that spelling (in upper case); a refused text leaves the GUID as it was.

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/input/PSDLPads.h"

using namespace VRDX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the text and its zero: ASan sees a read past the end.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const size_t length = strlen(text.data());

    PJoystickGuid guid;
    std::memset(guid.bytes, 0xA5, sizeof(guid.bytes));
    if (!PJoystickGuid::parse(text.data(), &guid)) {
        for (uint8_t byte : guid.bytes) {
            Fuzz::check(byte == 0xA5);
        }
        return 0;
    }
    Fuzz::check(length == (size_t)PJoystickGuid::HEX_LENGTH ||
                length == (size_t)PJoystickGuid::BRACED_LENGTH);
    char braced[PJoystickGuid::BRACED_LENGTH + 1];
    guid.formatBraced(braced);
    PJoystickGuid again;
    Fuzz::check(PJoystickGuid::parse(braced, &again) && again == guid);
    if (length == (size_t)PJoystickGuid::BRACED_LENGTH) {
        for (size_t i = 0; i < length; i++) {
            Fuzz::check(braced[i] == (char)toupper((unsigned char)text[i]));
        }
    }
    return 0;
}
