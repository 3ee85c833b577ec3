#pragma once

#include <cstdint>

/*
===============================================================================

    FWWindowSettings

    How the application wants its window: a size preset (mode) or, for
    mode 0, the explicit client size, the back buffer's bit counts and two
    switches. The window keeps its own copy, with the size resolved from
    the preset; that copy holds the current client size afterwards.

    Presets: 1 and 2 are 720x480, 3 and 4 720x576, 5, 8 and 9 1280x720,
    6, 7 and 10 1920x1080. A mode that names no preset is taken like mode 0.

===============================================================================
*/
struct FWWindowSettings {
    uint32_t mode = 5;
    uint32_t width = 1280;
    uint32_t height = 720;
    uint32_t colourBits = 24;
    uint32_t alphaBits = 8;
    uint32_t depthBits = 24;
    uint32_t stencilBits = 8;
    uint8_t multisample = 0;                    // try 4, then 2 samples
    uint8_t fullscreen = 0;                     // borderless window of exactly the client size

    // The preset's size; false for mode 0 and for a mode that names no preset.
    static bool getPresetSize(uint32_t mode, uint32_t* width, uint32_t* height);
    // This record with width and height taken from the preset when the mode names one.
    FWWindowSettings resolved() const;
};

/*
===============================================================================

    FWApplicationSettings

    What the window reads from the application besides the window
    settings: whether it keeps a debug console, its caption and the name
    of the argument file whose words replace the command line. Both texts
    hold at most 255 characters and always end in a zero.

===============================================================================
*/
struct FWApplicationSettings {
    static constexpr int TEXT_SIZE = 256;

    uint8_t debugConsole = 1;
    char title[TEXT_SIZE] = "Sample Framework";
    char argsFile[TEXT_SIZE] = "fwArgs.txt";

    void setTitle(const char* text);            // cut to 255 characters
    void setArgsFile(const char* name);         // cut to 255 characters
};

/*
===============================================================================

    FWApplication

    The application as the window sees it: the two settings records and
    the virtual operations the window drives. The constructor fills the
    settings with their defaults and makes the object the one application
    (getApplication); the window and its message handling find it there.

    The window calls onInit once its context exists (its answer decides
    whether the program runs), onIdle and onRender on every pass of the
    message loop, onResize when the client size changed, onActivate and
    onDeactivate as the window gains and loses the user, onChar for each
    typed character, and onShutdown when the window closes after a
    successful onInit. Before it handles any message it calls onChar(-1):
    a character is pending only until the next message.

    Construct the application inside main, never as a static object: its
    settings may start SDL (PSDLDisplay::changeMode), which must not run
    before main.

        class cSample : public FWApplication {
            void onRender() override { ... }
            void onResize(const FWWindowSettings& settings) override { ... }
        };
        int main(int argc, char** argv) {
            cSample application;
            return FWMain(argc, argv);
        }

===============================================================================
*/
class FWApplication {
public:
    FWApplication();
    virtual ~FWApplication();                   // stops being the application
    FWApplication(const FWApplication&) = delete;
    FWApplication& operator=(const FWApplication&) = delete;

    virtual bool onInit(int argc, char** argv);
    virtual void onShutdown();
    virtual bool onIdle();
    virtual void onActivate();
    virtual void onDeactivate();
    virtual void onChar(char c);
    virtual bool getChar(char* out);
    virtual void onRender() = 0;
    virtual void onResize(const FWWindowSettings& settings) = 0;

    FWWindowSettings& getWindowSettings() { return windowSettings; }
    FWApplicationSettings& getApplicationSettings() { return applicationSettings; }

    static FWApplication* getApplication();     // null while none exists

protected:
    FWWindowSettings windowSettings;
    FWApplicationSettings applicationSettings;
};
