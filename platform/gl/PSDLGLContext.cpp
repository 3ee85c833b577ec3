/*
 * Makes an SDL window with an OpenGL context, tracks which context is current and keeps the driver
 * from queueing too many frames. create tries falling sample counts until a window and context
 * succeed, records the context as current and only then looks up the fence calls. From there
 * swapBuffers drives waitForFrames, and the two share the fence array, which is kept oldest first.
 * Each context holds one use of SDL's video subsystem, taken in create and given back in the
 * destructor.
 */
#include "platform/gl/PSDLGLContext.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <new>

#include "platform/gl/PSDLDisplay.h"

namespace VRDX {

// Promotes the loaded GL driver libraries so that no later dlclose unloads them.
static int keepDriverLibrary(struct dl_phdr_info* info, size_t, void*) {
    static const char* const driverParts[] = {"/dri/", "libEGL_mesa", "libGLX_mesa", "libglapi", "libLLVM",
                                              "libgallium"};
    const char* name = info->dlpi_name;
    // The main program is listed with an empty name. Returning 0 moves on to the next library; any
    // other value would end the walk.
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    for (const char* part : driverParts) {
        if (std::strstr(name, part) != nullptr) {
            // RTLD_NOLOAD only finds the loaded library; the handle is kept on purpose.
            dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            break;
        }
    }
    return 0;
}

static void setWindowAttributes(const PSDLGLSettings& settings, uint32_t samples) {
    // 16 colour bits give 16 / 3 = 5 bits a channel. 32 must not be divided, as it would ask for
    // 10 instead of 8.
    const int channelBits = settings.colourBits >= 24 ? 8 : (int)(settings.colourBits / 3);
    // SDL keeps these attributes globally, so the reset drops what an earlier window asked for.
    // They have to be set before SDL_CreateWindow, which picks the pixel format by them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, (int)settings.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, (int)settings.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, (int)settings.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, (int)samples);
}

PSDLGLContext* PSDLGLContext::create(const PSDLGLSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | (settings.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    int x = SDL_WINDOWPOS_UNDEFINED;
    int y = SDL_WINDOWPOS_UNDEFINED;
    int32_t width = settings.width;
    int32_t height = settings.height;
    if (settings.fullscreen) {
        flags |= SDL_WINDOW_BORDERLESS;
        x = 0;
        y = 0;
        // width and height are overwritten only when a mode is chosen; otherwise the window keeps
        // the size from the settings.
        if (PSDLDisplay::getFullscreenMode(&width, &height)) {
            flags |= SDL_WINDOW_FULLSCREEN;
        }
    }
    for (uint32_t samples = settings.samples;; samples /= 2) {
        if (samples == 1) {
            break; // 4, then 2: one sample is no multisampling
        }
        setWindowAttributes(settings, samples);
        // Each try needs a new window, because the sample count is part of the format fixed at
        // creation. Asked for 8, the loop tries 8, 4 and 2 and then returns null; asked for 0, it
        // tries once.
        SDL_Window* window = SDL_CreateWindow(settings.title, x, y, width, height, flags);
        SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        if (context != nullptr) {
            PSDLGLContext* made = new (std::nothrow) PSDLGLContext(window, context, samples);
            if (made == nullptr) {
                SDL_GL_DeleteContext(context);
                SDL_DestroyWindow(window);
                break;
            }
            // Done after the context is made, since by then the driver libraries are loaded and
            // can be found.
            dl_iterate_phdr(keepDriverLibrary, nullptr);
            // SDL_GL_CreateContext has already made the context current in SDL; this records it on
            // our side. It must come before findFenceCalls, whose version and extension questions
            // need a current context.
            setCurrent(made);
            made->findFenceCalls();
            return made;
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        if (samples == 0) {
            break;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
}

void PSDLGLContext::findFenceCalls() {
    // The addresses alone prove nothing, because a driver may answer one for a call it does not
    // have. Version 32 stands for GL 3.2.
    if (getVersionNumber() < 32 && !hasExtension("GL_ARB_sync")) {
        return;
    }
    fenceSync = (void* (*)(uint32_t, uint32_t))getProcAddress("glFenceSync");
    clientWaitSync = (uint32_t(*)(void*, uint32_t, uint64_t))getProcAddress("glClientWaitSync");
    deleteSync = (void (*)(void*))getProcAddress("glDeleteSync");
    if (fenceSync == nullptr || clientWaitSync == nullptr || deleteSync == nullptr) {
        // fenceSync is the one pointer swapBuffers tests, so clearing it switches fences off when
        // any of the three calls is absent.
        fenceSync = nullptr;
    }
}

void PSDLGLContext::waitForFrames(uint32_t ahead) {
    // In steps of 0.1 s until the fence is signalled; a wait that fails (a lost context) gives the fence up.
    static constexpr uint64_t WAIT_NANOSECONDS = 100000000;
    while (fenceCount > ahead) {
        for (;;) {
            // The flush bit sends queued commands to the driver; without it a fence still waiting
            // in the queue might never be signalled.
            const uint32_t answer = clientWaitSync(fences[0], GL_SYNC_FLUSH_COMMANDS_BIT, WAIT_NANOSECONDS);
            if (answer != GL_TIMEOUT_EXPIRED) {
                break;
            }
        }
        deleteSync(fences[0]);
        fenceCount--;
        // fenceCount is already lowered, so reading i + 1 stays inside the old range and the
        // oldest fence is again at index 0.
        for (uint32_t i = 0; i < fenceCount; i++) {
            fences[i] = fences[i + 1];
        }
    }
}

PSDLGLContext::~PSDLGLContext() {
    // Only a context that is current is released, so deleting one leaves another one current.
    if (getCurrent() == this) {
        release();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool PSDLGLContext::makeCurrent() {
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        return false;
    }
    setCurrent(this);
    return true;
}

void PSDLGLContext::release() {
    SDL_GL_MakeCurrent(window, nullptr);
    if (getCurrent() == this) {
        setCurrent(nullptr);
    }
}

void* PSDLGLContext::getProcAddress(const char* name) const {
    return SDL_GL_GetProcAddress(name);
}

void PSDLGLContext::swapBuffers() {
    SDL_GL_SwapWindow(window);
    // Without a display to wait for (the offscreen driver's swap returns at once) frames would pile up in
    // the driver unbounded.
    if (getCurrent() != this) {
        return;                                 // the fences belong to this context's commands
    }
    if (fenceSync == nullptr) {
        glFinish();
        return;
    }
    // With MAX_FRAMES_AHEAD at 2 this leaves at most 1 fence, so the one added below makes 2 and
    // always fits the array.
    waitForFrames(MAX_FRAMES_AHEAD - 1);
    void* fence = fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence != nullptr) {
        fences[fenceCount++] = fence;
    }
}

double PSDLGLContext::getFramePeriod() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                          std::strcmp(driver, "dummy") == 0;
    // The headless drivers are tested first, because their swap does not wait whatever interval is
    // reported.
    if (!headless && SDL_GL_GetSwapInterval() != 0) {
        return 0.0;
    }
    SDL_DisplayMode mode;
    // A refresh rate of 0 means the display names none; the default of 60 then gives about 0.0167
    // s.
    const int rate = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                          : DEFAULT_REFRESH_RATE;
    return 1.0 / (double)rate;
}

const char* PSDLGLContext::getLastError() {
    return SDL_GetError();
}

} // namespace VRDX
