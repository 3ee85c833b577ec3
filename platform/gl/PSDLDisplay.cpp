/*
 * Remembers the mode that full-screen windows are to use and shows error messages. The choice
 * lives in static fields shared by the whole process: changeMode fills them once SDL confirms the
 * size, getFullscreenMode hands them to the code that makes a window, and restoreMode clears them.
 * The display's own mode is not switched here. Messages go to a box or to stderr, as
 * hasRealDisplay decides.
 */
#include "platform/gl/PSDLDisplay.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VRDX {

bool PSDLDisplay::modeChosen = false;
int32_t PSDLDisplay::modeWidth = 0;
int32_t PSDLDisplay::modeHeight = 0;

static bool displayOffers(int32_t width, int32_t height) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w == width && mode.h == height) {
        return true;
    }
    // On failure the count is negative, so the loop runs zero times and the answer is false.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; i++) {
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height) {
            return true;
        }
    }
    return false;
}

PDisplayChange PSDLDisplay::changeMode(int32_t width, int32_t height, uint32_t bitsPerPixel) {
    // The depth is only checked for range; it is not compared with the modes the display lists.
    if (width <= 0 || height <= 0 || bitsPerPixel == 0 || bitsPerPixel > 32) {
        return PDISPLAY_CHANGE_BADPARAM;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return PDISPLAY_CHANGE_FAILED;
    }
    const bool offered = displayOffers(width, height);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!offered) {
        return PDISPLAY_CHANGE_BADMODE;
    }
    // Reached only when every check has passed, so a refused change leaves an earlier choice in
    // force.
    modeChosen = true;
    modeWidth = width;
    modeHeight = height;
    return PDISPLAY_CHANGE_SUCCESSFUL;
}

void PSDLDisplay::restoreMode() {
    modeChosen = false;
    modeWidth = 0;
    modeHeight = 0;
}

bool PSDLDisplay::getFullscreenMode(int32_t* width, int32_t* height) {
    if (modeChosen) {
        *width = modeWidth;
        *height = modeHeight;
    }
    return modeChosen;
}

bool PSDLDisplay::hasRealDisplay() {
    // A driver that SDL already runs counts before the environment variable, which only matters
    // while video is not started.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr) {
        driver = std::getenv("SDL_VIDEODRIVER");
    }
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        return false;
    }
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && x[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

void PSDLDisplay::showMessageBox(const char* caption, const char* text) {
    caption = caption != nullptr ? caption : "";
    text = text != nullptr ? text : "";
    // A box that SDL fails to show falls through to stderr, so the text still appears somewhere.
    if (hasRealDisplay() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0) {
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

} // namespace VRDX
