#pragma once

#include <cstdint>

namespace VRDX {

// Answers of a display-mode change, the codes the game's texts are chosen by.
enum PDisplayChange : int32_t {
    PDISPLAY_CHANGE_SUCCESSFUL = 0,
    PDISPLAY_CHANGE_RESTART = 1,        // the system must restart first
    PDISPLAY_CHANGE_FAILED = -1,        // no display to change
    PDISPLAY_CHANGE_BADMODE = -2,       // the display does not offer that size
    PDISPLAY_CHANGE_NOTUPDATED = -3,    // the change could not be kept
    PDISPLAY_CHANGE_BADFLAGS = -4,
    PDISPLAY_CHANGE_BADPARAM = -5,      // a size or depth that is no mode at all
};

/*
===============================================================================

    PSDLDisplay

    The display beside the window: its full-screen mode and message boxes.

    changeMode chooses the mode a full-screen window shows in. SDL changes
    the display's mode only for a full-screen window, so the change is kept
    here and the next window made with PSDLGLSettings::fullscreen takes the
    whole screen in it; restoreMode forgets it, and windows keep the
    desktop's mode again. A mode is accepted when the first display offers
    exactly that width and height, or when it is the desktop's own size.
    It may be called before any window exists (it starts and stops SDL's
    video subsystem around its questions), but never from a static
    constructor.

    showMessageBox shows a blocking box on a real display. Without one
    (SDL's offscreen or dummy driver, or neither an X nor a Wayland display
    named) the caption and the text go to stderr instead, so a headless
    run never waits for a click.

        if (PSDLDisplay::changeMode(1920, 1080, 32) != PDISPLAY_CHANGE_SUCCESSFUL) {
            PSDLDisplay::showMessageBox("Error", text);
            PSDLDisplay::restoreMode();
        }

===============================================================================
*/
class PSDLDisplay {
public:
    static PDisplayChange changeMode(int32_t width, int32_t height, uint32_t bitsPerPixel);
    static void restoreMode();
    // The size changeMode chose; false when windows keep the desktop's mode.
    static bool getFullscreenMode(int32_t* width, int32_t* height);

    static bool hasRealDisplay();
    static void showMessageBox(const char* caption, const char* text);

private:
    static bool modeChosen;
    static int32_t modeWidth;
    static int32_t modeHeight;
};

} // namespace VRDX
