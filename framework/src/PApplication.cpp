/*
 * Carries an application through its run: onInit starts the engine, prepares application, render
 * interface and scene, and attaches the input channels. After that the window's passes call
 * onIdle, which turns input into camera state, and onRender, which calls either Frame or
 * scriptedFrame as chosen in onInit. Frame samples the keys and pad buttons that the next onIdle
 * reads, so those reach it one pass later. A frame that answers false sets quit, and the following
 * onIdle ends the run. Cleanup takes things down, both after a failed Init and from onShutdown.
 */
#include "framework/src/PApplication.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSlot.h"
#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/startup/PProcessBuffer.h"
#include "engine/core/types/PEngineSettings.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/tools/PCameraControls.h"
#include "engine/scene/traversal/PVisitorFindCamera.h"
#include "framework/src/FWInput.h"
#include "framework/src/FWTimer.h"
#include "framework/src/FWWindow.h"
#include "framework/src/PApplicationScript.h"
#include "platform/input/PInputSnapshot.h"
#include "platform/files/PWholeFile.h"

using VRDX::PResult;

// The mouse's channels: x, y and its left, middle and right buttons.
static const int32_t mouseChannelIds[PApplication::MOUSE_CHANNEL_COUNT] = {0, 1, FW_MOUSE_LEFT, FW_MOUSE_MIDDLE,
                                                                           FW_MOUSE_RIGHT};
// The pad's channels: four axes with a dead zone, then four that getPadButtons reads.
static const int32_t padChannelIds[PApplication::PAD_CHANNEL_COUNT] = {0, 1, 3, 4, 6, 7, 8, 9};
static constexpr float PAD_DEAD_ZONE = 0.1f;
// Pad buttons that dolly the sample camera in and out.
static constexpr int32_t PAD_DOLLY_IN = 14;
static constexpr int32_t PAD_DOLLY_OUT = 15;

PApplication::PApplication() {
    windowSettings.multisample = 1;
    // The window's constructor reads the argument file named in the settings it is given, before
    // onCreate calls onInit, so a name set only in onInit would come too late.
    applicationSettings.setArgsFile("sampleArg.txt");
}

PApplication::~PApplication() = default;

void PApplication::print(const char* format, ...) {
    char text[PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    // Text longer than the buffer is cut at PRINT_BUFFER_SIZE - 1 characters and still ends in a
    // null.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    VRDX::print(text);
}

PResult PApplication::errorCallback(const char* report, const char*, int, const char*) {
    print("%s\n", report);
    return VRDX::PE_NO_ERROR;
}

const char* PApplication::getLastErrorText() const {
    return VRDX::getLastErrorReport();
}

// Must run before Init, which hands platformHandle to the render interface. Without a window the
// record is empty and the snapshot null, and sampleInput then leaves the key tables alone.
void PApplication::initPlatform() {
    FWWindow* window = FWWindow::getWindow();
    windowRecord = window != nullptr ? window->getRenderWindowRecord() : VRDX::PRenderWindowRecord{};
    inputSnapshot = window != nullptr ? &window->getInput() : nullptr;
    // Points at a member, so the record stays valid as long as this object does.
    platformHandle = &windowRecord;
    if (VRDX::PPlatform::getCurrentDirectory(currentDirectory, sizeof(currentDirectory)) != VRDX::PE_NO_ERROR) {
        currentDirectory[0] = '\0';
    }
    // Stays empty when the directory is unknown, so that no path consists of the bare prefix.
    mediaPath[0] = '\0';
    if (currentDirectory[0] != '\0') {
        std::snprintf(mediaPath, sizeof(mediaPath), "file:%s", currentDirectory);
    }
}

// Why a command script could not be read: the system's words for a file that does not open, else the load's.
static void describeUnreadableScript(const char* path, PResult result, char* text, size_t size) {
    char buffer[128] = "";
    const char* reason = VRDX::PError::getErrorString(result);
    struct stat info = {};
    // This result is looked into further: stat fails for a missing path, the mode shows a
    // directory, and access shows a file without read permission. When none of these applies, the
    // load's own words stand.
    if (result == VRDX::PE_FILE_NOT_FOUND) {
        if (stat(path, &info) != 0) {
            // This strerror_r returns the text, which need not lie in buffer, so the returned
            // pointer is what counts.
            reason = strerror_r(errno, buffer, sizeof(buffer));
        } else if (S_ISDIR(info.st_mode)) {
            reason = strerror_r(EISDIR, buffer, sizeof(buffer));
        } else if (access(path, R_OK) != 0) {
            reason = strerror_r(errno, buffer, sizeof(buffer));
        }
    } else if (result == VRDX::PE_OUT_OF_RANGE) {
        std::snprintf(buffer, sizeof(buffer), "larger than the load size limit of %llu bytes",
                      (unsigned long long)VRDX::getLoadSizeLimit());
        reason = buffer;
    }
    // reason may point into the local buffer, so the words are copied out before it goes.
    std::snprintf(text, size, "%s", reason);
}

// Answers -1 when the variable is unset, empty or no valid count; engine.setWorkerCount receives
// that value as it is. "8" gives 8 and "0" gives 0, while "8x" is refused because the parse stops
// at the x, and "-1" because it is below 0.
int32_t PApplication::workerCountFromEnvironment() {
    const char* text = getenv("VRDX_WORKERS");
    if (text == nullptr || text[0] == '\0') {
        return -1;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise look like a bad count.
    errno = 0;
    const long count = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || count < 0 || count > MAX_WORKERS_FROM_ENVIRONMENT) {
        print("PApplication::onInit: VRDX_WORKERS=\"%.32s\" is no count from 0 to %d; one worker per processor\n", text,
              (int)MAX_WORKERS_FROM_ENVIRONMENT);
        return -1;
    }
    return (int32_t)count;
}

// Sets the run's state back to its beginning before any step that can fail. The engine then comes
// up before the script, since the script's failure path stops it again, and the script before
// Init, which must not see the script's word among its arguments.
bool PApplication::onInit(int argc, char** argv) {
    quit = false;
    initialisedWell = false;
    failed = false;
    mouseOrbit = mouseDolly = mousePan = false;
    cameraInputChanged = false;
    resizePending = true;
    mouseX = mouseY = mouseDeltaX = mouseDeltaY = 0;
    FWWindow* window = FWWindow::getWindow();
    // Without a window the size comes from the application's own settings.
    const FWWindowSettings* settings = window != nullptr ? window->getSettings() : &windowSettings;
    width = (int32_t)settings->width;
    height = (int32_t)settings->height;
    elapsed = 0.0;
    frameCount = 0;
    sceneDatabase = nullptr;
    renderInterface = nullptr;
    std::memset(keyPressed, 0, sizeof(keyPressed));
    std::memset(keyDown, 0, sizeof(keyDown));
    std::memset(padPressedLatch, 0, sizeof(padPressedLatch));
    std::memset(padPressed, 0, sizeof(padPressed));
    std::memset(padDown, 0, sizeof(padDown));
    scriptProxy.reset();
    framesPerSecond = 0.0f;
    framesPerSecondUpdated = false;
    frameRateFrames = 0;
    frameRateTime = 0.0f;
    applicationSettings.setTitle("FrameworkSample");

    // Taken before the engine starts, so that postInit can measure how long initialisation took.
    startTime = FWTimer::getSeconds();
    initPlatform();

    // The engine with one worker per processor this process may run on (or VRDX_WORKERS of them) and a 16 MiB
    // process buffer.
    engine.setWorkerCount(workerCountFromEnvironment());
    const PResult started = engine.start(errorCallback);
    if (started != VRDX::PE_NO_ERROR) {
        // A start-up step that failed without a report still names its code.
        const char* report = getLastErrorText();
        print("PApplication::onInit: Error initializing VRDX with error: \"%s\"\n",
              report[0] != '\0' ? report : VRDX::PError::getErrorString(started));
        return false;
    }
    // A missing process buffer is reported, but the run goes on without it.
    if (VRDX::getProcessBufferSize() == 0) {
        print("PApplication::onInit: Unable to allocate process buffer memory\n");
    }

    frameFunction = &PApplication::Frame;
    pacer.reset();
    // argv holds the words after the program name. With "@run.txt" and "fast", the script is
    // run.txt, and Init receives only "fast" with a count of 1.
    if (argc > 0 && argv != nullptr && argv[0] != nullptr && argv[0][0] == '@') {
        // A script that cannot be read ends the run: the frames it asked for would never come.
        PResult loaded = VRDX::PE_NO_ERROR;
        scriptProxy = PApplicationScriptProxy::create(this, argv[0] + 1, &loaded);
        if (scriptProxy == nullptr) {
            char reason[256];
            describeUnreadableScript(argv[0] + 1, loaded, reason, sizeof(reason));
            print("%s: the command script \"%s\" could not be read: %s\n", programName, argv[0] + 1, reason);
            engine.stop();                      // no step of the application ran yet: none to release
            return false;
        }
        addScriptCommands(*scriptProxy);
        frameFunction = &PApplication::scriptedFrame;
        argv++;
        argc--;
    }

    if (!Init(argv, argc)) {
        (void)Cleanup(); // the release steps' own failures change nothing here: initialisation failed
        scriptProxy.reset();
        return false;
    }
    // Channels are attached only once Init has succeeded, so the failure paths above have none to
    // detach.
    attachInputChannels();
    initialisedWell = true;
    return true;
}

// A device that is not found leaves its channels null, and the readers test for that instead of
// asking for the device again.
void PApplication::attachInputChannels() {
    mouseDevice = FWInputDevice::find(FWInputDevice::MOUSE, 0);
    if (FWMouseDevice* mouse = dynamic_cast<FWMouseDevice*>(mouseDevice)) {
        // Asked for before the channels are added.
        mouse->setWindowRelative(true);
    }
    for (int32_t i = 0; i < MOUSE_CHANNEL_COUNT; i++) {
        mouseChannels[i] = mouseDevice != nullptr ? mouseDevice->addChannel(mouseChannelIds[i]) : nullptr;
    }
    padDevice = FWInputDevice::find(FWInputDevice::PAD, 0);
    for (int32_t i = 0; i < PAD_CHANNEL_COUNT; i++) {
        padChannels[i] = padDevice != nullptr ? padDevice->addChannel(padChannelIds[i]) : nullptr;
        // Only the first four pad channels are stick axes; the remaining four are read as raw
        // values, where a dead zone has no place.
        if (padChannels[i] != nullptr && i < 4) {
            padChannels[i]->deadZone = PAD_DEAD_ZONE;
        }
    }
    keyboardDevice = FWInputDevice::find(FWInputDevice::KEYBOARD, 0);
}

// The loops take the array slots by reference, so each slot itself becomes null. The device
// pointers are cleared last because removeChannel needs them, and a second call finds nothing to
// remove.
void PApplication::detachInputChannels() {
    for (FWInputChannel*& channel : mouseChannels) {
        if (channel != nullptr && mouseDevice != nullptr) {
            mouseDevice->removeChannel(channel);
        }
        channel = nullptr;
    }
    for (FWInputChannel*& channel : padChannels) {
        if (channel != nullptr && padDevice != nullptr) {
            padDevice->removeChannel(channel);
        }
        channel = nullptr;
    }
    mouseDevice = keyboardDevice = padDevice = nullptr;
}

// The order matters: InitApplication may supply its own render interface, InitScene can count on
// one being there if one is to be created, and postInit looks at what InitScene loaded. The first
// step that fails ends the sequence, and onInit then calls Cleanup.
bool PApplication::Init(char** argv, int argc) {
    if (!InitApplication(argv, argc)) {
        print("PApplication::Init: App failed during InitApplication with error: \"%s\"\n", getLastErrorText());
        return false;
    }
    // An interface already made by InitApplication is kept, and it is not given the platform
    // handle here.
    if (renderInterface == nullptr && autoCreateRenderInterface != 0) {
        renderInterface = createRenderInterface();
        if (renderInterface == nullptr) {
            return false;
        }
        renderInterface->initialiseContext(platformHandle);
    }
    if (!InitScene()) {
        print("PApplication::Init: App failed during InitScene with error: \"%s\"\n", getLastErrorText());
        return false;
    }
    return postInit();
}

bool PApplication::postInit() {
    if (renderInterface != nullptr && autoBindShaders != 0 && bindAllShadersAndSources() != VRDX::PE_NO_ERROR) {
        return false;
    }
    if (autoAnimationMemory != 0 && !allocateAnimationSlotMemory()) {
        return false;
    }
    // Ends the initialisation time and starts the run's time. If startTime was 5.0 and the mark
    // falls at 7.5, delta becomes 2.5, startTime 7.5 and elapsed 0; a first frame marked at 7.52
    // then gets a delta of 0.02 instead of counting the loading time.
    FWTimer::markFrameStart();
    const double now = FWTimer::getFrameStartSeconds();
    const double t = now - startTime;
    delta = t - elapsed;
    startTime = now;
    elapsed = 0.0;
    return true;
}

bool PApplication::allocateAnimationSlotMemory() {
    // Room for the largest need of any animation network instance of any database: each instance lays its
    // buffers from the start of the memory, one after another.
    uint32_t entries = 0;
    // Id 0 both starts the walk and ends it. Only databases present at this moment are measured,
    // so this has to follow the loading of the scene.
    for (VRDX::PDatabaseKey id = VRDX::PLinkResolver::getNextDatabaseId(0); id != 0;
         id = VRDX::PLinkResolver::getNextDatabaseId(id)) {
        VRDX::PDatabase* database = VRDX::PLinkResolver::findDatabase(id);
        if (database == nullptr) {
            continue;
        }
        for (VRDX::PDatabase::TypeIterator it(database, &VRDX::PAnimationNetworkInstance::staticType);
             it.get() != nullptr; it.next()) {
            const uint32_t need =
                static_cast<VRDX::PAnimationNetworkInstance*>(it.get())->getSlotBufferSize();
            // Instances share the memory, so the largest need counts and not the sum: needs of 40,
            // 96 and 12 entries give 96.
            entries = need > entries ? need : entries;
        }
    }
    // The old memory is withdrawn before it is freed, so the instances are not left with a pointer
    // to freed memory.
    VRDX::PAnimationNetworkInstance::setSlotBufferMemory(nullptr, 0);
    VRDX::PMemory::free(animationSlotMemory);
    animationSlotMemory = nullptr;
    // With no instance, or none that needs entries, having no memory counts as success.
    if (entries == 0) {
        return true;
    }
    // The count is widened before the multiplication, so the byte size is not worked out in 32
    // bits.
    animationSlotMemory =
        VRDX::PMemory::allocateAligned((size_t)entries * sizeof(VRDX::PAnimationSlotValue), 128);
    if (animationSlotMemory == nullptr) {
        return false;
    }
    VRDX::PAnimationNetworkInstance::setSlotBufferMemory(animationSlotMemory, entries);
    return true;
}

VRDX::PRenderInterface* PApplication::createRenderInterface() {
    return VRDX::PMemory::create<VRDX::PCoreGLRenderInterface>();
}

PResult PApplication::bindAllShadersAndSources() {
    return VRDX::Extra::bindAllShadersAndSources(renderInterface);
}

// Each root draws through its own first camera (the one the sample camera moves), only the zones that camera
// stands in and what their portals show. A database still linking, or a render interface without a shader
// layer yet, draws nothing this frame; neither ends the program.
void PApplication::renderSceneDatabase() {
    (void)VRDX::Extra::renderDatabaseWithPortals(sceneDatabase->getId(), renderInterface, (uint32_t)width,
                                                 (uint32_t)height, 0xFFFFFFFFu, nullptr, nullptr);
}

// Applies one move to the first camera found under each scene root and answers how many cameras
// moved. Roots that are no node, or hold no camera, are skipped and not counted.
uint32_t PApplication::moveSceneCameras(const PSampleCameraMove& move) {
    // The sample camera turns about the world's origin; dolly and pan go in steps of the camera's distance
    // to it, so that they feel the same near and far.
    const VRDX::PVector3 pivot(0.0f);
    uint32_t moved = 0;
    for (VRDX::PSceneEntry* scene = sceneDatabase->getFirstScene(); scene != nullptr; scene = scene->next) {
        VRDX::PNode* root = VRDX::castTo<VRDX::PNode>(scene->root);
        VRDX::PVisitorFindCamera visitor(true);
        if (root == nullptr || visitor.search(root) == nullptr) {
            continue;
        }
        VRDX::PCameraNode* camera = visitor.found;
        // The distance below is read from the world matrix, so the matrix has to be current first.
        camera->updateWorldMatrix();
        float distance = (camera->getWorldMatrix().getCol(3).getXYZ() - pivot).length();
        // At the pivot the distance is 0, which would scale dolly and pan to nothing and hold the
        // camera there, so 1 is used instead. Written this way round, the test also catches NaN.
        // At a distance of 10, a dolly of 0.02 moves the camera by 0.2.
        if (!(distance > 0.0f)) {
            distance = 1.0f;
        }
        // None of the three fails for a camera.
        (void)VRDX::Extra::orbitCamera(camera, pivot, move.yaw, move.pitch);
        (void)VRDX::Extra::dollyCamera(camera, move.dolly * distance);
        (void)VRDX::Extra::panCamera(camera, move.panX * distance, move.panY * distance);
        // Once after all three moves, so that the view follows the final position.
        camera->updateViewMatrices();
        moved++;
    }
    return moved;
}

// Goes backwards through the initialisation: slot memory, scene, render interface, application,
// databases, engine. A release step that answers false ends it there, and the later steps do not
// run.
bool PApplication::Cleanup() {
    // Withdrawn before the free, as in allocateAnimationSlotMemory.
    VRDX::PAnimationNetworkInstance::setSlotBufferMemory(nullptr, 0);
    VRDX::PMemory::free(animationSlotMemory);
    animationSlotMemory = nullptr;
    if (!ReleaseScene()) {
        return false;
    }
    // The application's objects may still hold the interface: from here on they read null.
    VRDX::PRenderInterface* released = renderInterface;
    renderInterface = nullptr;
    VRDX::PMemory::destroy(released);
    if (!ReleaseApplication()) {
        return false;
    }
    sceneDatabase = nullptr;
    if (engine.isStarted()) {
        // Unpinning comes before the deletions, and both come before the engine stops. The loop
        // goes on until a call finds no further database to delete.
        VRDX::PLinkResolver::unpinAllDatabases();
        while (VRDX::PLinkResolver::deleteUnreferencedDatabase()) {
        }
    }
    engine.stop();
    return true;
}

void PApplication::onShutdown() {
    (void)Cleanup(); // nothing is left to tell: the window goes next
    // The script and the channels go after Cleanup, so they still exist while the application's
    // release steps run.
    scriptProxy.reset();
    detachInputChannels();
}

// Refreshes the key and pad button tables once per normal frame. The pressed tables are written
// only when a state changes, so an entry that a reader clears stays clear until that key or button
// changes again.
void PApplication::sampleInput() {
    if (keyboardDevice != nullptr && inputSnapshot != nullptr) {
        for (int32_t c = 0; c < 256; c++) {
            // The key tables are indexed by character. Characters from 128 up have no key code
            // here and read as not pressed.
            const int32_t key = c < 128 ? FWCharacterToKeyCode((uint8_t)c) : 0;
            const uint8_t state = key != 0 && inputSnapshot->isKeyDown(FWKeyboardDevice::getScancode(key)) ? 1 : 0;
            if (state != keyDown[c]) {
                keyPressed[c] = state;
            }
            keyDown[c] = state;
        }
    }
    if (padDevice != nullptr) {
        for (int32_t i = 0; i < PAD_BUTTON_COUNT; i++) {
            // The edge is taken from wasPressed and kept apart from padDown, which holds the plain
            // button state.
            const uint8_t state = padDevice->wasPressed(FW_BUTTON_FIRST + i) ? 1 : 0;
            if (state != padPressed[i]) {
                padPressedLatch[i] = state;
            }
            padPressed[i] = state;
            padDown[i] = padDevice->isButtonDown(FW_BUTTON_FIRST + i) ? 1 : 0;
        }
    }
}

// Runs one normal frame: input first, so that CheckQuit and Animate see current keys, then timing,
// Animate, a pending Resize, and Render. False ends the run; failed is set only when a step
// failed, not for a requested quit.
bool PApplication::Frame() {
    if (quit) {
        return false;
    }
    if (frameCount == 0) {
        (void)Resize(); // the first frame always sizes the viewport; a failure shows again below
    }
    frameCount++;
    sampleInput();
    if (!CheckQuit()) {
        return false;
    }

    // Times come from the mark the window set before onIdle, so everything in one frame sees the
    // same time. With startTime 7.5, elapsed 0.4 and a mark at 8.0, t is 0.5 and delta 0.1.
    const double t = FWTimer::getFrameStartSeconds() - startTime;
    delta = t - elapsed;
    elapsed = t;
    frameRateFrames++;
    frameRateTime += (float)delta;
    // The rate is an average over a little more than two seconds: 121 frames in 2.01 seconds give
    // about 60.2. The counters then start again, and framesPerSecondUpdated tells readers of a new
    // value.
    if (frameRateTime > 2.0f) {
        framesPerSecond = (float)frameRateFrames / frameRateTime;
        framesPerSecondUpdated = true;
        frameRateFrames = 0;
        frameRateTime = 0.0f;
    }

    if (!Animate()) {
        print("PApplication::Frame: App failed during Animate with error: \"%s\"\n", getLastErrorText());
        failed = true;
        return false;
    }
    if (resizePending) {
        if (!Resize()) {
            print("PApplication::Frame: App failed during Resize with error: \"%s\"\n", getLastErrorText());
        failed = true;
            return false;
        }
        // Cleared only after Resize succeeded.
        resizePending = false;
    }
    // A frame without a page of its own allocates nothing from the scratch memory; its users cope with null.
    (void)VRDX::PScratchAllocator::get().newFrame();
    if (!Render()) {
        print("PApplication::Frame: App failed during Render with error: \"%s\"\n", getLastErrorText());
        failed = true;
        return false;
    }
    return true;
}

// Takes the place of Frame when a script was given, and runs one command per call. Input sampling,
// frame timing, Animate and Render are not called from here.
bool PApplication::scriptedFrame() {
    if (quit) {
        return false;
    }
    if (frameCount == 0) {
        (void)Resize();
    }
    frameCount++;
    if (scriptProxy == nullptr || !scriptProxy->runCommand()) {
        // runCommand answers false both at the script's end and when a command fails. hasEnded
        // tells them apart, so a script that ran to its end does not count as a failure, and an
        // earlier failure is kept.
        failed = failed || scriptProxy == nullptr || !scriptProxy->hasEnded();
        return false;
    }
    return true;
}

// Pacing follows the frame, so that a quit set just above already turns the wait off.
void PApplication::onRender() {
    if (!(this->*frameFunction)()) {
        quit = true;
    }
    paceFrame();
}

void PApplication::paceFrame() {
    // A script runs as fast as it can; a normal frame keeps the display's rate where the swap does not wait
    // for a display (headless), instead of spinning a core on frames nobody sees.
    FWWindow* window = FWWindow::getWindow();
    const double period = isScripted() || quit || window == nullptr ? 0.0 : window->getFramePeriod();
    // sleepUntil waits on the system's monotonic clock, so the time is not taken from FWTimer,
    // whose clock setClock may have replaced.
    const uint64_t now = pacingClock.getNanoseconds();
    // The cast drops the fraction: 1/60 second becomes 16666666 ns. A period of 0 makes schedule
    // answer now and forget its plan, so no wait follows.
    const uint64_t wake = pacer.schedule(now, (uint64_t)(period * 1e9));
    if (wake > now) {
        FWFramePacer::sleepUntil(wake);
    }
}

// Only notes the new size; Frame calls Resize later, after Animate and before Render.
void PApplication::onResize(const FWWindowSettings& settings) {
    width = (int32_t)settings.width;
    height = (int32_t)settings.height;
    resizePending = true;
}

bool PApplication::onIdle() {
    if (quit) {
        return false;
    }
    if (keyPressed[(uint8_t)'Q'] != 0) {
        quit = true;
    }
    // Starts false in each pass, and is set again only by movement, a stick off centre or a dolly
    // button.
    cameraInputChanged = false;
    if (mouseChannels[0] != nullptr && mouseChannels[1] != nullptr) {
        const int32_t x = (int32_t)mouseChannels[0]->value;
        const int32_t y = (int32_t)mouseChannels[1]->value;
        if (x != 0) {
            // Deltas are old minus new: a move from 100 to 110 gives -10. getSampleCameraMove
            // relies on this sign.
            mouseDeltaX = mouseX - x;
            mouseX = x;
        }
        if (y != 0) {
            mouseDeltaY = mouseY - y;
            mouseY = y;
        }
        if (mouseDeltaX != 0 || mouseDeltaY != 0) {
            cameraInputChanged = true;
        }
    }
    if (mouseChannels[2] != nullptr) {
        // Channels 2, 3 and 4 are the left, middle and right buttons, in the order of
        // mouseChannelIds: left orbits, middle pans, right dollies.
        mouseOrbit = mouseChannels[2]->down;
        mousePan = mouseChannels[3]->down;
        mouseDolly = mouseChannels[4]->down;
    }
    for (int32_t i = 0; i < 4; i++) {
        if (getPadAxis(i) != 0.0f) {
            cameraInputChanged = true;
        }
    }
    if (padPressed[PAD_DOLLY_IN - FW_BUTTON_FIRST] != 0 || padPressed[PAD_DOLLY_OUT - FW_BUTTON_FIRST] != 0) {
        cameraInputChanged = true;
    }
    return true;
}

// Adds mouse and pad contributions into one move, so both can act in the same frame. orbitScale
// affects yaw and pitch only. Dolly and pan are fractions that moveSceneCameras multiplies by the
// camera's distance.
PSampleCameraMove PApplication::getSampleCameraMove(float orbitScale) const {
    PSampleCameraMove move;
    if (mouseOrbit) {
        // A mouse delta of -10 at a scale of 1 gives a yaw of -0.05.
        move.yaw += (float)mouseDeltaX * 0.005f * orbitScale;
        move.pitch += (float)mouseDeltaY * 0.005f * orbitScale;
    }
    if (mouseDolly) {
        // Both mouse directions count: 10 to the right is a delta of -10 and gives a dolly of
        // +0.1, and 10 towards larger y gives -0.1.
        move.dolly += (float)(mouseDeltaY - mouseDeltaX) * 0.01f;
    }
    if (mousePan) {
        move.panX += (float)mouseDeltaX * 0.01f;
        move.panY += (float)mouseDeltaY * -0.01f;
    }
    if (padCamera != 0 && padChannels[0] != nullptr) {
        // Layout 0: the left stick orbits, the right stick pans; layout 1 swaps the sticks. Buttons 14 and
        // 15 dolly in and out.
        const float leftX = padChannels[0]->value;
        const float leftY = padChannels[1]->value;
        const float rightX = padChannels[2]->value;
        const float rightY = padChannels[3]->value;
        const float orbitX = padLayout == 0 ? leftX : rightX;
        const float orbitY = padLayout == 0 ? leftY : rightY;
        const float panX = padLayout == 0 ? rightX : leftX;
        const float panY = padLayout == 0 ? rightY : leftY;
        move.yaw += orbitX * 0.05f * orbitScale;
        // invertPadY turns only the orbit's vertical axis; panning keeps its direction.
        move.pitch += (invertPadY != 0 ? -orbitY : orbitY) * 0.05f * orbitScale;
        move.panX += panX * 0.02f;
        move.panY += panY * -0.02f;
        if (padPressed[PAD_DOLLY_IN - FW_BUTTON_FIRST] != 0) {
            move.dolly += 0.02f;
        }
        if (padPressed[PAD_DOLLY_OUT - FW_BUTTON_FIRST] != 0) {
            move.dolly -= 0.02f;
        }
    }
    return move;
}

// Clearing the flag keeps a second call in the same idle pass from applying the same move again.
void PApplication::updateSampleCamera(float orbitScale) {
    if (!cameraInputChanged || sceneDatabase == nullptr) {
        return;
    }
    moveSceneCameras(getSampleCameraMove(orbitScale));
    cameraInputChanged = false;
}

bool PApplication::InitApplication(char** argv, int argc) {
    return true;
}

bool PApplication::InitScene() {
    return true;
}

bool PApplication::Animate() {
    return true;
}

// Sets quit but still answers true, so the current frame is finished and the run ends afterwards.
bool PApplication::CheckQuit() {
    if (keyPressed[(uint8_t)'Q'] != 0) {
        quit = true;
    }
    return true;
}

// Having no render interface is no failure, so an application can run without drawing. With one
// but no database, the scene is still begun and ended.
bool PApplication::Render() {
    if (renderInterface == nullptr) {
        return true;
    }
    renderInterface->beginScene(3);
    if (sceneDatabase != nullptr) {
        renderSceneDatabase();
    }
    renderInterface->endScene();
    return true;
}

bool PApplication::Resize() {
    if (renderInterface != nullptr) {
        renderInterface->setViewport(0, 0, width, height);
    }
    return true;
}

bool PApplication::ReleaseScene() {
    return true;
}

bool PApplication::ReleaseApplication() {
    return true;
}

void PApplication::printMessage(const char* a, const char* b) {
    print("%s : %s\n", a, b);
}

// An index outside 0 to 3 or a missing channel reads as a centred stick.
float PApplication::getPadAxis(int32_t i) {
    return i >= 0 && i < 4 && padChannels[i] != nullptr ? padChannels[i]->value : 0.0f;
}

// The index counts from the fifth pad channel: 1 reads padChannels[5], whose id is 7. The raw
// field is used here, not value as for the axes.
uint32_t PApplication::getPadButtons(int32_t i) {
    return i >= 0 && i < 4 && padChannels[4 + i] != nullptr ? padChannels[4 + i]->raw : 0;
}

// Takes pad button codes from FW_BUTTON_FIRST to FW_BUTTON_LAST, not characters; other codes
// answer false before the table is indexed.
bool PApplication::isKeyDown(int32_t code) {
    return code >= FW_BUTTON_FIRST && code <= FW_BUTTON_LAST && padDown[code - FW_BUTTON_FIRST] != 0;
}

// Reads the latch without clearing it, so repeated calls answer the same until sampleInput or
// other code changes it.
bool PApplication::wasKeyPressed(int32_t code) {
    return code >= FW_BUTTON_FIRST && code <= FW_BUTTON_LAST && padPressedLatch[code - FW_BUTTON_FIRST] != 0;
}

// Called from onInit before Init, so no scene or render interface exists yet when commands are
// added.
void PApplication::addScriptCommands(PApplicationScript&) {}

// Little-endian fields of the BMP header.
static void put16(uint8_t* at, uint16_t value) {
    at[0] = (uint8_t)value;
    at[1] = (uint8_t)(value >> 8);
}

static void put32(uint8_t* at, uint32_t value) {
    put16(at, (uint16_t)value);
    put16(at + 2, (uint16_t)(value >> 16));
}

// Writes the framebuffer as an uncompressed 24-bit BMP. Header and pixels share one block, so the
// file goes out in a single write. Errors from the size query, the read and the write are passed
// on to the caller.
PResult PApplication::saveScreenshot(const char* fileName) {
    static constexpr uint32_t HEADER_SIZE = 54;
    if (fileName == nullptr) {
        return VRDX::PE_NULL_POINTER;
    }
    if (renderInterface == nullptr) {
        return VRDX::PE_NOT_INITIALIZED;
    }
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    uint32_t rowSize = 0;
    PResult result = renderInterface->getViewportSize(&pictureWidth, &pictureHeight, &rowSize);
    if (result != VRDX::PE_NO_ERROR) {
        return result;
    }
    // Rows of three bytes a pixel, padded to a multiple of four: what GL reads with a pack alignment of 4.
    if ((uint64_t)rowSize != (((uint64_t)pictureWidth * 3 + 3) & ~(uint64_t)3)) {
        return VRDX::PE_INVALID_VALUE;
    }
    // Worked out in 64 bits so that a large picture does not wrap. A picture of 5 by 2 has rows of
    // 16 bytes (15 padded by 1) and a file of 54 + 32 = 86 bytes.
    const uint64_t fileSize = HEADER_SIZE + (uint64_t)pictureHeight * rowSize;
    if (fileSize > SIZE_MAX) {
        return VRDX::PE_OUT_OF_MEMORY;
    }
    VRDX::PMemoryHolder block(VRDX::PMemory::allocate((size_t)fileSize));
    uint8_t* bytes = (uint8_t*)block.get();
    if (bytes == nullptr) {
        return VRDX::PE_OUT_OF_MEMORY;
    }
    result = renderInterface->readFramebuffer(bytes + HEADER_SIZE);
    if (result != VRDX::PE_NO_ERROR) {
        return result;
    }
    // The pixels arrive as red, green, blue and BMP stores blue first, so the outer two bytes
    // change places. Stepping from the row's start by rowSize leaves the padding bytes out of the
    // swap.
    for (uint32_t y = 0; y < pictureHeight; y++) {
        uint8_t* pixel = bytes + HEADER_SIZE + (size_t)y * rowSize;
        for (uint32_t x = 0; x < pictureWidth; x++, pixel += 3) {
            const uint8_t red = pixel[0];
            pixel[0] = pixel[2];
            pixel[2] = red;
        }
    }
    // Header fields not written below have to read as 0, among them the compression field, where 0
    // means uncompressed.
    std::memset(bytes, 0, HEADER_SIZE);
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The field has 32 bits; a larger file stores 0 here instead of a truncated size.
    put32(bytes + 2, fileSize <= UINT32_MAX ? (uint32_t)fileSize : 0);   // the file size, as image tools expect
    put32(bytes + 6, 0);                        // reserved
    put32(bytes + 10, HEADER_SIZE);             // offset of the pixels
    put32(bytes + 14, 40);                      // size of the information header
    put32(bytes + 18, pictureWidth);
    put32(bytes + 22, pictureHeight);           // positive: rows bottom-up, as GL reads them
    put16(bytes + 26, 1);                       // planes
    put16(bytes + 28, 24);                      // bits a pixel; the 24 bytes after stay 0
    return VRDX::PWholeFile::write(fileName, bytes, (size_t)fileSize);
}
