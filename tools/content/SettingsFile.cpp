#include "tools/content/SettingsFile.h"

#include <cstdio>
#include <fstream>

#include "tools/content/ContentFile.h"

namespace VRDX::Tools {

// Keyboard codes are virtual-key codes (1, 2, 4: left, right, middle mouse button); pad codes are button
// numbers (0 A, 1 B, 2 X, 3 Y, 4 and 5 the shoulders, 6 Back, 7 Start, 8 and 9 the stick clicks) or
// 0x8000 | axis (4 left trigger, 5 right trigger).
const SettingsFile::Binding SettingsFile::BINDINGS[25] = {
    {"MnK_Up", 'W'},           {"MnK_Down", 'S'},        {"MnK_Left", 'A'},
    {"MnK_Right", 'D'},        {"MnK_Strafe", 16},       {"MnK_FirePrimary", 1},
    {"MnK_TNT", 'G'},          {"MnK_RemoteTNT", 'R'},   {"MnK_Kick", ' '},
    {"MnK_DropWeapon", 'Q'},   {"MnK_LockOn", 4},        {"MnK_WeaponMap", 9},
    {"MnK_FireSecondary", 2},  {"Pad_Select", 0},        {"Pad_Cancel", 1},
    {"Pad_Start", 7},          {"Pad_Strafe", 4},        {"Pad_FirePrimary", 32773},
    {"Pad_TNT", 3},            {"Pad_RemoteTNT", 2},     {"Pad_Kick", 5},
    {"Pad_DropWeapon", 8},     {"Pad_LockOn", 9},        {"Pad_WeaponMap", 6},
    {"Pad_FireSecondary", 32772},
};

bool SettingsFile::write(const std::string& root, int* fileCount) {
    std::string text = "<?xml version=\"1.0\" ?>\n<Settings>\n";
    auto property = [&text](const std::string& name, const std::string& value) {
        text += "    <Property name=\"" + name + "\" value=\"" + value + "\" />\n";
    };
    property("Resolution", "1280x720");
    property("Windowed", "1");
    property("Decals", "1");
    property("Bloom", "1");
    property("DynamicLights", "1");
    property("Giblets", "1");
    property("Language", "0");
    property("XInputEnabled", "True");
    property("XInputID", "0");
    for (const Binding& binding : BINDINGS) {
        property(binding.name, std::to_string(binding.code));
    }
    text += "</Settings>\n";

    const std::string path = root + "/settings.xml";
    if (!writeContentFile(path, text)) {
        return false;
    }
    (*fileCount)++;
    return true;
}

} // namespace VRDX::Tools
