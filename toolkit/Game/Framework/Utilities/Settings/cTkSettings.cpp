#include "toolkit/Game/Framework/Utilities/Settings/cTkSettings.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/base/PPrint.h"
#include "platform/files/PWholeFile.h"
#include "platform/xml/PXmlText.h"

namespace {

const char* const SETTINGS_TEXT_NAME = "settings text";

// The binding table's property names by index; null for the fixed stick codes.
const char* const BINDING_NAMES[cTkSettings::BINDING_COUNT] = {
    "MnK_Up",         "MnK_Down",        "MnK_Left",          "MnK_Right",      "MnK_Strafe",
    "MnK_FirePrimary", "MnK_TNT",        "MnK_RemoteTNT",     "MnK_Kick",       "MnK_DropWeapon",
    "MnK_LockOn",     "MnK_WeaponMap",   "MnK_FireSecondary", nullptr,          nullptr,
    nullptr,          nullptr,           "Pad_Select",        "Pad_Cancel",     "Pad_Start",
    "Pad_Strafe",     "Pad_FirePrimary", "Pad_TNT",           "Pad_RemoteTNT",  "Pad_Kick",
    "Pad_DropWeapon", "Pad_LockOn",      "Pad_WeaponMap",     "Pad_FireSecondary",
};

bool equalIgnoringCase(const char* a, const char* b) {
    for (;; a++, b++) {
        const char ca = *a >= 'A' && *a <= 'Z' ? (char)(*a - 'A' + 'a') : *a;
        const char cb = *b >= 'A' && *b <= 'Z' ? (char)(*b - 'A' + 'a') : *b;
        if (ca != cb) {
            return false;
        }
        if (ca == 0) {
            return true;
        }
    }
}

// The file being read, for the reports.
struct Reading {
    const char* fileName;
    cTkSettings* settings;
};

// A value as a report quotes it: at most 64 characters, control characters as '?'.
void quotable(const char* value, char out[68]) {
    size_t at = 0;
    for (; value[at] != 0 && at < 64; at++) {
        out[at] = (unsigned char)value[at] < 0x20 ? '?' : value[at];
    }
    if (value[at] != 0) {
        out[at++] = '.', out[at++] = '.', out[at++] = '.';
    }
    out[at] = 0;
}

// One line for a property whose value cannot be taken: the file and line, the property, why, and what is used.
void reportValue(const Reading& reading, const TiXmlElement* property, const char* name, const char* value,
                 const char* problem, const char* used) {
    char quoted[68];
    quotable(value, quoted);
    VRDX::printf("%s(%d): %s=\"%s\" %s; using %s\n", reading.fileName, property->Row(), name, quoted, problem,
                 used);
}

// The decimal value of length digits; any value above the largest display side is as good as another.
uint32_t decimal(const char* digits, size_t length) {
    uint32_t value = 0;
    for (size_t i = 0; i < length; i++) {
        value = value > 100000000u ? value : value * 10 + (uint32_t)(digits[i] - '0');
    }
    return value;
}

bool isDisplaySide(uint32_t value) {
    return value >= 1 && value <= (uint32_t)cTkSettings::MAX_DISPLAY_SIDE;
}

// Width, a lower-case x and height, each 1..16384; false for anything else.
bool parseResolution(const char* value, uint32_t* width, uint32_t* height) {
    const char* x = strchr(value, 'x');
    if (x == nullptr || x == value || x[1] == 0) {
        return false;
    }
    for (const char* c = value; *c != 0; c++) {
        if (c != x && (*c < '0' || *c > '9')) {
            return false;
        }
    }
    *width = decimal(value, (size_t)(x - value));
    *height = decimal(x + 1, strlen(x + 1));
    return isDisplaySide(*width) && isDisplaySide(*height);
}

void readResolution(const Reading& reading, const TiXmlElement* property, const char* value) {
    cTkSettings* settings = reading.settings;
    uint32_t width = 0;
    uint32_t height = 0;
    if (parseResolution(value, &width, &height)) {
        settings->width = (int32_t)width;
        settings->height = (int32_t)height;
        return;
    }
    char used[32];
    snprintf(used, sizeof(used), "%dx%d", settings->width, settings->height);
    reportValue(reading, property, "Resolution", value, "is not a width x height of 1..16384 (as in 1280x720)",
                used);
}

// "1" on, "0" off; anything else keeps the switch.
void readSwitch(const Reading& reading, const TiXmlElement* property, const char* name, const char* value,
                uint8_t* target) {
    if (strcmp(value, "1") == 0 || strcmp(value, "0") == 0) {
        *target = value[0] == '1';
        return;
    }
    reportValue(reading, property, name, value, "is not 1 or 0", *target != 0 ? "1" : "0");
}

// A whole decimal number (a sign, then digits, nothing else) that fits 32 bits; false for anything else.
bool parseInteger(const char* value, int64_t* out) {
    const char* c = value[0] == '-' || value[0] == '+' ? value + 1 : value;
    if (*c == 0) {
        return false;
    }
    int64_t number = 0;
    for (; *c != 0; c++) {
        if (*c < '0' || *c > '9' || number > 0xFFFFFFFFll) {
            return false;
        }
        number = number * 10 + (*c - '0');
    }
    *out = value[0] == '-' ? -number : number;
    return *out >= INT32_MIN && *out <= (int64_t)UINT32_MAX;
}

// Integer settings keep their value when the text is no whole number.
void readInteger(const Reading& reading, const TiXmlElement* property, const char* name, const char* value,
                 uint32_t* target) {
    int64_t number = 0;
    if (parseInteger(value, &number)) {
        *target = (uint32_t)number;
        return;
    }
    char used[16];
    snprintf(used, sizeof(used), "%u", *target);
    reportValue(reading, property, name, value, "is not a whole number", used);
}

const char* padModeName(uint32_t mode) {
    return mode == cTkSettings::PAD_XINPUT ? "the XInput pad" : mode == cTkSettings::PAD_DINPUT ? "the joystick"
                                                                                              : "no pad";
}

// "True" (any case) chooses the pad mode, "False" leaves it; anything else is reported and leaves it.
void readPadSwitch(const Reading& reading, const TiXmlElement* property, const char* name, const char* value,
                   uint32_t mode) {
    if (equalIgnoringCase(value, "True")) {
        reading.settings->padMode = mode;
    } else if (!equalIgnoringCase(value, "False")) {
        reportValue(reading, property, name, value, "is not True or False", padModeName(reading.settings->padMode));
    }
}

// Applies one property; a value that cannot be taken is reported and the setting keeps what it had.
void readProperty(const Reading& reading, const TiXmlElement* property) {
    cTkSettings* settings = reading.settings;
    const char* name = property->Attribute("name");
    const char* value = property->Attribute("value");
    if (name == nullptr || value == nullptr) {
        VRDX::printf("%s(%d): a Property without a name or a value; ignored\n", reading.fileName, property->Row());
        return;
    }
    if (strcmp(name, "Resolution") == 0) {
        readResolution(reading, property, value);
    } else if (strcmp(name, "Windowed") == 0) {
        uint8_t windowed = settings->windowed ? 1 : 0;
        readSwitch(reading, property, name, value, &windowed);
        settings->windowed = windowed != 0;
    } else if (strcmp(name, "Decals") == 0) {
        readSwitch(reading, property, name, value, &settings->decals);
    } else if (strcmp(name, "Bloom") == 0) {
        readSwitch(reading, property, name, value, &settings->bloom);
    } else if (strcmp(name, "DynamicLights") == 0) {
        readSwitch(reading, property, name, value, &settings->dynamicLights);
    } else if (strcmp(name, "Giblets") == 0) {
        readSwitch(reading, property, name, value, &settings->giblets);
    } else if (strcmp(name, "Language") == 0) {
        uint32_t language = 0;                  // English unless the value is a number
        readInteger(reading, property, name, value, &language);
        settings->language = (int32_t)language;
    } else if (strcmp(name, "XInputEnabled") == 0) {
        readPadSwitch(reading, property, name, value, cTkSettings::PAD_XINPUT);
    } else if (strcmp(name, "XInputID") == 0) {
        readInteger(reading, property, name, value, &settings->xinputId);
    } else if (strcmp(name, "DInputEnabled") == 0) {
        readPadSwitch(reading, property, name, value, cTkSettings::PAD_DINPUT);
    } else if (strcmp(name, "DInputGUID") == 0) {
        if (strlen(value) < sizeof(settings->dinputGuid)) {
            strcpy(settings->dinputGuid, value);
        } else {
            char used[sizeof(settings->dinputGuid) + 2];
            snprintf(used, sizeof(used), "\"%s\"", settings->dinputGuid);
            reportValue(reading, property, name, value, "is longer than 39 characters", used);
        }
    } else {
        for (int i = 0; i < cTkSettings::BINDING_COUNT; i++) {
            if (BINDING_NAMES[i] != nullptr && strcmp(name, BINDING_NAMES[i]) == 0) {
                readInteger(reading, property, name, value, &settings->bindings[i]);
                return;
            }
        }
        char quotedName[68];
        char quotedValue[68];
        quotable(name, quotedName);
        quotable(value, quotedValue);
        VRDX::printf("%s(%d): %s=\"%s\" is no setting (names are case-sensitive); ignored\n", reading.fileName,
                     property->Row(), quotedName, quotedValue);
    }
}

// document: null when there is nothing to read (said already).
void readDocument(const Reading& reading, TiXmlDocument* document) {
    if (document != nullptr && document->Error()) {
        VRDX::printf("%s(%d): %s; using the default settings\n", reading.fileName, document->ErrorRow(),
                     document->ErrorDesc());
    } else if (document != nullptr) {
        const TiXmlElement* root = TiXmlHandle(document).FirstChild("Settings").ToElement();
        if (root == nullptr) {
            VRDX::printf("%s: no Settings element; using the default settings\n", reading.fileName);
        }
        const TiXmlElement* property = root != nullptr ? root->FirstChildElement("Property") : nullptr;
        for (; property != nullptr; property = property->NextSiblingElement("Property")) {
            readProperty(reading, property);
        }
    }
    for (int i = 0; i < cTkSettings::STICK_BINDING_COUNT; i++) {
        reading.settings->bindings[cTkSettings::FIRST_STICK_BINDING + i] =
            cTkSettings::FIRST_STICK_CODE + (uint32_t)i;
    }
}

// Reads the whole file into text; false when it is missing, cannot be read, or is no regular file or longer
// than a settings file may be (the file road says which).
bool readText(const char* fileName, std::vector<char>* text) {
    VRDX::PWholeFile file;
    if (file.open(fileName, VRDX::PFileKind::SETTINGS) != VRDX::PE_NO_ERROR) {
        return false;
    }
    text->resize((size_t)file.getSize());
    return file.readAll(text->data(), text->size()) == VRDX::PE_NO_ERROR;
}

// Parses the text; false (said once) when its elements nest too deep to be a settings file, which then reads
// as missing.
bool parseText(TiXmlDocument* document, const char* text, size_t size, const char* fileName) {
    VRDX::PXmlText::Depth depth;
    if (VRDX::PXmlText::parse(document, text, size, TIXML_DEFAULT_ENCODING, &depth)) {
        return true;
    }
    VRDX::printf("%s(%d): elements nested %u deep, more than %u; the settings file is not read\n", fileName,
            depth.line, depth.deepest, VRDX::PXmlText::MAX_DEPTH);
    return false;
}

} // namespace

void cTkSettingsReader::ReadSettings(const char* fileName, cTkSettings* settings) {
    std::vector<char> text;
    TiXmlDocument document;
    bool read = false;
    if (fileName != nullptr && !readText(fileName, &text)) {
        VRDX::printf("%s: cannot be read; using the default settings\n", fileName);
    } else if (fileName != nullptr) {
        read = parseText(&document, text.data(), text.size(), fileName);
    }
    readDocument({fileName, settings}, read ? &document : nullptr);
}

void cTkSettingsReader::ReadSettingsText(const char* text, cTkSettings* settings) {
    TiXmlDocument document;
    const bool read = text != nullptr && parseText(&document, text, strlen(text), SETTINGS_TEXT_NAME);
    readDocument({SETTINGS_TEXT_NAME, settings}, read ? &document : nullptr);
}
