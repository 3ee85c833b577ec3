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
    property of the same name wins; unknown names, and properties without
    a name or a value, are passed over. No engine is needed: the game reads
    its settings while it is being constructed, before anything has started.

    Values: "Resolution" is width, a lower-case x and height; any other
    character, a trailing x or a third x stops the whole reading there
    (what came before stays, the stick codes are not written), no x or two
    x leave the size alone, and a size takes effect only when both sides
    are 1..16384. Switches are on for exactly "1"; "XInputEnabled" and
    "DInputEnabled" choose their pad for "True" in any case; integers read
    as the leading decimal number ("12abc" is 12), and a value that is not
    a number leaves the setting (for "Language": sets 0). Texts over the
    size of their field ("Resolution" 127, "DInputGUID" 39) are ignored.

        cTkSettings settings;
        cTkSettingsReader::ReadSettings("settings.xml", &settings);

===============================================================================
*/
class cTkSettingsReader {
public:
    static const int RESOLUTION_SIZE = 128;

    // A missing or unparsable file sets nothing but the stick codes.
    static void ReadSettings(const char* fileName, cTkSettings* settings);
    // The same over the XML text itself.
    static void ReadSettingsText(const char* text, cTkSettings* settings);
};
