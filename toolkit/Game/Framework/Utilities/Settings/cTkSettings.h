#pragma once

#include <cstdint>

/*
===============================================================================

    cTkSettings

    What the user settings file sets, as a plain record with the values
    the game starts from when the file does not set them. The application
    copies it into its window settings and the game object.

    Binding table: 29 codes. 0..12 keyboard-and-mouse bindings (virtual-key
    codes; 1, 2 and 4 the left, right and middle mouse button), 13..16 the
    fixed stick-axis codes 0x8000..0x8003 (written after the file is read),
    17..28 pad bindings (button numbers, or 0x8000 | axis).

===============================================================================
*/
struct cTkSettings {
    static const int BINDING_COUNT = 29;
    static const int FIRST_STICK_BINDING = 13;
    static const int STICK_BINDING_COUNT = 4;
    static const uint32_t FIRST_STICK_CODE = 0x8000;
    static const int GUID_SIZE = 40;            // 39 characters and the terminating zero
    static const int MAX_DISPLAY_SIDE = 16384;

    enum ePadMode : uint32_t { PAD_NONE = 0, PAD_XINPUT = 1, PAD_DINPUT = 2 };

    int32_t width = 1280;
    int32_t height = 720;
    bool windowed = true;
    uint8_t decals = 0;
    uint8_t bloom = 0;
    uint8_t dynamicLights = 0;
    uint8_t giblets = 0;
    int32_t language = 0;                       // 0 English, 1 French, 2 Italian, 3 German, 4 Spanish
    uint32_t padMode = PAD_NONE;
    uint32_t xinputId = 0;
    char dinputGuid[GUID_SIZE] = {};
    uint32_t bindings[BINDING_COUNT] = {};
};

/*
===============================================================================

    cTkSettingsReader

    Reads "settings.xml": Property elements with name and value attributes
    under the document's Settings element. Names compare exactly; a later
    property of the same name wins. No engine is needed: the game reads
    its settings while it is being constructed, before anything has started.

    Values: "Resolution" is width, a lower-case x and height, each side
    1..16384; switches are "1" (on) or "0" (off, for "Windowed" full
    screen); "XInputEnabled" and "DInputEnabled" choose their pad for
    "True" in any case and leave it for "False"; integers are whole
    decimal numbers ("Language" 0 when it is none); "DInputGUID" is at most
    39 characters.

    Nothing the file holds stops the reading. Each value that cannot be
    taken, each unknown name and each Property without a name or a value
    is reported in one line (the file, its line, the name, the value and
    what is used instead), and the setting keeps what it had, its default
    unless an earlier property set it. A file that cannot be read or
    parsed, or has no Settings element, is reported in one line and leaves
    every default. The fixed stick codes are always written.

        cTkSettings settings;
        cTkSettingsReader::ReadSettings("settings.xml", &settings);

===============================================================================
*/
class cTkSettingsReader {
public:
    // A missing or unparsable file sets nothing but the stick codes (and says so).
    static void ReadSettings(const char* fileName, cTkSettings* settings);
    // The same over the XML text itself.
    static void ReadSettingsText(const char* text, cTkSettings* settings);
};
