#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    SettingsFile

    Writes settings.xml at the content root: 1280x720 in a window, the four
    detail switches on, English, the first XInput pad, and all 25 bindings:
    W, S, A, D to move, Shift to strafe, the mouse buttons to fire and lock
    on, keys for dynamite, kick, weapon drop and map; on the pad A and B,
    Start, the shoulders, face buttons, stick clicks, Back, and the two
    triggers (32772 left, 32773 right) to fire.

===============================================================================
*/
class SettingsFile {
public:
    struct Binding {
        const char* name;
        unsigned code;
    };
    static const Binding BINDINGS[25];

    // False, with the failure printed, when the file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools
