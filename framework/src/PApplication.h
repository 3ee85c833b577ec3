#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/base/PResult.h"
#include "engine/registration/PEngineRuntime.h"
#include "framework/src/FWApplication.h"
#include "framework/src/FWDebugConsole.h"
#include "framework/src/FWTimer.h"
#include "platform/gl/PGLContext.h"

namespace VRDX {
class PDatabase;
class PInputSnapshot;
class PRenderInterface;
} // namespace VRDX

class FWInputChannel;
class FWInputDevice;
class PApplicationScript;
class PApplicationScriptProxy;

// One step of the sample camera: turns about the pivot in radians, and moves along the view axis and in
// the view plane in units of the camera's distance to the pivot.
struct PSampleCameraMove {
    float yaw = 0.0f;
    float pitch = 0.0f;
    float dolly = 0.0f;
    float panX = 0.0f;
    float panY = 0.0f;
};

/*
===============================================================================

    PApplication

    The engine's application: it turns the window's calls into a fixed
    life cycle of steps that a concrete application overrides
    (InitApplication, InitScene, Animate, CheckQuit, Render, Resize,
    ReleaseScene, ReleaseApplication), starts and stops the engine, owns
    the OpenGL render interface, times the frames and prints which step
    failed.

    onInit (from the window, once its context exists): resets the state,
    takes the current directory (mediaPath is "file:" and that folder, or
    empty when it cannot be read), installs errorCallback and starts the
    engine (one worker per processor the process may run on, or as many as
    the environment's VRDX_WORKERS says, 0 to 64, 0 for none; a 16 MiB
    process buffer), with the program's own element types registered
    first when the application named their registration
    (setProgramTypes). A first argument "@file" is dropped from the
    arguments and, when the file can be read, makes the frame function the
    command script's (PApplicationScript.h). Then Init: InitApplication,
    the render interface (unless InitApplication made one), InitScene,
    and postInit, which restarts the clock so that the first frame
    measures from the end of initialisation. Last the framework mouse
    (window-relative, channels x, y and its three buttons), the first pad
    (eight channels) and the first keyboard are taken.

    Input: the key tables (keyPressed, keyDown) are the character keys of
    the window's input snapshot (taken in initPlatform), read each frame
    through the framework keyboard's character table; the pad and the
    mouse come through the framework devices, which read the same
    snapshot.

    Frame, one per rendered pass: Resize on the very first frame; the
    keyboard and pad sampled; CheckQuit; the frame time from the window's
    frame-start mark (delta, elapsed); framesPerSecond once more than 2.0
    seconds have gathered; Animate; a pending Resize; a new frame of the
    engine's scratch memory; Render. A step that fails prints

        PApplication::Frame: App failed during Animate with error: "<the engine's last error report>"

    (likewise Resize and Render) and ends the program: a false frame sets
    quit, and quit makes onIdle answer false.

    An unscripted run whose window swaps without waiting for a display
    (headless) is paced to the display's rate after each frame (onRender,
    FWFramePacer); a scripted run is never paced.

    onShutdown (from the window, after a successful onInit): Cleanup runs
    ReleaseScene, deletes the render interface (renderInterface reads
    null from then on), ReleaseApplication, deletes every unpinned
    database that nothing references, and stops the engine.

    Render's default clears with the interface's clear colour and draws
    sceneDatabase when the application has set one (renderSceneDatabase:
    the portal-aware database render, each root through its own camera,
    every pass). After the scene is set up every shader and data source
    is bound to the render interface once (bindAllShadersAndSources).
    The sample camera (onIdle's mouse and pad input, updateSampleCamera)
    moves the first enabled camera of each of the scene's roots: the left
    button orbits it about the world's origin, the right dollies, the
    middle pans; with a pad, one stick orbits, the other pans and buttons
    14 and 15 dolly.

        class cViewer : public PApplication {
            bool InitScene() override { ...load a scene...; sceneDatabase = scene; return true; }
            bool Animate() override { updateSampleCamera(1.0f); return true; }
        };
        int main(int argc, char** argv) {
            cViewer viewer;
            return FWMain(argc, argv);
        }

===============================================================================
*/
class PApplication : public FWApplication {
public:
    static constexpr int32_t DIRECTORY_SIZE = 1024;
    static constexpr int32_t PRINT_BUFFER_SIZE = 16384;
    static constexpr int32_t MOUSE_CHANNEL_COUNT = 5;
    static constexpr int32_t PAD_CHANNEL_COUNT = 8;
    static constexpr int32_t PAD_BUTTON_COUNT = 16;

    PApplication();
    ~PApplication() override;

    bool onInit(int argc, char** argv) override;
    void onShutdown() override;
    bool onIdle() override;
    void onRender() override;                   // the frame function; false sets quit
    void onResize(const FWWindowSettings& settings) override;

    // The life-cycle steps. The defaults answer true; CheckQuit sets quit while keyPressed holds 'Q';
    // Render and Resize work with the render interface when there is one.
    virtual bool InitApplication(char** argv, int argc);
    virtual bool InitScene();
    virtual bool Animate();
    virtual bool CheckQuit();
    virtual bool Render();
    virtual bool Resize();
    virtual bool ReleaseScene();
    virtual bool ReleaseApplication();
    virtual void printMessage(const char* a, const char* b); // "a : b"
    virtual float getPadAxis(int32_t i);                     // pad axes 0..3, else 0
    virtual uint32_t getPadButtons(int32_t i);               // raw of pad channels 4..7, else 0
    virtual bool isKeyDown(int32_t code);                    // pad button codes 10..25: always false
    virtual bool wasKeyPressed(int32_t code);                // pad button codes 10..25
    // The program's own commands beside the framework's, added when a script runs, before Init; none here.
    virtual void addScriptCommands(PApplicationScript& script);

    bool Init(char** argv, int argc);
    bool postInit();
    bool Frame();
    bool scriptedFrame();
    bool Cleanup();

    // A new OpenGL render interface from the engine heap; null when memory runs out.
    static VRDX::PRenderInterface* createRenderInterface();
    // The frame buffer as a bottom-up 24-bit BMP file, written atomically: 1 null name, 21 no render
    // interface, 13 out of memory, the interface's failure to report or read the frame buffer (nothing is
    // written then), or the file's failure (the old file stays as it was).
    VRDX::PResult saveScreenshot(const char* fileName);
    // Formats into 16,384 characters (cut beyond) for the engine's print channel.
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The engine's error callback while the application runs: prints the report and a new line.
    static VRDX::PResult errorCallback(const char* report, const char* file, int line, const char* function);

    // The shared slot memory of the animation network instances, sized for the largest instance.
    bool allocateAnimationSlotMemory();

    // The sample camera: when camera input changed and there is a scene, moves the first enabled camera
    // of each of its roots by the mouse (and pad) input of this pass.
    void updateSampleCamera(float orbitScale);
    PSampleCameraMove getSampleCameraMove(float orbitScale) const;

    bool isQuitting() const { return quit; }
    // The run went well so far: onInit succeeded, no step failed and a script ran to its end or to Quit. A
    // program's exit code.
    bool hasSucceeded() const { return initialisedWell && !failed; }
    VRDX::PRenderInterface* getRenderInterface() const { return renderInterface; }
    VRDX::PDatabase* getSceneDatabase() const { return sceneDatabase; }
    const char* getMediaPath() const { return mediaPath; }
    const char* getCurrentDirectory() const { return currentDirectory; }
    bool isScripted() const { return frameFunction == &PApplication::scriptedFrame; }
    uint32_t getFrameCount() const { return frameCount; }
    double getElapsed() const { return elapsed; }
    double getDelta() const { return delta; }
    float getFramesPerSecond() const { return framesPerSecond; }
    bool wasFramesPerSecondUpdated() const { return framesPerSecondUpdated; }

protected:
    friend class PApplicationScriptProxy;

    // The registration of the program's own element types, run by every engine start between the engine's
    // modules and its initialize; a concrete application names it in its constructor.
    void setProgramTypes(VRDX::PProgramTypesFunction registerTypes) { engine.setProgramTypes(registerTypes); }
    // The name the program's own messages start with (a concrete application names itself; the text is kept
    // by pointer).
    void setProgramName(const char* name) { programName = name != nullptr ? name : "program"; }

    // Draws sceneDatabase with its sample camera into the scene that Render began.
    void renderSceneDatabase();
    // Binds every database's shaders and data sources to the render interface once the scene is set up.
    VRDX::PResult bindAllShadersAndSources();
    // Moves the first enabled camera of each root of sceneDatabase about the world's origin; the number of
    // cameras moved.
    uint32_t moveSceneCameras(const PSampleCameraMove& move);

    void initPlatform();
    void paceFrame();
    void sampleInput();
    void attachInputChannels();
    void detachInputChannels();
    const char* getLastErrorText() const;

    bool quit = false;
    const char* programName = "program";
    bool initialisedWell = false;
    bool failed = false;
    std::unique_ptr<PApplicationScriptProxy> scriptProxy;
    char mediaPath[5 + DIRECTORY_SIZE] = "";    // "file:" and currentDirectory, or empty
    char currentDirectory[DIRECTORY_SIZE] = "";
    uint8_t keyPressed[256] = {};
    const char* keyPressName = nullptr;         // a script's Keypress argument whole, for that CheckQuit alone
    uint8_t keyDown[256] = {};
    uint8_t padPressedLatch[PAD_BUTTON_COUNT] = {};
    uint8_t padPressed[PAD_BUTTON_COUNT] = {};
    uint8_t padDown[PAD_BUTTON_COUNT] = {};
    bool mouseOrbit = false;
    bool mouseDolly = false;
    bool mousePan = false;
    bool cameraInputChanged = false;
    bool resizePending = false;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t mouseDeltaX = 0;
    int32_t mouseDeltaY = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t frameCount = 0;
    uint8_t invertPadY = 0;
    uint8_t padLayout = 0;
    uint8_t padCamera = 1;
    uint8_t autoCreateRenderInterface = 1;
    uint8_t autoBindShaders = 1;
    uint8_t autoAnimationMemory = 1;
    double elapsed = 0.0;
    double delta = 0.0;
    double startTime = 0.0;
    VRDX::PDatabase* sceneDatabase = nullptr;
    VRDX::PRenderInterface* renderInterface = nullptr;  // owned: engine heap
    void* animationSlotMemory = nullptr;        // engine heap; none until animation instances exist
    VRDX::PRenderWindowRecord windowRecord;
    VRDX::PRenderWindowRecord* platformHandle = nullptr;
    bool (PApplication::*frameFunction)() = &PApplication::Frame;
    FWInputChannel* mouseChannels[MOUSE_CHANNEL_COUNT] = {};
    FWInputChannel* padChannels[PAD_CHANNEL_COUNT] = {};
    FWInputDevice* mouseDevice = nullptr;
    FWInputDevice* keyboardDevice = nullptr;
    FWInputDevice* padDevice = nullptr;
    VRDX::PInputSnapshot* inputSnapshot = nullptr; // the window's; null without a window
    FWNullDebugFontRenderer debugFont;
    float framesPerSecond = 0.0f;
    bool framesPerSecondUpdated = false;
    uint32_t frameRateFrames = 0;               // frames and seconds gathered towards the next rate
    float frameRateTime = 0.0f;
    FWFramePacer pacer;                         // unscripted frames where nothing else paces them
    FWMonotonicClock pacingClock;

private:
    VRDX::PEngineRuntime engine;                // started by onInit, stopped by Cleanup
    static constexpr long MAX_WORKERS_FROM_ENVIRONMENT = 64;
    // VRDX_WORKERS as a worker count; -1 (one per processor) when unset, or, with a printed line, not a count.
    int32_t workerCountFromEnvironment();
};
