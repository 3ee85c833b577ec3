#pragma once

#include <cstdint>

#include "platform/gl/PGLContext.h"

struct SDL_Window;

namespace VRDX {

// What a window and its context are made with. Samples above 0 ask for a multisampled back buffer: that
// count first, then half of it while it is at least 2. The bit counts are the least the back buffer gets;
// colourBits covers red, green and blue together (24 and above give 8 bits each). A full-screen window
// has no border and sits at the display's origin at the client size; when PSDLDisplay::changeMode has
// chosen a display mode, it takes the whole screen in that mode.
struct PSDLGLSettings {
    const char* title = "";
    int32_t width = 640;
    int32_t height = 480;
    uint32_t samples = 0;
    uint32_t colourBits = 24;
    uint32_t alphaBits = 8;
    uint32_t depthBits = 24;
    uint32_t stencilBits = 8;
    bool visible = false;
    bool fullscreen = false;
};

/*
===============================================================================

    PSDLGLContext

    The SDL 2 implementation of the GL platform layer: one window with a
    compatibility-profile, double-buffered OpenGL context (by default RGBA
    8888, depth 24, stencil 8). With SDL_VIDEODRIVER=offscreen SDL renders through
    EGL without any display server, which on Mesa is llvmpipe: that is how
    the tests and tools draw headless.

    create initialises SDL's video subsystem (SDL counts its users), makes
    the window and the context and makes the context current on the
    calling thread; null on failure, with the reason in getLastError. The
    destructor deletes the context and the window and gives back its use
    of the video subsystem.

    swapBuffers shows the back buffer and, while the context is current,
    bounds what the driver holds in flight: after each swap it sets a fence, and before a swap would leave
    more than MAX_FRAMES_AHEAD frames unfinished it waits for the oldest
    fence (flushing the commands before it). Without fences (a context
    below GL 3.2 without GL_ARB_sync) each swap finishes its frame.
    getFramePeriod is the display's frame time in seconds when the swap
    does not wait for the display (headless, or no swap interval), so that
    a caller can pace itself; 0 when the swap already keeps the pace.

    Mesa's driver libraries keep process-wide state that unloading them
    does not give back; once a context exists they stay loaded until the
    process ends, so what they hold stays reachable instead of looking like
    a leak of ours.

        PSDLGLSettings settings;
        settings.width = 64;
        settings.height = 64;
        PSDLGLContext* context = PSDLGLContext::create(settings);
        PRenderWindowRecord record = context->getWindowRecord();
        ...
        delete context;

===============================================================================
*/
class PSDLGLContext : public PGLContext {
public:
    static PSDLGLContext* create(const PSDLGLSettings& settings);
    ~PSDLGLContext() override;

    bool makeCurrent() override;
    void release() override;
    void* getProcAddress(const char* name) const override;

    static constexpr uint32_t MAX_FRAMES_AHEAD = 2;
    static constexpr int32_t DEFAULT_REFRESH_RATE = 60;  // frames a second when the display names none

    void swapBuffers();
    double getFramePeriod() const;
    SDL_Window* getWindow() const { return window; }
    PRenderWindowRecord getWindowRecord() { return {window, this}; }
    uint32_t getSamples() const { return samples; } // multisample count of the back buffer, 0 for none

    static const char* getLastError();

private:
    PSDLGLContext(SDL_Window* window, void* context, uint32_t samples)
        : window(window), context(context), samples(samples) {}

    void findFenceCalls();
    void waitForFrames(uint32_t ahead);         // until at most that many fences are unsignalled

    SDL_Window* window;
    void* context; // SDL_GLContext
    uint32_t samples;
    // The fence calls (null without fences) and the fences of the frames in flight, oldest first.
    void* (*fenceSync)(uint32_t, uint32_t) = nullptr;
    uint32_t (*clientWaitSync)(void*, uint32_t, uint64_t) = nullptr;
    void (*deleteSync)(void*) = nullptr;
    void* fences[MAX_FRAMES_AHEAD] = {};
    uint32_t fenceCount = 0;
};

} // namespace VRDX
