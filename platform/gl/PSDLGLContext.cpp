#include "platform/gl/PSDLGLContext.h"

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
    const int channelBits = settings.colourBits >= 24 ? 8 : (int)(settings.colourBits / 3);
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
        if (PSDLDisplay::getFullscreenMode(&width, &height)) {
            flags |= SDL_WINDOW_FULLSCREEN;
        }
    }
    for (uint32_t samples = settings.samples;; samples /= 2) {
        if (samples == 1) {
            break; // 4, then 2: one sample is no multisampling
        }
        setWindowAttributes(settings, samples);
        SDL_Window* window = SDL_CreateWindow(settings.title, x, y, width, height, flags);
        SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        if (context != nullptr) {
            PSDLGLContext* made = new (std::nothrow) PSDLGLContext(window, context, samples);
            if (made == nullptr) {
                SDL_GL_DeleteContext(context);
                SDL_DestroyWindow(window);
                break;
            }
            dl_iterate_phdr(keepDriverLibrary, nullptr);
            setCurrent(made);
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

PSDLGLContext::~PSDLGLContext() {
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
}

const char* PSDLGLContext::getLastError() {
    return SDL_GetError();
}

} // namespace VRDX
