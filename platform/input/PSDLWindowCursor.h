#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PSDLWindowCursor

    The client area of the game's window and the system cursor inside it,
    for code that never sees SDL: the window is the platform's handle as
    the framework hands it out (FWWindow::getWindowHandle, the window
    record's window), an SDL window, or null for none.

        getClientSize       the client area's width and height in pixels;
                            false and 0 x 0 without a window
        warpCursor          puts the cursor at (x, y) of the client area;
                            false, and nothing done, without a window

        int32_t width, height;
        if (PSDLWindowCursor::getClientSize(window, &width, &height)) {
            PSDLWindowCursor::warpCursor(window, width / 2, height / 2);
        }

    Main thread only (SDL's video calls).

===============================================================================
*/
class PSDLWindowCursor {
public:
    static bool getClientSize(void* window, int32_t* width, int32_t* height);
    static bool warpCursor(void* window, int32_t x, int32_t y);
};

} // namespace VRDX
