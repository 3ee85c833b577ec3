#include "game/app/cGameApplication.h"

#include <dirent.h>
#include <sched.h>
#include <unistd.h>
#include <strings.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include <SDL2/SDL.h>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PObject.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/render/interface/PRenderInterface.h"
#include "framework/src/FWQuitSignals.h"
#include "framework/src/FWSDLGLWindow.h"
#include "framework/src/PApplicationScript.h"
#include "game/app/cGameElementTypes.h"
#include "game/core/game/cGame.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "heaps/cHeapManager.h"
#include "platform/gl/PSDLDisplay.h"
#include "platform/input/PInputSnapshot.h"
#include "platform/input/PVirtualKeys.h"
#include "platform/online/POnline.h"

cGameApplication::cGameApplication() : mGame(cGame::Get()) {
    setProgramTypes(RegisterGameElementTypes);
    cTkSettings settings;
    cTkSettingsReader::ReadSettings(SETTINGS_FILE, &settings);
    ApplySettings(settings, &VRDX::PSDLDisplay::changeMode);
}

cGameApplication::cGameApplication(const cTkSettings& settings, DisplayModeChange changeMode)
    : mGame(cGame::Get()) {
    setProgramTypes(RegisterGameElementTypes);
    ApplySettings(settings, changeMode);
}

cGameApplication::~cGameApplication() = default;

void cGameApplication::ApplySettings(const cTkSettings& settings, DisplayModeChange changeMode) {
    applicationSettings.setTitle(TITLE);
    setProgramName(Usage().program);
    mGame.ApplySettings(settings);

    windowSettings.colourBits = 32;
    windowSettings.mode = 0;
    windowSettings.width = (uint32_t)settings.width;
    windowSettings.height = (uint32_t)settings.height;
    windowSettings.fullscreen = 0;
    if (changeMode != nullptr && !settings.windowed) {
        const VRDX::PDisplayChange answer = changeMode(settings.width, settings.height, 32);
        if (answer == VRDX::PDISPLAY_CHANGE_SUCCESSFUL) {
            windowSettings.fullscreen = 1;
        } else {
            VRDX::PSDLDisplay::showMessageBox("Error", FullscreenErrorText(answer));
            VRDX::PSDLDisplay::restoreMode();
        }
    }
}

const char* cGameApplication::FullscreenErrorText(int32_t answer) {
    switch (answer) {
    case VRDX::PDISPLAY_CHANGE_RESTART:
        return "Fullscreen: Cannot change to fullscreen mode now. Try restarting your computer.\n"
               "If problem persists, change your resolution.\nRestoring back to windowed mode.";
    case VRDX::PDISPLAY_CHANGE_FAILED:
        return "Fullscreen: Cannot change to fullscreen mode. Make sure there are no other applications open.\n"
               "Or, change to a different resolution.\nRestoring back to windowed mode.";
    case VRDX::PDISPLAY_CHANGE_BADMODE:
        return "Fullscreen: Cannot change to fullscreen mode with the specified resolution.\n"
               "Your video adapter doesn't support the desired resolution. Please choose a different "
               "resolution.\nRestoring back to windowed mode.";
    case VRDX::PDISPLAY_CHANGE_NOTUPDATED:
        return "Fullscreen: Cannot change to fullscreen mode due to permission error to write on registry.\n"
               "Make sure you have the rights to write on the registry.\nRestoring back to windowed mode.";
    case VRDX::PDISPLAY_CHANGE_BADFLAGS:
        return "Fullscreen: Cannot change to fullscreen mode due to bad specified flags.\n"
               "Please report this to Velostra games.\nRestoring back to windowed mode.";
    case VRDX::PDISPLAY_CHANGE_BADPARAM:
        return "Fullscreen: Cannot change to fullscreen mode due to bad parameters passed.\n"
               "Please report this to Velostra games.\nRestoring back to windowed mode.";
    default:
        return "Fullscreen: Cannot change to fullscreen mode due to unknown error.\n"
               "Try choosing a different resolution and try again.\nRestoring back to windowed mode.";
    }
}

const FWProgramUsage& cGameApplication::Usage() {
    static const FWProgramUsage usage = {
        "grallox",
        "[@script]",
        0,
        "Grallox, an arcade zombie game seen from above, for one or two players. It plays the content in its\n"
        "working folder (settings.xml and the Assets folder): scripts/run.sh generates the demo content into\n"
        "build/release/content and starts the game there. Without a display it runs headless through SDL's\n"
        "offscreen driver (SDL_VIDEODRIVER=offscreen).\n"
        "  @script  runs the command script in that file instead of the normal frame\n",
        "  Return             starts and confirms (the title starts a level; the game over goes back)\n"
        "  Escape             goes back\n"
        "  arrow keys         move through the menus\n"
        "  mouse              the pointer and its buttons\n"
        "The players' keys are the bindings in settings.xml. No key quits the program: close the window, or\n"
        "send SIGINT (Ctrl+C) or SIGTERM, which end it through its normal shut-down.\n"
        "In a script, Keypress(Return), Keypress(Escape), Keypress(Up), Keypress(Down), Keypress(Left) and\n"
        "Keypress(Right) hold that key down for the next Animate (R and E alone stand for Return and Escape);\n"
        "Mousepress(x,y) holds the left mouse button down for the next Animate with the pointer at (x, y) in\n"
        "the window (the player aims there and fires); other characters do not reach the game.\n"
        "Pad(user,leftX,leftY[,rightX,rightY,rightTrigger,buttons]) holds a scripted pad of that XInput user\n"
        "(the second player's is the one after the settings' XInputID); Report() prints the figures of a long run.\n"
        "Tap(key) presses a key of Keypress's and lets it go again before the next frame reads the input.\n",
    };
    return usage;
}

static bool HoldsName(const char* folder, const char* wanted) {
    DIR* directory = opendir(folder);
    if (directory == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(directory)) {
        if (strcasecmp(entry->d_name, wanted) == 0) {
            found = true;
            break;
        }
    }
    closedir(directory);
    return found;
}

bool cGameApplication::CheckContentFolder(const char* folder, FILE* err) {
    if (HoldsName(folder, SETTINGS_FILE) || HoldsName(folder, ASSET_ROOT)) {
        return true;
    }
    std::fprintf(err,
                 "grallox: no game content in %s (neither %s nor the %s folder): start the game in its content "
                 "folder, build/release/content from scripts/run.sh\n",
                 folder, SETTINGS_FILE, ASSET_ROOT);
    return false;
}

float cGameApplication::ClampFrameTime(double seconds) {
    if (!(seconds <= (double)MAX_FRAME_TIME)) {   // also not a number
        return MAX_FRAME_TIME;
    }
    return (float)seconds;
}

void cGameApplication::onChar(char c) {
    const unsigned char u = (unsigned char)c;
    if (c == -1 || (u < 128 && ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))) {
        mLastChar = u;
    }
}

bool cGameApplication::getChar(char* out) {
    if (mLastChar == NO_CHAR) {
        return false;
    }
    *out = (char)mLastChar;
    return true;
}

bool cGameApplication::InitApplication(char**, int) {
    renderInterface = createRenderInterface();
    if (renderInterface == nullptr) {
        return false;
    }
    (void)VRDX::POnline::init();                // offline play when the services cannot start
    mOnlineStarted = true;
    renderInterface->initialiseContext(platformHandle);

    VRDX::PResult result = VRDX::PE_NO_ERROR;
    const VRDX::PDatabaseKey global = CreateGlobalDatabase(&result);
    if (result != VRDX::PE_NO_ERROR || global == 0) {
        // Init prints this report. A database of that name made before is refused too: the game owns its own.
        VRDX::setErrorLocation(nullptr, 0, nullptr);
        (void)VRDX::reportError("cGameApplication::InitApplication: \"%s\" not created: %s", GLOBAL_DATABASE,
                                VRDX::PError::getErrorString(result != VRDX::PE_NO_ERROR ? result
                                                                                         : VRDX::PE_UNKNOWN_ERROR));
        return false;
    }
    sceneDatabase = VRDX::PLinkResolver::findDatabase(global);
    mGame.SetGlobalDatabase(global);
    (void)SDL_ShowCursor(SDL_DISABLE);          // the game draws its own pointer where it needs one
    (void)mGame.Init();                         // a failure sets the quit request: start-up ends at once
    mGameInitialised = true;
    mGame.SetMediaRoot(currentDirectory);
    mGame.SetRenderInterface(renderInterface);
    return true;
}

void cGameApplication::SampleNavigationKeys() {
    static constexpr int32_t KEYS[cTkInputDevice::NAVIGATION_KEY_COUNT] = {
        VRDX::PVK_UP, VRDX::PVK_DOWN, VRDX::PVK_LEFT, VRDX::PVK_RIGHT, VRDX::PVK_RETURN, VRDX::PVK_ESCAPE};
    for (int32_t key = 0; key < cTkInputDevice::NAVIGATION_KEY_COUNT; ++key) {
        mGame.GetInput().SetNavigationKey(key, inputSnapshot != nullptr && inputSnapshot->isVirtualKeyDown(KEYS[key]));
    }
    mGame.GetInput().SetInput(inputSnapshot);
    mGame.GetInput().SetWindow(windowRecord.window);
    mGame.GetInput().SetKeyboard(keyboardDevice);
    mGame.GetInput().SetMouseChannels(mouseChannels[0], mouseChannels[1], mouseChannels[2], mouseChannels[3],
                                  mouseChannels[4]);
}

bool cGameApplication::Animate() {
    mScriptedPads.update();                     // after this pass's pump: a new scripted pad takes its state
    if (mGame.GetStartupStep() < cGame::LAST_STARTUP_STEP) {
        (void)mGame.StartupStep();
    } else {
        SampleNavigationKeys();
    }
    if (mGame.IsQuitRequested()) {
        return true;
    }
    mGame.Update(ClampFrameTime(delta));
    if (isScripted()) {
        FinishLoadJobs();
    }
    return true;
}

void cGameApplication::MarkJobsDone(uintptr_t flag, uintptr_t) {
    ((std::atomic<uint32_t>*)flag)->store(1, std::memory_order_release);
}

void cGameApplication::PauseForJobs(int wait) {
    if (wait < JOB_WAIT_YIELDS) {
        sched_yield();
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(JOB_WAIT_SLEEP_MICROSECONDS));
    }
}

void cGameApplication::FinishLoadJobs() {
    // The input/output thread runs one job at a time, the last queued first: once the queue is empty, a mark
    // queued behind the job in hand runs when that job has ended. Jobs queued meanwhile go round again.
    cTkIOThread& thread = mGame.GetIOThread();
    for (int round = 0; round < MAX_JOB_ROUNDS; ++round) {
        if (!thread.IsRunning() || thread.IsLoopFinished()) {
            return;
        }
        for (int wait = 0; thread.GetJobCount() != 0 && wait < MAX_JOB_WAITS; ++wait) {
            if (FWQuitSignals::received()) {
                return;
            }
            PauseForJobs(wait);
        }
        mJobsDone.store(0, std::memory_order_relaxed);
        if (thread.AddJob(MarkJobsDone, (uintptr_t)&mJobsDone, 0) < 0) {
            return;
        }
        for (int wait = 0; mJobsDone.load(std::memory_order_acquire) == 0 && wait < MAX_JOB_WAITS; ++wait) {
            if (!thread.IsRunning() || thread.IsLoopFinished() || FWQuitSignals::received()) {
                return;
            }
            PauseForJobs(wait);
        }
        if (thread.GetJobCount() == 0) {
            return;
        }
    }
}

int32_t cGameApplication::ScriptKey(const char* name) {
    static const struct {
        const char* name;
        int32_t key;
    } NAMED_KEYS[] = {{"Up", VRDX::PVK_UP}, {"Down", VRDX::PVK_DOWN}, {"Left", VRDX::PVK_LEFT},
                      {"Right", VRDX::PVK_RIGHT}, {"Return", VRDX::PVK_RETURN}, {"Escape", VRDX::PVK_ESCAPE}};
    if (name == nullptr) {
        return -1;
    }
    for (const auto& named : NAMED_KEYS) {
        if (std::strcmp(name, named.name) == 0) {
            return named.key;
        }
    }
    // Any other text is its first letter: R and E stand for Return and Escape, as they always have.
    return name[0] == 'R' ? VRDX::PVK_RETURN : name[0] == 'E' ? VRDX::PVK_ESCAPE : -1;
}

bool cGameApplication::CheckQuit() {
    // A script's Keypress names its key for this call alone: it goes into the snapshot as a press through the
    // next frame.
    const int32_t key = ScriptKey(keyPressName);
    if (inputSnapshot != nullptr && key >= 0) {
        inputSnapshot->pressKey(VRDX::PVirtualKeys::getScancode(key));
    }
    // A script's Mousepress (the framework's orbit flag for that call alone): the left button held through the
    // next frame with the pointer at its point, so a scripted player aims there and fires. Only a script
    // clicks this way; a normal frame's mouse comes from its events.
    if (inputSnapshot != nullptr && isScripted() && mouseOrbit && keyPressName == nullptr) {
        inputSnapshot->pressMouseButton(SDL_BUTTON_LEFT, mouseX, mouseY);
    }
    return true;
}

bool cGameApplication::Render() {
    if (renderInterface != nullptr) {
        (void)renderInterface->beginScene(mGame.GetWindowClearMask());   // the game's Render ends the scene
        mGame.Render();
    }
    return true;
}

bool cGameApplication::onIdle() {
    if (mOnlineStarted) {
        VRDX::POnline::runCallbacks();
    }
    if (mGame.IsQuitRequested() && !mReleased) {
        quit = true;
        (void)ReleaseApplication();
        (void)FWPostQuitMessage();
        return true;
    }
    // A quit of the framework's own (a script's Quit, a failed frame) closes the window: Cleanup releases.
    return !quit;
}

bool cGameApplication::ReleaseApplication() {
    if (mReleased) {
        return true;
    }
    mReleased = true;
    if (mGameInitialised) {
        // A quit signal bounds the wait, counted from the signal (a slow frame may have held its notice): the game
        // ends within a second whatever the input/output thread waits on. Any other quit waits for the job in hand
        // (a save among them) to finish, however long it takes, unless a signal comes meanwhile.
        while (!IsGameReadyForShutdown()) {
            if (FWQuitSignals::received() && std::chrono::steady_clock::now() >=
                                                 FWQuitSignals::receivedAt() +
                                                     std::chrono::nanoseconds(SHUTDOWN_WAIT_NANOSECONDS)) {
                EndWithoutTheIOThread();
            }
            WaitBeforeNextPoll();
        }
    }
    if (mOnlineStarted) {
        VRDX::POnline::shutdown();
        mOnlineStarted = false;
    }
    if (mGameInitialised) {
        mGame.Shutdown();
        mGame.SetRenderInterface(nullptr);
    }
    return true;
}

VRDX::PDatabaseKey cGameApplication::CreateGlobalDatabase(VRDX::PResult* result) {
    return VRDX::PDatabase::createDatabase(GLOBAL_DATABASE, nullptr, result);
}

bool cGameApplication::IsGameReadyForShutdown() { return mGame.IsReadyForShutdown(); }

// The input/output thread's job still holds game objects that the rest of the shut-down would free: the process
// ends here, as a finished run ends, with what it printed flushed.
void cGameApplication::EndWithoutTheIOThread() {
    VRDX::printf("grallox: the input/output thread did not finish its job within %.1f s of the shut-down; the game "
                 "ends without it\n", (double)SHUTDOWN_WAIT_NANOSECONDS / 1e9);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

// The input/output thread finishes its job in hand meanwhile: the main thread gives up its turn rather than
// spinning through it.
void cGameApplication::WaitBeforeNextPoll() { sched_yield(); }

// ---------------------------------------------------------------------------------------------------------
// The game's script commands

void cGameApplication::addScriptCommands(PApplicationScript& script) {
    script.addCommand(ScriptPad, "Pad");
    script.addCommand(ScriptReport, "Report");
    script.addCommand(ScriptTap, "Tap");
}

// The key goes down and up again in the event queue, so both reach the next frame before anything reads it:
// a tap shorter than a frame. False for a name that is no key of Keypress's, or a queue that refuses.
bool cGameApplication::ScriptTap(PApplication*, const char* arguments) {
    const int32_t key = ScriptKey(arguments);
    const int32_t scancode = key >= 0 ? VRDX::PVirtualKeys::getScancode(key) : 0;
    if (scancode == 0) {
        return false;
    }
    for (const bool down : {true, false}) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = (SDL_Scancode)scancode;
        if (SDL_PushEvent(&event) != 1) {
            return false;
        }
    }
    return true;
}

bool cGameApplication::ScanPad(const char* text, uint32_t* user, VRDX::PPadState* state) {
    static constexpr int MIN_NUMBERS = 3;
    static constexpr int MAX_NUMBERS = 7;
    // user, left x, left y, right x, right y, right trigger, buttons: their ranges.
    static constexpr long LOWEST[MAX_NUMBERS] = {0, -32768, -32768, -32768, -32768, 0, 0};
    static constexpr long HIGHEST[MAX_NUMBERS] = {(long)VRDX::PSDLPads::USER_COUNT - 1, 32767, 32767, 32767, 32767,
                                                  255, 0xFFFF};
    long numbers[MAX_NUMBERS] = {};
    int count = 0;
    bool ended = false;
    const char* at = text;
    while (!ended && count < MAX_NUMBERS) {
        char* stop = nullptr;
        const long value = std::strtol(at, &stop, 0);
        if (stop == at || value < LOWEST[count] || value > HIGHEST[count]) {
            return false;
        }
        numbers[count++] = value;
        while (*stop == ' ' || *stop == '\t') {
            stop++;
        }
        if (*stop == '\0') {
            ended = true;
            break;
        }
        if (*stop != ',') {
            return false;
        }
        at = stop + 1;
    }
    if (count < MIN_NUMBERS || !ended) {
        return false;
    }
    VRDX::PPadState read;
    read.thumbLX = (int16_t)numbers[1];
    read.thumbLY = (int16_t)numbers[2];
    read.thumbRX = (int16_t)numbers[3];
    read.thumbRY = (int16_t)numbers[4];
    read.rightTrigger = (uint8_t)numbers[5];
    read.buttons = (uint16_t)numbers[6];
    *user = (uint32_t)numbers[0];
    *state = read;
    return true;
}

bool cGameApplication::ScriptPad(PApplication* application, const char* arguments) {
    uint32_t user = 0;
    VRDX::PPadState state;
    if (!ScanPad(arguments, &user, &state)) {
        print("Badly formed command Pad(%s)\n", arguments);
        return false;
    }
    if (!static_cast<cGameApplication*>(application)->mScriptedPads.set(user, state)) {
        // The run goes on without that pad, as a game does with one unplugged.
        print("Pad(%s): no pad: %s\n", arguments, SDL_GetError());
    }
    return true;
}

bool cGameApplication::ScriptReport(PApplication* application, const char*) {
    static_cast<cGameApplication*>(application)->PrintFigures();
    return true;
}

void cGameApplication::PrintFigures() {
    char line[PRINT_BUFFER_SIZE];
    size_t used = 0;
    const auto add = [&line, &used](const char* format, auto... values) {
        if (used < sizeof(line)) {
            const int wrote = std::snprintf(line + used, sizeof(line) - used, format, values...);
            used += wrote > 0 ? (size_t)wrote : 0;
        }
    };
    add("Figures: resident_kib=%llu databases=%u objects=%u",
        (unsigned long long)(VRDX::PPlatform::getResidentBytes() / 1024), VRDX::PDatabase::getDatabaseCount(),
        VRDX::PObject::getLiveCount());
    const VRDX::PHeapFigures heap = VRDX::PPlatform::getHeapFigures();
    add(" malloc.arena_kib=%llu malloc.mapped_kib=%llu malloc.used_kib=%llu malloc.free_kib=%llu",
        (unsigned long long)(heap.arenaBytes / 1024), (unsigned long long)(heap.mappedBytes / 1024),
        (unsigned long long)(heap.usedBytes / 1024), (unsigned long long)(heap.freeBytes / 1024));
    if (const VRDX::PRenderInterface* renderer = getRenderInterface(); renderer != nullptr) {
        const VRDX::PRenderObjectCounts gl = renderer->getLiveObjects();
        add(" gl.textures=%u gl.vertex_buffers=%u gl.index_buffers=%u gl.framebuffers=%u gl.programs=%u",
            gl.textures, gl.vertexBuffers, gl.indexBuffers, gl.framebuffers, gl.programs);
    }
    const cWorldSystems& systems = mGame.GetRoles().systems;
    const struct {
        const char* name;
        cPoolControl* pool;
    } pools[] = {
        {"players", cWorldSystems::PoolOf(systems.players)},
        {"weapons", cWorldSystems::PoolOf(systems.weapons)},
        {"projectiles", cWorldSystems::PoolOf(systems.projectiles)},
        {"zombies", cWorldSystems::PoolOf(systems.zombies)},
        {"props", cWorldSystems::PoolOf(systems.props)},
        {"pickups", cWorldSystems::PoolOf(systems.pickups)},
        {"fires", cWorldSystems::PoolOf(systems.fires)},
        {"gibs", cWorldSystems::PoolOf(systems.gibs)},
    };
    for (const auto& pool : pools) {
        if (pool.pool != nullptr) {
            add(" pool.%s=%d", pool.name, pool.pool->Count());
        }
    }
    add(" pool.sounds=%d", mGame.GetSound().GetLiveCount());
    // Play as the HUD record has it: the game mode, the rules' phase, the clock and player one's score.
    const cGameRules& rules = mGame.GetSession().GetInGame().GetRulesMachine().GetRules();
    add(" play.mode=%d play.phase=%d play.clock=%.2f play.score=%llu", mGame.GetSettings().gameMode, rules.GetPhase(),
        (double)rules.GetHud().time, (unsigned long long)rules.GetHud().score);
    for (int heap = 0; heap < gHeapManager.GetCount(); ++heap) {
        const cHeap* record = gHeapManager.GetHeap(heap);
        const char* name = gHeapManager.GetName(heap);
        if (record == nullptr || name == nullptr) {
            continue;
        }
        // One word a figure: the names' blanks become underscores.
        char word[64];
        size_t length = 0;
        for (; name[length] != '\0' && length + 1 < sizeof(word); ++length) {
            word[length] = name[length] == ' ' ? '_' : name[length];
        }
        word[length] = '\0';
        add(" heap.%s.high=%zu", word, record->HighWater());
    }
    print("%s\n", line);
}
