/*
 * Hands window size queries and cursor moves to SDL, answering false for a null window before SDL
 * is called.
 */
#include "platform/input/PSDLWindowCursor.h"

#include <SDL2/SDL.h>

namespace VRDX {

bool PSDLWindowCursor::getClientSize(void* window, int32_t* width, int32_t* height) {
    int w = 0;
    int h = 0;
    if (window != nullptr) {
        SDL_GetWindowSize((SDL_Window*)window, &w, &h);
    }
    // Each output may be null when the caller wants only the other one.
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
    return window != nullptr;
}

bool PSDLWindowCursor::warpCursor(void* window, int32_t x, int32_t y) {
    if (window == nullptr) {
        return false;
    }
    SDL_WarpMouseInWindow((SDL_Window*)window, x, y);
    return true;
}

} // namespace VRDX
