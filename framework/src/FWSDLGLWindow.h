#pragma once

#include <memory>

#include "framework/src/FWWindow.h"
#include "platform/gl/PSDLGLContext.h"
#include "platform/input/PSDLEvents.h"

union SDL_Event;

/*
===============================================================================

    FWSDLGLWindow

    The framework's window over SDL 2: an OpenGL window and its
    compatibility context (PSDLGLContext), its event handling and the
    passes of the message loop. With SDL_VIDEODRIVER=offscreen it runs
    without any display server.

    The constructor makes everything: it resolves the window settings from
    their preset, makes the window and its context with the settings' bit
    counts (a full-screen window is borderless at the client size), starts
    the framework input devices and runs onCreate, so the application's
    onInit has run when it returns. With the multisample switch on it asks
    for 4 samples, then 2, then for none; after that fallback the window's
    switch reads false. Input start-up and onCreate run once, on the window
    that is kept. isCreated is false when no window could be made at all;
    nothing else has run then.

    pumpMessages is one frame of the window's input snapshot: it begins the
    frame, takes every waiting event through the pump (which writes it into
    the snapshot) and samples the pads. Events (handleEvent, for each one
    pumpMessages takes) become what the application handles, each after
    onChar(-1):
        minimised                     onDeactivate, resize(0, 0)
        restored or maximised         onActivate, resize to the client size
        size changed                  onActivate, resize to the new size
        focus gained / lost           onActivate / onDeactivate
        window closed, system quit    destroy
        text typed                    onChar for each byte, each after onChar(-1)
        Backspace, Tab, Enter, Escape onChar(8, 9, 13, 27) after onChar(-1)
    The characters are those the snapshot takes for its text
    (PInputSnapshot::getTypedCharacters).
    Once the window is destroyed its events are passed over.

    Three roads end the program, and each ends in the quit message
    (FWPostQuitMessage, a private event, never SDL's own quit): onInit or
    onIdle answers false (or a SIGINT or SIGTERM came, FWQuitSignals.h)
    and the next idle pass destroys the window; the window is closed (or the system quits) and it is destroyed at once; or
    the application posts the quit message itself. destroy runs onShutdown
    only when onInit succeeded, releases the input devices, the debug text
    and the context, and posts the quit message; it runs once. Deleting a
    window that was not destroyed releases the same, without onShutdown.

    The window and its context reach the render interface through
    getRenderWindowRecord. setContextCreator replaces how contexts are made
    (a test's refusing creator shows the multisample fallback).

===============================================================================
*/
class FWSDLGLWindow : public FWWindow {
public:
    using ContextCreator = VRDX::PSDLGLContext* (*)(const VRDX::PSDLGLSettings& settings);

    FWSDLGLWindow(int argc, char** argv, const FWWindowSettings& windowSettings,
                  const FWApplicationSettings& applicationSettings);
    ~FWSDLGLWindow() override;

    void* getWindowHandle() const override;     // the SDL_Window; null once destroyed
    FWWindowSettings* getSettings() override { return &settings; }
    double getFramePeriod() const override;
    bool makeCurrent() override;                // also enables multisampling when the buffer has samples
    void releaseCurrent() override;
    void swapBuffers() override;

    bool isCreated() const { return created; }
    bool isDestroyed() const { return destroyed; }
    VRDX::PSDLGLContext* getGLContext() const override { return context.get(); }

    // Takes and handles every waiting event; false when the quit message was taken.
    bool pumpMessages();
    void handleEvent(const SDL_Event& event);
    void idle();                                // update while initialised and running, else destroy
    void destroy();

    static void setContextCreator(ContextCreator creator);  // null: PSDLGLContext::create

private:
    bool createWindow(const FWApplicationSettings& applicationSettings);
    void release();

    VRDX::PSDLEventPump pump;                   // keeps the queue, and the quit message, past the context
    FWWindowSettings settings;
    std::unique_ptr<VRDX::PSDLGLContext> context;
    bool created = false;
    bool inputStarted = false;
    bool destroyed = false;
};

// The program's entry, called by main once the application exists: makes the window from the
// application's settings with the arguments after the program name, runs the message loop (waiting
// events, then an idle pass and a render pass, never blocking) until the quit message, deletes the
// window and answers 1. While it runs, SIGINT and SIGTERM end the loop through the window's normal
// shut-down (FWQuitSignals). A window that cannot be made is reported (a message box, or stderr without a
// display) and answers 1 as well.
int FWMain(int argc, char** argv);

// Posts the quit message that ends FWMain's loop on its next turn; false while no window holds the queue.
bool FWPostQuitMessage();
