#include "toolkit/Game/Framework/Utilities/Settings/cTkSettings.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/base/PPrint.h"
#include "platform/files/PWholeFile.h"
#include "platform/xml/PXmlText.h"

namespace {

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

// False when the value stops the whole reading.
bool readResolution(const char* value, cTkSettings* settings) {
    if (strlen(value) >= (size_t)cTkSettingsReader::RESOLUTION_SIZE) {
        return true;                            // does not fit the work buffer: ignored
    }
    char work[cTkSettingsReader::RESOLUTION_SIZE];
    strcpy(work, value);
    uint32_t numbers[2] = {};
    int taken = 0;
    size_t start = 0;
    size_t at = 0;
    for (; work[at] != 0; at++) {
        if (work[at] == 'x') {
            if (work[at + 1] == 0 || taken == 2) {
                return false;
            }
            numbers[taken++] = decimal(work + start, at - start);
            start = at + 1;
        } else if (work[at] < '0' || work[at] > '9') {
            return false;
        }
    }
    if (taken == 1) {
        const uint32_t width = numbers[0];
        const uint32_t height = decimal(work + start, at - start);
        if (isDisplaySide(width) && isDisplaySide(height)) {
            settings->width = (int32_t)width;
            settings->height = (int32_t)height;
        }
    }
    return true;
}

void readInteger(const TiXmlElement* property, uint32_t* target) {
    int value;
    if (property->QueryIntAttribute("value", &value) == TIXML_SUCCESS) {
        *target = (uint32_t)value;
    }
}

// Applies one property; false when it stops the reading.
bool readProperty(const TiXmlElement* property, cTkSettings* settings) {
    const char* name = property->Attribute("name");
    const char* value = property->Attribute("value");
    if (name == nullptr || value == nullptr) {
        return true;
    }
    const bool one = strcmp(value, "1") == 0;
    if (strcmp(name, "Resolution") == 0) {
        return readResolution(value, settings);
    } else if (strcmp(name, "Windowed") == 0) {
        settings->windowed = one;
    } else if (strcmp(name, "Decals") == 0) {
        settings->decals = one;
    } else if (strcmp(name, "Bloom") == 0) {
        settings->bloom = one;
    } else if (strcmp(name, "DynamicLights") == 0) {
        settings->dynamicLights = one;
    } else if (strcmp(name, "Giblets") == 0) {
        settings->giblets = one;
    } else if (strcmp(name, "Language") == 0) {
        int language = 0;
        property->QueryIntAttribute("value", &language);
        settings->language = language;
    } else if (strcmp(name, "XInputEnabled") == 0) {
        if (equalIgnoringCase(value, "True")) {
            settings->padMode = cTkSettings::PAD_XINPUT;
        }
    } else if (strcmp(name, "XInputID") == 0) {
        readInteger(property, &settings->xinputId);
    } else if (strcmp(name, "DInputEnabled") == 0) {
        if (equalIgnoringCase(value, "True")) {
            settings->padMode = cTkSettings::PAD_DINPUT;
        }
    } else if (strcmp(name, "DInputGUID") == 0) {
        if (strlen(value) < sizeof(settings->dinputGuid)) {
            strcpy(settings->dinputGuid, value);
        }
    } else {
        for (int i = 0; i < cTkSettings::BINDING_COUNT; i++) {
            if (BINDING_NAMES[i] != nullptr && strcmp(name, BINDING_NAMES[i]) == 0) {
                readInteger(property, &settings->bindings[i]);
                break;
            }
        }
    }
    return true;
}

// document: null, or one with an error, when there is nothing to read.
void readDocument(TiXmlDocument* document, cTkSettings* settings) {
    if (document != nullptr && !document->Error()) {
        const TiXmlElement* root = TiXmlHandle(document).FirstChild("Settings").ToElement();
        const TiXmlElement* property = root != nullptr ? root->FirstChildElement("Property") : nullptr;
        for (; property != nullptr; property = property->NextSiblingElement("Property")) {
            if (!readProperty(property, settings)) {
                return;
            }
        }
    }
    for (int i = 0; i < cTkSettings::STICK_BINDING_COUNT; i++) {
        settings->bindings[cTkSettings::FIRST_STICK_BINDING + i] = cTkSettings::FIRST_STICK_CODE + (uint32_t)i;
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
    const bool read = fileName != nullptr && readText(fileName, &text) &&
                      parseText(&document, text.data(), text.size(), fileName);
    readDocument(read ? &document : nullptr, settings);
}

void cTkSettingsReader::ReadSettingsText(const char* text, cTkSettings* settings) {
    TiXmlDocument document;
    const bool read = text != nullptr && parseText(&document, text, strlen(text), "settings text");
    readDocument(read ? &document : nullptr, settings);
}
