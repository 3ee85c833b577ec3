#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/src/FWApplication.h"
#include "platform/input/PSDLEvents.h"
#include "testing/TextJoin.h"

namespace FWTesting {

/*
===============================================================================

    RecordingApplication

    An application that writes every call the window makes into a log
    ("char -1", "char x", "activate", "resize 160x120", ...), counts them,
    and runs a test's action on a chosen idle pass. A small mode-0 window
    without console or argument file unless the test says otherwise.

===============================================================================
*/
class RecordingApplication : public FWApplication {
public:
    RecordingApplication() {
        windowSettings.mode = 0;
        windowSettings.width = 160;
        windowSettings.height = 120;
        applicationSettings.debugConsole = 0;
        applicationSettings.setArgsFile("");
        applicationSettings.setTitle("framework test");
    }

    // Counts, copies the arguments and logs before it answers, so an init that is told to fail
    // still shows up as one init.
    bool onInit(int argc, char** argv) override {
        inits++;
        for (int i = 0; i < argc; i++) {
            arguments.emplace_back(argv[i]);
        }
        log.push_back("init");
        return initAnswer;
    }
    void onShutdown() override {
        shutdowns++;
        log.push_back("shutdown");
    }
    bool onIdle() override {
        // Counted before the lookup, so the first pass is number 1, not 0.
        idles++;
        if (const auto action = onIdlePass.find(idles); action != onIdlePass.end()) {
            action->second();
        }
        // Turns a loop that never stops into a failed test: from pass 201 on, a quit event is
        // queued.
        if (idles > 200) {
            ADD_FAILURE() << "the loop did not end";
            SDL_Event close = {};
            close.type = SDL_QUIT;
            SDL_PushEvent(&close);
        }
        // With idleFalseAt = 2, pass 1 answers true and pass 2 false. The default of -1 never
        // matches, because the count starts at 1.
        return idles != idleFalseAt;
    }
    void onActivate() override { log.push_back("activate"); }
    void onDeactivate() override { log.push_back("deactivate"); }
    void onChar(char c) override { log.push_back(c == -1 ? std::string("char -1") : std::string("char ") + c); }
    void onRender() override { renders++; }
    void onResize(const FWWindowSettings& settings) override {
        log.push_back(VRDX::Testing::join("resize ", settings.width, "x", settings.height));
    }

    // The log without the "char -1" entries.
    std::vector<std::string> calls() const {
        std::vector<std::string> kept;
        for (const std::string& entry : log) {
            if (entry != "char -1") {
                kept.push_back(entry);
            }
        }
        return kept;
    }

    bool initAnswer = true;
    int idleFalseAt = -1;
    // The action runs inside onIdle, so an event it pushes waits for the next pump.
    std::map<int, std::function<void()>> onIdlePass;
    std::vector<std::string> log;
    std::vector<std::string> arguments;
    int inits = 0;
    int shutdowns = 0;
    int idles = 0;
    int renders = 0;
};

// The two data values matter for size changes, where they carry the new width and height; other
// kinds leave them 0.
inline void pushWindowEvent(uint8_t kind, int32_t data1 = 0, int32_t data2 = 0) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
}

inline void pushEventOfType(uint32_t type) {
    SDL_Event event = {};
    event.type = type;
    SDL_PushEvent(&event);
}

// Fills in the scancode but leaves the key symbol 0, so the receiver has to work from the
// scancode.
inline void pushKey(SDL_Scancode code, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    SDL_PushEvent(&event);
}

inline void pushText(const char* text) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    // Cuts text that is too long for the event's fixed buffer and still ends it with a zero.
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    SDL_PushEvent(&event);
}

// The relative motion is given separately and not worked out from earlier positions.
inline void pushMouseMotion(int32_t x, int32_t y, int32_t dx = 0, int32_t dy = 0) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    SDL_PushEvent(&event);
}

inline void pushMouseButton(uint8_t button, bool down, int32_t x, int32_t y) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

} // namespace FWTesting
