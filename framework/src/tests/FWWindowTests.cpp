/*
 * Checks how the SDL and OpenGL window opens, turns events into application calls, and closes
 * again. Some tests build the window themselves and call pumpMessages, idle and render by hand;
 * others run FWMain and steer its loop through actions set for chosen idle passes. The tests share
 * process-wide state: the current window, the input devices, SDL's event queue and the context
 * creator. A test that replaces the creator therefore has to put the default back by passing
 * nullptr.
 */
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/src/FWInput.h"
#include "framework/src/FWQuitSignals.h"
#include "framework/src/FWSDLGLWindow.h"
#include "framework/src/tests/FWTestApplication.h"
#include "platform/input/PSDLEvents.h"
#include "testing/streams/TempFolder.h"

using FWTesting::RecordingApplication;
using Log = std::vector<std::string>;

namespace {

// A window that could not be made still comes back as an object, so callers check isCreated()
// before they use it. They declare the application first, so that it outlives the window built
// from its settings.
std::unique_ptr<FWSDLGLWindow> makeWindow(RecordingApplication& application, int argc = 0,
                                          char** argv = nullptr) {
    return std::make_unique<FWSDLGLWindow>(argc, argv, application.getWindowSettings(),
                                           application.getApplicationSettings());
}

GLint getInteger(GLenum name) {
    // OpenGL leaves the variable alone when it refuses a query, so a refused name reads as 0. A
    // context must be current.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Makes contexts like the platform does, but refuses every multisampled one, and notes what it was asked.
std::vector<uint32_t> askedSamples;
VRDX::PSDLGLContext* createWithoutMultisampling(const VRDX::PSDLGLSettings& settings) {
    // Noted before the answer, so refused requests are in the list too.
    askedSamples.push_back(settings.samples);
    return settings.samples > 0 ? nullptr : VRDX::PSDLGLContext::create(settings);
}

} // namespace

TEST(Window, OpensAtTheRequestedSizeWithACurrentContextThatDraws) {
    RecordingApplication application;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
    EXPECT_EQ(FWWindow::getWindow(), window.get());
    EXPECT_EQ(application.inits, 1);
    EXPECT_TRUE(window->isInitialised());
    EXPECT_TRUE(window->isRunning());

    int width = 0;
    int height = 0;
    SDL_GetWindowSize((SDL_Window*)window->getWindowHandle(), &width, &height);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    EXPECT_EQ(window->getSettings()->width, 160u);
    EXPECT_EQ(window->getSettings()->height, 120u);
    const VRDX::PRenderWindowRecord record = window->getRenderWindowRecord();
    EXPECT_EQ(record.window, window->getWindowHandle());
    EXPECT_EQ(record.context, window->getGLContext());
    EXPECT_EQ(SDL_GetWindowFlags((SDL_Window*)record.window) & SDL_WINDOW_BORDERLESS, 0u);

    // The OpenGL calls below act on whichever context is current in this thread.
    ASSERT_TRUE(window->makeCurrent());
    EXPECT_EQ(getInteger(GL_SAMPLES), 0) << "multisampling is off by default";
    EXPECT_EQ(getInteger(GL_STENCIL_BITS), 8);
    // A driver may give more depth bits than were asked for, hence at least 24 and not exactly 24.
    EXPECT_GE(getInteger(GL_DEPTH_BITS), 24);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 160);
    EXPECT_EQ(viewport[3], 120);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    // Reads the middle of the 160x120 area (160 / 2 = 80, 120 / 2 = 60). The clear values 0.0 and
    // 1.0 become exactly 0 and 255, so no tolerance is needed; alpha is left unchecked.
    glReadPixels(80, 60, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
}

TEST(Window, APresetDecidesTheSizeAndFullScreenHasNoBorder) {
    RecordingApplication application;
    application.getWindowSettings().mode = 1;   // 720x480, whatever width and height say
    application.getWindowSettings().fullscreen = 1;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
    // The handle comes back untyped, so it is cast before SDL can use it.
    SDL_Window* handle = (SDL_Window*)window->getWindowHandle();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(handle, &width, &height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 480);
    EXPECT_NE(SDL_GetWindowFlags(handle) & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_EQ(application.getWindowSettings().width, 160u) << "the application's record stays as it was";
}

TEST(Window, MultisamplingGivesFourSamples) {
    RecordingApplication application;
    application.getWindowSettings().multisample = 1;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
    // The window's own settings tell what was granted, not what was wanted: the switch stays 1
    // here, and goes to 0 in the next test, where multisampling is refused.
    EXPECT_EQ(window->getSettings()->multisample, 1);
    ASSERT_TRUE(window->makeCurrent());
    EXPECT_EQ(getInteger(GL_SAMPLES), 4);
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));
}

TEST(Window, WithoutMultisamplingTheSwitchGoesOffAndStartUpRunsOnce) {
    // The list is shared by the whole file, so entries from an earlier run have to go first.
    askedSamples.clear();
    FWSDLGLWindow::setContextCreator(createWithoutMultisampling);
    RecordingApplication application;
    application.getWindowSettings().multisample = 1;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    // Put back before the first ASSERT, which would leave the test on failure and let the refusing
    // creator reach later tests.
    FWSDLGLWindow::setContextCreator(nullptr);
    ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();

    // The request for 4 samples gets null and is noted as 4; the second request, for 0, goes
    // through to the platform and succeeds.
    EXPECT_EQ(askedSamples, (std::vector<uint32_t>{4, 0})) << "4 (then 2, inside the platform), then none";
    EXPECT_EQ(window->getSettings()->multisample, 0);
    EXPECT_EQ(application.inits, 1);
    EXPECT_NE(FWInputDevice::find(FWInputDevice::MOUSE, 0), nullptr);
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::MOUSE, 1), nullptr) << "input started once";
    EXPECT_NE(FWInputDevice::find(FWInputDevice::KEYBOARD, 0), nullptr);
    ASSERT_TRUE(window->makeCurrent());
    EXPECT_EQ(getInteger(GL_SAMPLES), 0);
}

TEST(Window, EventsBecomeApplicationCallsEachAfterOnCharMinusOne) {
    RecordingApplication application;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
    window->pumpMessages();                     // what showing the window sent
    using FWTesting::pushWindowEvent;
    // One window serves all rows in turn. "ab" arrives as two characters, each with its own -1.
    // Enter and Escape give a second -1 and then their control character, 13 or 27, while a letter
    // key alone gives no character, since that comes with the text event. Minimising reports 0x0,
    // restoring reports the size the window opened with, and a size change reports the 200x100
    // carried by the event.
    const struct {
        const char* name;
        std::function<void()> push;
        Log log;
    } cases[] = {
        {"text", [] { FWTesting::pushText("x"); }, {"char -1", "char x"}},
        {"two bytes of text", [] { FWTesting::pushText("ab"); }, {"char -1", "char a", "char -1", "char b"}},
        {"minimised", [] { pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); },
         {"char -1", "deactivate", "resize 0x0"}},
        {"restored", [] { pushWindowEvent(SDL_WINDOWEVENT_RESTORED); },
         {"char -1", "activate", "resize 160x120"}},
        {"maximised", [] { pushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED); },
         {"char -1", "activate", "resize 160x120"}},
        {"size changed", [] { pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 200, 100); },
         {"char -1", "activate", "resize 200x100"}},
        {"focus gained", [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, {"char -1", "activate"}},
        {"focus lost", [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, {"char -1", "deactivate"}},
        {"exposed", [] { pushWindowEvent(SDL_WINDOWEVENT_EXPOSED); }, {"char -1"}},
        {"Enter", [] { FWTesting::pushKey(SDL_SCANCODE_RETURN, true); }, {"char -1", "char -1", "char \r"}},
        {"Escape", [] { FWTesting::pushKey(SDL_SCANCODE_ESCAPE, true); }, {"char -1", "char -1", "char \x1b"}},
        {"a letter key", [] { FWTesting::pushKey(SDL_SCANCODE_A, true); }, {"char -1"}},
        {"a key released", [] { FWTesting::pushKey(SDL_SCANCODE_RETURN, false); }, {"char -1"}},
        {"mouse motion", [] { FWTesting::pushMouseMotion(3, 4); }, {"char -1"}},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so the comparison sees the calls of that row's event alone.
        application.log.clear();
        c.push();
        EXPECT_TRUE(window->pumpMessages()) << c.name;
        EXPECT_EQ(application.log, c.log) << c.name;
    }
    EXPECT_EQ(application.shutdowns, 0);
}

TEST(Window, AMinimisedWindowHasNoClientSizeUntilItIsRestored) {
    RecordingApplication application;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
    // Just the event is queued; the real SDL window is not minimised.
    FWTesting::pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    window->pumpMessages();
    EXPECT_EQ(window->getSettings()->width, 0u);
    EXPECT_EQ(window->getSettings()->height, 0u);
    window->idle();
    window->render();                           // a pass over an empty client area
    FWTesting::pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    window->pumpMessages();
    // The zeros from the minimise must not stick: the size is back at 160x120 without a size event
    // that carries it.
    EXPECT_EQ(window->getSettings()->width, 160u);
    EXPECT_EQ(window->getSettings()->height, 120u);
}

TEST(Window, ClosingOrTheSystemsQuitShutsDownOnceAndEndsOnTheQuitMessage) {
    const struct {
        const char* name;
        std::function<void()> push;
    } cases[] = {
        {"window closed", [] { FWTesting::pushWindowEvent(SDL_WINDOWEVENT_CLOSE); }},
        {"system quit", [] { FWTesting::pushEventOfType(SDL_QUIT); }},
        {"both", [] {
             FWTesting::pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
             FWTesting::pushEventOfType(SDL_QUIT);
         }},
    };
    // Each row needs a new application and window, since a closed window cannot take the next row.
    for (const auto& c : cases) {
        RecordingApplication application;
        std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
        ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
        window->pumpMessages();
        // Drops what opening the window logged, so that the log starts with the close.
        application.log.clear();
        c.push();
        FWTesting::pushText("z");               // after the close: the window is gone
        // SDL hands out only the events that waited when the pump began: the quit message, posted while
        // the close was handled, comes with the next pump at the latest.
        const bool ended = !window->pumpMessages() || !window->pumpMessages();
        // The second pump runs only if the first answered true, because || stops at the first true
        // operand.
        EXPECT_TRUE(ended) << c.name;
        // The first event gives one -1 and the shutdown. The text pushed behind it leaves no
        // entry, and in the "both" row neither does the quit that follows the close.
        EXPECT_EQ(application.log, (Log{"char -1", "shutdown"})) << c.name;
        EXPECT_TRUE(window->isDestroyed());
        // The object can still be asked after the close: the unique_ptr holds it, and only the SDL
        // window behind it is gone.
        EXPECT_EQ(window->getWindowHandle(), nullptr);
        EXPECT_EQ(FWInputDevice::find(FWInputDevice::MOUSE, 0), nullptr) << "the devices went with it";
        window->idle();                         // nothing runs on a destroyed window
        window->render();
        EXPECT_EQ(application.idles, 0) << c.name;
        EXPECT_EQ(application.renders, 0) << c.name;
        EXPECT_EQ(application.shutdowns, 1) << c.name;
    }
}

TEST(Window, TheEntryRunsIdleAndRenderPassesUntilTheWindowCloses) {
    RecordingApplication application;
    // Has to be set before FWMain, which returns only when the loop is over.
    application.onIdlePass[3] = [] { FWTesting::pushWindowEvent(SDL_WINDOWEVENT_CLOSE); };
    char program[] = "zephal";
    char first[] = "-level";
    char second[] = "two words";
    // Laid out like the argv that main receives: a null pointer ends it, and the count of 3 leaves
    // that pointer out.
    char* argv[] = {program, first, second, nullptr};
    EXPECT_EQ(FWMain(3, argv), 1);
    EXPECT_EQ(application.arguments, (Log{"-level", "two words"})) << "the program name is not an argument";
    EXPECT_EQ(application.idles, 3);
    // The close pushed in pass 3 is still queued when that pass renders, so idles and renders are
    // both 3. The next pump handles it and shuts down.
    EXPECT_EQ(application.renders, 3);
    EXPECT_EQ(application.shutdowns, 1);
    EXPECT_EQ(FWWindow::getWindow(), nullptr) << "the window is deleted when the loop ends";
}

TEST(Window, TheApplicationsOwnQuitEndsTheLoopWithoutShutdown) {
    RecordingApplication application;
    application.onIdlePass[2] = [] { EXPECT_TRUE(FWPostQuitMessage()); };
    char program[] = "zephal";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(FWMain(1, argv), 1);
    EXPECT_EQ(application.idles, 2);
    EXPECT_EQ(application.renders, 2) << "the pass that posted the quit still renders";
    // This way out differs from a close: the loop ends on the posted message without calling
    // onShutdown, yet the input devices are released all the same.
    EXPECT_EQ(application.shutdowns, 0);
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::MOUSE, 0), nullptr);
    EXPECT_FALSE(FWPostQuitMessage()) << "no window holds the queue any more";
}

TEST(Window, SigintOrSigtermEndsTheLoopThroughTheShutdown) {
    for (const int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(number);
        struct sigaction before = {};
        // With a null new action, sigaction changes nothing and just reads the handler in place.
        ASSERT_EQ(sigaction(number, nullptr, &before), 0);
        RecordingApplication application;
        // raise() returns only after the handler has run, so the signal is already recorded when
        // pass 3 ends. The ASSERT leaves the lambda, not the test.
        application.onIdlePass[3] = [number] { ASSERT_EQ(raise(number), 0); };
        char program[] = "zephal";
        char* argv[] = {program, nullptr};
        EXPECT_EQ(FWMain(1, argv), 1);
        EXPECT_EQ(application.idles, 3);
        // A close event pushed in pass 3 would still let that pass render. The signal is noticed
        // between idle and render, so the count stops at 2.
        EXPECT_EQ(application.renders, 2) << "the pass that took the signal renders no more";
        EXPECT_EQ(application.shutdowns, 1) << "the window's own shut-down ran";
        EXPECT_EQ(FWWindow::getWindow(), nullptr);
        struct sigaction after = {};
        ASSERT_EQ(sigaction(number, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << "the handler before the loop is back";
        // The record must not outlive the loop, or the second signal number would start with a
        // quit already received.
        EXPECT_FALSE(FWQuitSignals::received());
    }
}

// The record keeps when the first quit signal came, on the steady clock (a shut-down's bound counts from it); a
// second signal leaves it, and a new record starts without one.
TEST(Window, AQuitSignalIsRecordedWithTheTimeItCame) {
    {
        // The signals below are raised while this object lives. Without a handler, the default
        // action of SIGTERM would end the whole test program. The block ends its life before the
        // next record is made.
        FWQuitSignals signals;
        EXPECT_FALSE(FWQuitSignals::received());
        const auto before = std::chrono::steady_clock::now();
        ASSERT_EQ(raise(SIGTERM), 0);
        const auto after = std::chrono::steady_clock::now();
        ASSERT_TRUE(FWQuitSignals::received());
        const auto first = FWQuitSignals::receivedAt();
        // The two clock readings taken around raise() bound the recorded time, so the check needs
        // no assumed duration.
        EXPECT_GE(first, before);
        EXPECT_LE(first, after);
        ASSERT_EQ(raise(SIGINT), 0);
        EXPECT_EQ(FWQuitSignals::receivedAt(), first) << "the first signal's time";
    }
    FWQuitSignals again;
    EXPECT_FALSE(FWQuitSignals::received());
    // A default time_point, the clock's epoch, stands for no signal so far.
    EXPECT_EQ(FWQuitSignals::receivedAt(), std::chrono::steady_clock::time_point());
}

TEST(Window, AFailedInitOrIdleEndsTheProgramShuttingDownOnlyAfterASuccessfulInit) {
    const struct {
        bool initAnswer;
        int idleFalseAt;
        int idles;
        int renders;
        int shutdowns;
    } cases[] = {
        {false, -1, 0, 0, 0},
        {true, 2, 2, 1, 1},                     // the second pass answers false: no render after it
    };
    // In the first row init refuses, so no pass runs and nothing is shut down. In the second, pass
    // 1 idles and renders and pass 2 idles and answers false, which gives 2 idles, 1 render and 1
    // shutdown.
    for (const auto& c : cases) {
        RecordingApplication application;
        application.initAnswer = c.initAnswer;
        application.idleFalseAt = c.idleFalseAt;
        char program[] = "zephal";
        char* argv[] = {program, nullptr};
        // The answer is 1 after a failed init as well, so the return value does not tell the
        // outcomes apart; the counters do.
        EXPECT_EQ(FWMain(1, argv), 1);
        EXPECT_EQ(application.inits, 1);
        EXPECT_EQ(application.idles, c.idles);
        EXPECT_EQ(application.renders, c.renders);
        EXPECT_EQ(application.shutdowns, c.shutdowns);
    }
}

TEST(Window, ATwoWordArgumentFileGivesTwoArguments) {
    VRDX::Testing::TempFolder folder;
    RecordingApplication application;
    // The folder is declared first, so the file is still there when FWMain reads it.
    application.getApplicationSettings().setArgsFile(folder.write("sampleArg.txt", "alpha beta").c_str());
    application.onIdlePass[1] = [] { FWPostQuitMessage(); };
    char program[] = "zephal";
    char a[] = "a";
    char b[] = "b";
    char c[] = "c";
    char* argv[] = {program, a, b, c, nullptr};
    EXPECT_EQ(FWMain(4, argv), 1);
    // The file's words take the place of the command line: a, b and c do not appear. Its text is
    // split at the blank, whereas a command line argument such as "two words" stays whole.
    EXPECT_EQ(application.arguments, (Log{"alpha", "beta"}));
}

TEST(Window, TheConsoleIsMadeOnlyWhenTheApplicationAsksAndFollowsTheSize) {
    for (const uint8_t wanted : {0, 1}) {
        RecordingApplication application;
        application.getApplicationSettings().debugConsole = wanted;
        std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
        ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
        FWDebugConsole* console = window->getDebugConsole();
        EXPECT_EQ(console != nullptr, wanted != 0);
        // With the switch at 0 there is no console and the pointer is null, so the rest is for the
        // second round only.
        if (console != nullptr) {
            console->add("shown");
            window->idle();
            window->render();
            // The line must still be there after an idle and a render pass have gone over it.
            EXPECT_STREQ(console->getLine(0), "shown");
        }
    }
}

TEST(Window, TheDebugFontRendererStartsWithTheWindowAndStopsOnce) {
    // Nothing hands this renderer to the window, so constructing it is what makes it the one in
    // use. It must therefore exist before the window does.
    struct CountingRenderer : FWNullDebugFontRenderer {
        void init() override { inits++; }
        void shutdown() override { shutdowns++; }
        int inits = 0;
        int shutdowns = 0;
    } renderer;
    RecordingApplication application;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
    EXPECT_EQ(renderer.inits, 1);
    window->destroy();
    // Deleting the window after destroy() is a second chance to stop the renderer; the count of 1
    // shows that the first stop is remembered.
    window.reset();
    EXPECT_EQ(renderer.shutdowns, 1);
}

TEST(Window, AWindowThatCannotBeMadeRunsNothing) {
    FWSDLGLWindow::setContextCreator([](const VRDX::PSDLGLSettings&) -> VRDX::PSDLGLContext* { return nullptr; });
    RecordingApplication application;
    char program[] = "zephal";
    char* argv[] = {program, nullptr};
    // Captures the error text so that it can be checked; the capture must be ended by the matching
    // Get call below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(FWMain(1, argv), 1);
    const std::string printed = testing::internal::GetCapturedStderr();
    // Put back straight after the run, since the creator is shared by the tests that follow.
    FWSDLGLWindow::setContextCreator(nullptr);
    EXPECT_NE(printed.find("Error: The window could not be made"), std::string::npos) << printed;
    // Without a context the start-up never gets as far as the application or the input devices.
    EXPECT_EQ(application.inits, 0);
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::KEYBOARD, 0), nullptr);
}
