#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/base/PResult.h"
#include "engine/core/platform/PMemory.h"

class PApplication;

/*
===============================================================================

    PApplicationScriptBuffer

    The text of a command script: the whole file in one engine-heap block
    with a zero byte after it, and the cursor at the next unread
    character. load reads the file through the engine's file streams (the
    engine must be started); setText takes a copy of bytes already in
    memory. The text ends at its first zero byte, wherever the file has
    one.

===============================================================================
*/
class PApplicationScriptBuffer {
public:
    PApplicationScriptBuffer() = default;
    virtual ~PApplicationScriptBuffer() = default;
    PApplicationScriptBuffer(const PApplicationScriptBuffer&) = delete;
    PApplicationScriptBuffer& operator=(const PApplicationScriptBuffer&) = delete;

    // False (nothing loaded) when the file does not open, a read fails, it is larger than the load size
    // limit (getLoadSizeLimit) or memory runs out; result (when given) then says which: PE_FILE_NOT_FOUND,
    // PE_UNKNOWN_ERROR, PE_OUT_OF_RANGE, PE_OUT_OF_MEMORY.
    bool load(const char* fileName, VRDX::PResult* result = nullptr);
    bool setText(const char* text, size_t length); // false without memory or for more than 4 GiB
    bool isLoaded() const { return data.get() != nullptr; }

    uint32_t getSize() const { return size; }   // with the zero byte
    const char* getCursor() const { return cursor; }
    const char* getText() const { return (const char*)data.get(); }

protected:
    bool take(void* block, size_t bytes);       // a block of bytes whose last is the zero byte

    VRDX::PMemoryHolder data;
    uint32_t size = 0;
    char* cursor = nullptr;
    char* end = nullptr;                        // the first zero byte
};

/*
===============================================================================

    PApplicationScript

    The commands a script may use: a handler and a name (at most 59
    characters) each, kept in the order they were added, for the
    application the script drives.

===============================================================================
*/
class PApplicationScript : public PApplicationScriptBuffer {
public:
    static constexpr size_t NAME_SIZE = 60;

    // The command's work on the application with the text between its parentheses; false ends the script.
    using Handler = bool (*)(PApplication* application, const char* arguments);

    struct Command {
        Handler handler;
        char name[NAME_SIZE];
    };

    explicit PApplicationScript(PApplication* application) : application(application) {}

    void addCommand(Handler handler, const char* name); // a longer name is cut to 59 characters
    uint32_t getCommandCount() const { return (uint32_t)commands.size(); }
    const Command& getCommand(uint32_t i) const { return commands[i]; }

protected:
    std::vector<Command> commands;
    PApplication* application;
};

/*
===============================================================================

    PApplicationScriptProxy

    The framework's command script: when the program's first argument is
    "@file", each rendered pass of the window runs one command of the file
    instead of the normal frame (PApplication::scriptedFrame).

    Script text: commands Name(arguments) separated by white space. The
    name runs from the command's first non-blank character to the first
    "(" after it; the arguments are the text between that "(" and the
    first ")" after the command's start, white space included. Names are
    compared without regard to ASCII case.

        RenderFrame(file)   new scratch frame, Render, and when the file
                            name is not empty the frame buffer saved as a
                            BMP file of that name; Render's answer
        Animate(seconds)    delta = seconds, elapsed += seconds, Animate;
                            the only clock of a scripted run
        Keypress(c)         keyPressed[c] = 1 for one CheckQuit (the
                            letter's case counts: Q quits, q does not),
                            and keyPressName the argument whole
        Mousepress(x,y)     a left-button click at (x, y) with zero
                            deltas for one CheckQuit
        StartFrame()        nothing
        CollectProfile()    nothing
        Quit()              quit = true

    runCommand parses and runs the next command; false ends the script: at
    its end, or for a command without "(" or ")" after it (both silently),
    a badly formed command (an empty name or a ")" before the "(", and
    arguments that do not read as the command's numbers or character:
    "Badly formed command ..."), an unknown name ("Unrecognised command
    name(arguments)") or a command that answered false. Numbers are read
    in the C locale whatever the process's locale is.

        std::unique_ptr<PApplicationScriptProxy> script = PApplicationScriptProxy::create(app, "run.txt");
        while (script != nullptr && script->runCommand()) {}

===============================================================================
*/
class PApplicationScriptProxy : public PApplicationScript {
public:
    explicit PApplicationScriptProxy(PApplication* application); // registers the framework's commands

    // A proxy with the file's text; null when the file cannot be read (or memory runs out), with load's
    // reason in result when it is given.
    static std::unique_ptr<PApplicationScriptProxy> create(PApplication* application, const char* fileName,
                                                           VRDX::PResult* result = nullptr);

    // The next command's name and arguments, each ended by a zero written into the text.
    bool parseCommand(char** name, char** arguments);
    bool runCommand();
    // The last command was read: nothing but white space follows it (runCommand answers false there).
    bool hasEnded() const { return ended; }

    // The commands.
    static bool renderFrame(PApplication* application, const char* arguments);
    static bool animate(PApplication* application, const char* arguments);
    static bool keypress(PApplication* application, const char* arguments);
    static bool mousepress(PApplication* application, const char* arguments);
    static bool startFrame(PApplication* application, const char* arguments);
    static bool collectProfile(PApplication* application, const char* arguments);
    static bool quit(PApplication* application, const char* arguments);

    // The numbers of Animate ("%f") and Mousepress ("%d,%d") in the C locale: leading white space, then
    // the number; false when there is none or an integer does not fit in 32 bits.
    static bool scanSeconds(const char* text, float* seconds);
    static bool scanPosition(const char* text, int32_t* x, int32_t* y);

private:
    bool ended = false;
};
