#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "engine/core/database/PDatabase.h"
#include "framework/src/FWProgramArguments.h"
#include "framework/src/PApplication.h"
#include "platform/gl/PSDLDisplay.h"
#include "platform/input/PScriptedPads.h"
#include "toolkit/Game/Framework/Utilities/Settings/cTkSettings.h"

class cGame;

/*
===============================================================================

    cGameApplication

    The program's application: the framework's life cycle drives the one
    game object. The constructor reads "settings.xml" into the window
    settings and the game object and, when the settings ask for full
    screen, chooses the display mode (a refusal shows its text in a
    message box, on stderr without a display, and the window stays
    windowed at the size read). Construct it inside main.

      InitApplication  the render interface and its context, the online
                       services, the "GlobalDB" database (the scene and the
                       game's global database; when it cannot be made the
                       answer is false, with the engine's text for the
                       failure as the last error report, which Init
                       prints), cGame::Init, the media path and the render
                       interface handed to the game
      Animate          below the last start-up step one step per frame,
                       after it the six navigation keys (by virtual-key
                       code, from the window's input snapshot), the
                       snapshot itself, the keyboard and the mouse handed
                       to the input device; then, unless
                       the game asked to quit, cGame::Update with the
                       frame time (at most 0.1 s; not a number counts 0.1)
      Render           cGame::Render while there is a render interface
      CheckQuit        true: no key quits the game
      onIdle           pumps the online services; on the game's quit
                       request sets quit, releases the application and
                       posts the quit message
      ReleaseApplication  waits (yielding) for the game's shut-down
                       handshake, stops the online services, cGame::Shutdown;
                       it runs once however the program ends

    In a command script, Keypress(Return), Keypress(Escape) (or their
    first, upper-case letter alone), Keypress(Up), Keypress(Down),
    Keypress(Left) and Keypress(Right) press that key in the input
    snapshot through the next frame, the road a real key takes (so, like a real
    key, a press during the start-up steps is not seen by the navigation
    keys), and every Animate waits for the input/output jobs in hand:
    script time comes only from Animate, one frame per command. Two
    commands of the game's own:
      Pad(user,leftX,leftY[,rightX,rightY,rightTrigger,buttons])
                       holds a scripted game pad of that XInput user (0..3)
                       in that state from the next frame on (sticks
                       -32768..32767 with y up, the trigger 0..255, the
                       buttons as PPadState's mask; left out: 0): the second
                       player's pad is the user after the settings' XInputID
      Report()         prints one line of the figures a long run watches:
                       "Figures:" and name=value pairs (resident memory in
                       KiB, the engine's databases and objects, the live
                       records of the game's pools, each heap's high water)

        cGameApplication application;           // reads settings.xml
        FWMain(argc, argv);
        return application.hasSucceeded() ? 0 : 1;

===============================================================================
*/
class cGameApplication : public PApplication {
public:
    static constexpr const char* TITLE = "Grallox";
    static constexpr const char* SETTINGS_FILE = "settings.xml";
    static constexpr const char* ASSET_ROOT = "Assets";         // the folder every asset path starts in
    static constexpr const char* GLOBAL_DATABASE = "GlobalDB";
    static constexpr float MAX_FRAME_TIME = 0.1f;
    static constexpr uint8_t NO_CHAR = 0xFF;

    // Asks the display for a full-screen mode: width, height, bits per pixel.
    using DisplayModeChange = VRDX::PDisplayChange (*)(int32_t, int32_t, uint32_t);

    cGameApplication();
    // Settings given instead of the file (tests); no display mode is changed, or it is asked of changeMode.
    explicit cGameApplication(const cTkSettings& settings, DisplayModeChange changeMode = nullptr);
    ~cGameApplication() override;

    bool onIdle() override;
    void onActivate() override {}
    void onDeactivate() override {}
    void onChar(char c) override;
    bool getChar(char* out) override;

    bool InitApplication(char** argv, int argc) override;
    bool Animate() override;
    bool CheckQuit() override;
    bool Render() override;
    bool ReleaseApplication() override;
    void addScriptCommands(PApplicationScript& script) override;

    // The script commands Pad and Report (above).
    static bool ScriptPad(PApplication* application, const char* arguments);
    static bool ScriptReport(PApplication* application, const char* arguments);
    static bool ScriptTap(PApplication* application, const char* arguments);
    // Pad's numbers: 3 to 7 integers separated by commas; false for anything else or a value out of range.
    static bool ScanPad(const char* text, uint32_t* user, VRDX::PPadState* state);
    void PrintFigures();

    // The program's command line and keys, for --help (FWProgramArguments.h).
    static const FWProgramUsage& Usage();
    // The folder holds game content: the settings file or the asset root (names compared without regard to
    // ASCII case, as the game's file device finds them). When it holds neither, one line on err says so and
    // where the content is, and the answer is false: a run there would find none of its files.
    static bool CheckContentFolder(const char* folder, FILE* err);
    // The virtual key a script's Keypress argument names (Up, Down, Left, Right, Return, Escape; R and E alone
    // for the last two), -1 for none.
    static int32_t ScriptKey(const char* name);

    // The frame time the game update gets for a frame of the given length.
    static float ClampFrameTime(double seconds);
    // The text shown when the display refuses the full-screen mode with that answer.
    static const char* FullscreenErrorText(int32_t answer);

    // The game's update and key sampling, apart from the framework (tests drive them directly).
    void SetFrameTime(double seconds) { delta = seconds; }
    bool IsReleased() const { return mReleased; }

private:
    void ApplySettings(const cTkSettings& settings, DisplayModeChange changeMode);
    void SampleNavigationKeys();
    // In a command script, the frame waits for the input/output jobs in hand: time comes only from Animate,
    // so a load takes the same number of frames on any machine.
    void FinishLoadJobs();
    static void MarkJobsDone(uintptr_t flag, uintptr_t);
    static constexpr int MAX_JOB_ROUNDS = 64;
    // A wait for the jobs yields a few times (a job about to end), then sleeps in short steps, so that it does not
    // burn a processor beside the job it waits for; a stuck job ends the wait (after about a minute) rather
    // than the run.
    static constexpr int JOB_WAIT_YIELDS = 64;
    static constexpr int JOB_WAIT_SLEEP_MICROSECONDS = 200;
    static constexpr int MAX_JOB_WAITS = 1000000;
    static void PauseForJobs(int wait);
    // After a quit signal, how long from the signal the release waits for the input/output thread's job in hand;
    // past it the process ends without the rest of the shut-down (EndWithoutTheIOThread), exit code 0, so that
    // SIGINT and SIGTERM end the game within a second whatever the thread waits on. Other quits wait for the job.
    static constexpr uint64_t SHUTDOWN_WAIT_NANOSECONDS = 500000000;
    [[noreturn]] static void EndWithoutTheIOThread();

    cGame& mGame;
    uint8_t mLastChar = NO_CHAR;
    bool mOnlineStarted = false;
    bool mReleased = false;
    std::atomic<uint32_t> mJobsDone{0};
    VRDX::PScriptedPads mScriptedPads;          // the pads a script holds

protected:
    // The creation of the game's global database; its failure ends InitApplication with the engine's text.
    virtual VRDX::PDatabaseKey CreateGlobalDatabase(VRDX::PResult* result);
    // The release's shut-down handshake: one poll, and what runs between two polls (a yield of the thread).
    virtual bool IsGameReadyForShutdown();
    virtual void WaitBeforeNextPoll();

    bool mGameInitialised = false;              // cGame::Init ran: the release owes its shut-down
};
