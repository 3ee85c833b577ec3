/*
 * Ties an SDL window and its OpenGL context to the framework's application, and runs the message
 * loop around them. Each turn of FWMain pumps events into the input snapshot and on to the
 * application, then runs an idle pass and a render pass. Every ending goes through the quit
 * message, which pumpMessages reports by returning false. The context pointer doubles as the sign
 * that the window is usable: release clears it, and the methods that need it test it first.
 */
#include "framework/src/FWSDLGLWindow.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <cstdio>

#include "framework/src/FWInput.h"
#include "framework/src/FWQuitSignals.h"
#include "platform/gl/PSDLDisplay.h"

using VRDX::PSDLGLContext;
using VRDX::PSDLGLSettings;

// Shared by all windows and read at each creation attempt, so a replacement must be set before the
// window is constructed.
static FWSDLGLWindow::ContextCreator contextCreator = PSDLGLContext::create;

void FWSDLGLWindow::setContextCreator(ContextCreator creator) {
    contextCreator = creator != nullptr ? creator : PSDLGLContext::create;
}

// The base is built before the members, so the pump can take the address of the inherited input.
// When no window can be made the constructor leaves early, with created still false and no devices
// started.
FWSDLGLWindow::FWSDLGLWindow(int argc, char** argv, const FWWindowSettings& windowSettings,
                             const FWApplicationSettings& applicationSettings)
    : FWWindow(argc, argv, applicationSettings), pump(&input), settings(windowSettings.resolved()) {
    if (!createWindow(applicationSettings)) {
        return;
    }
    created = true;
    // The mouse and keyboard devices keep references to this snapshot, so they must go before it
    // does. They exist before onCreate so that the application can find them while it initialises.
    FWInputDevice::createDevices(input);
    inputStarted = true;
    onCreate(applicationSettings);
}

FWSDLGLWindow::~FWSDLGLWindow() {
    release();
}

bool FWSDLGLWindow::createWindow(const FWApplicationSettings& applicationSettings) {
    PSDLGLSettings gl;
    gl.title = applicationSettings.title;
    gl.width = (int32_t)settings.width;
    gl.height = (int32_t)settings.height;
    gl.colourBits = settings.colourBits;
    gl.alphaBits = settings.alphaBits;
    gl.depthBits = settings.depthBits;
    gl.stencilBits = settings.stencilBits;
    gl.visible = true;
    gl.fullscreen = settings.fullscreen != 0;
    if (settings.multisample != 0) {
        gl.samples = 4;                         // 4, then 2
        context.reset(contextCreator(gl));
        if (context == nullptr) {
            settings.multisample = 0;
        }
    }
    // Reached with no context either because multisampling was off or because the attempt above
    // failed.
    if (context == nullptr) {
        gl.samples = 0;
        context.reset(contextCreator(gl));
    }
    if (context == nullptr) {
        return false;
    }
    int width = 0;
    int height = 0;
    // The size is read back because the window may not have got the size asked for. Negative
    // values become 0 before the cast, which would turn -1 into 4294967295.
    SDL_GetWindowSize(context->getWindow(), &width, &height);
    settings.width = (uint32_t)(width > 0 ? width : 0);
    settings.height = (uint32_t)(height > 0 ? height : 0);
    return true;
}

// The device table is shared by the whole process, so only a window that filled it empties it. The
// context goes last, so it still exists while the debug text is released.
void FWSDLGLWindow::release() {
    if (inputStarted) {
        FWInputDevice::deleteAll();
        inputStarted = false;
    }
    releaseDebugText();
    context.reset();
}

void* FWSDLGLWindow::getWindowHandle() const {
    return context != nullptr ? context->getWindow() : nullptr;
}

bool FWSDLGLWindow::makeCurrent() {
    if (context == nullptr || !context->makeCurrent()) {
        return false;
    }
    // glEnable acts on the calling thread's current context, so this has to follow the successful
    // makeCurrent.
    if (context->getSamples() > 0) {
        glEnable(GL_MULTISAMPLE);
    }
    return true;
}

double FWSDLGLWindow::getFramePeriod() const {
    return context != nullptr ? context->getFramePeriod() : 0.0;
}

void FWSDLGLWindow::releaseCurrent() {
    if (context != nullptr) {
        context->release();
    }
}

void FWSDLGLWindow::swapBuffers() {
    if (context != nullptr) {
        context->swapBuffers();
    }
}

// beginFrame must come before the first poll, since the pump writes the events into the frame it
// opens. Taking the quit message returns at once, leaving later events in the queue and the pads
// unsampled.
bool FWSDLGLWindow::pumpMessages() {
    input.beginFrame();
    SDL_Event event;
    while (pump.poll(&event)) {
        if (VRDX::PSDLEventPump::isQuit(event)) {
            return false;
        }
        handleEvent(event);
    }
    input.samplePads();
    return true;
}

static uint32_t sizeOf(int32_t side) {
    return side > 0 ? (uint32_t)side : 0;
}

void FWSDLGLWindow::handleEvent(const SDL_Event& event) {
    FWApplication* application = FWApplication::getApplication();
    // An earlier event of the same pump pass may have destroyed the window, so this is tested for
    // each event.
    if (destroyed || context == nullptr || application == nullptr) {
        return;
    }
    application->onChar(-1);
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            application->onDeactivate();
            resize(0, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        // These two events carry no size, so the client size is asked of SDL; the size-changed
        // event below brings its own in data1 and data2.
        case SDL_WINDOWEVENT_MAXIMIZED: {
            application->onActivate();
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(context->getWindow(), &width, &height);
            resize(sizeOf(width), sizeOf(height));
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            application->onActivate();
            resize(sizeOf(event.window.data1), sizeOf(event.window.data2));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            application->onActivate();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            application->onDeactivate();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            destroy();
            break;
        default:
            break;
        }
        break;
    case SDL_QUIT:
        destroy();
        break;
    default:
        break;
    }
    // One character message per typed byte; a text event's own onChar(-1) comes before its first byte.
    char typed[sizeof(event.text.text)];
    const int32_t count = VRDX::PInputSnapshot::getTypedCharacters(event, typed, (int32_t)sizeof(typed));
    for (int32_t i = 0; i < count; i++) {
        // Typing "ab" gives onChar -1, a, -1, b: the call at the top serves the first byte. A
        // Backspace key event gives -1, -1, 8.
        if (i > 0 || event.type != SDL_TEXTINPUT) {
            application->onChar(-1);
        }
        application->onChar(typed[i]);
    }
}

// A failed initialisation and a cleared running flag are both noticed here, one pass at a time, so
// the application is not torn down from inside its own update.
void FWSDLGLWindow::idle() {
    if (destroyed) {
        return;
    }
    if (initialised && running) {
        update();
    } else {
        destroy();
    }
}

void FWSDLGLWindow::destroy() {
    if (destroyed) {
        return;
    }
    // Set before onShutdown, so a nested call from there returns at once. onShutdown then runs
    // while the devices and the context still exist, and the quit message is posted after
    // everything is released.
    destroyed = true;
    FWApplication* application = FWApplication::getApplication();
    if (initialised && application != nullptr) {
        application->onShutdown();
    }
    running = false;
    release();
    VRDX::PSDLEventPump::postQuit();
}

int FWMain(int argc, char** argv) {
    FWApplication* application = FWApplication::getApplication();
    if (application == nullptr) {
        VRDX::PSDLDisplay::showMessageBox("Error", "There is no application to run.");
        return 1;
    }
    // Declared before the window, so it is destroyed after it and the signal handlers stay in
    // place while the window is deleted.
    FWQuitSignals signals;                      // SIGINT and SIGTERM end the loop through the normal shut-down
    // Drops the program name: an argc of 3 passes 2 words starting at argv[1], and an argc of 0
    // leaves argv as it is.
    const int count = argc > 0 ? argc - 1 : 0;
    char** words = argc > 0 ? argv + 1 : argv;
    std::unique_ptr<FWSDLGLWindow> window = std::make_unique<FWSDLGLWindow>(
        count, words, application->getWindowSettings(), application->getApplicationSettings());
    if (!window->isCreated()) {
        char text[512];
        std::snprintf(text, sizeof(text), "The window could not be made: %s", PSDLGLContext::getLastError());
        VRDX::PSDLDisplay::showMessageBox("Error", text);
        return 1;
    }
    for (;;) {
        // The turn that destroys the window still finishes; the loop ends when a later pump takes
        // the quit message.
        if (!window->pumpMessages()) {
            return 1;
        }
        window->idle();
        window->render();
    }
}

// Posts the same message as destroy but does not call it, so a loop ended this way deletes the
// window without onShutdown.
bool FWPostQuitMessage() {
    return VRDX::PSDLEventPump::postQuit();
}
