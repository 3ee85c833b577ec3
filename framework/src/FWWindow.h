#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/src/FWApplication.h"
#include "framework/src/FWDebugConsole.h"
#include "platform/gl/PGLContext.h"
#include "platform/input/PInputSnapshot.h"

/*
===============================================================================

    FWWindow

    The window the application runs in, apart from its platform: the
    program's arguments, the life-cycle state, and the passes the message
    loop runs. One window exists at a time (getWindow); the platform window
    (FWSDLGLWindow) derives from this class and supplies the virtual
    operations.

    The constructor keeps argc and argv (the words after the program name)
    and reads the application's argument file: when that file opens, its
    words replace the arguments, split like a command line. The file's
    text and the word table live as long as the window.

    The window owns the program's input snapshot (getInput): the platform
    window fills it from its events, once per pass of the message loop,
    and every reader of input reads it (PInputSnapshot).

    onCreate runs once the final context exists: it starts the framework
    timer, starts the debug font renderer, makes the debug console when the
    application asks for one and runs the application's onInit, whose
    answer sets both initialised and running. update (one idle pass), render
    and resize do their work only while the window is initialised and
    running.

===============================================================================
*/
class FWWindow {
public:
    virtual ~FWWindow();

    virtual void* getWindowHandle() const = 0;
    virtual FWWindowSettings* getSettings() = 0;        // the window's copy; resize keeps the client size
    virtual VRDX::PGLContext* getGLContext() const = 0;    // null once the window is gone
    virtual bool makeCurrent() = 0;
    virtual void releaseCurrent() = 0;
    virtual void swapBuffers() = 0;
    // Seconds a frame should last when the swap does not keep the display's pace (headless), else 0.
    virtual double getFramePeriod() const { return 0.0; }

    // What the render interface is set up on: {window handle, context}.
    VRDX::PRenderWindowRecord getRenderWindowRecord() const { return {getWindowHandle(), getGLContext()}; }

    // Replaces the arguments with the words of the file; false (arguments kept) when it does not open.
    bool readArgsFile(const char* fileName);
    void update();
    void render();
    void resize(uint32_t width, uint32_t height);

    int getArgc() const { return argc; }
    char** getArgv() const { return argv; }
    bool isInitialised() const { return initialised; }
    bool isRunning() const { return running; }
    FWDebugConsole* getDebugConsole() { return debugConsole ? console.get() : nullptr; }
    VRDX::PInputSnapshot& getInput() { return input; }

    static FWWindow* getWindow();               // null while none exists

protected:
    FWWindow(int argc, char** argv, const FWApplicationSettings& applicationSettings);

    void onCreate(const FWApplicationSettings& applicationSettings);
    void releaseDebugText();                    // the debug font renderer's shutdown, once

    bool debugConsole = false;
    bool initialised = false;
    bool running = false;
    VRDX::PInputSnapshot input;

private:
    int argc;
    char** argv;
    std::unique_ptr<char[]> argsBuffer;         // the argument file's text, when it was read
    std::vector<char*> argsWords;               // argv points into it then
    std::unique_ptr<FWDebugConsole> console;
    bool debugTextStarted = false;
};
