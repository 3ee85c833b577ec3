/*
 * Tests the application framework end to end: a PApplication subclass is run in a real SDL/OpenGL
 * window, and the tests compare the steps it logs, the text it prints, the pixels it draws and the
 * files it writes with exact expectations. Building the window starts the engine and runs the
 * application's start-up steps. After that a test drives the frames itself, with a pump, an idle
 * pass and a render pass per turn, or hands the whole run to FWMain. User input comes in as pushed
 * SDL events, while time comes from a manual clock or a command script where the numbers matter.
 * The scratch allocator, the interface list, the timer's clock, the load size limit and the
 * working directory are shared by the whole process, so tests that change one of the last three
 * put it back.
 */
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/startup/PUtility.h"
#include "engine/core/streams/PReadableFile.h"
#include "engine/core/types/PEngineSettings.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "framework/src/FWInput.h"
#include "framework/src/FWSDLGLWindow.h"
#include "framework/src/FWTimer.h"
#include "framework/src/PApplication.h"
#include "framework/src/tests/FWTestApplication.h"
#include "testing/PrintCapture.h"
#include "testing/render/RecordingRenderInterface.h"
#include "testing/streams/TempFolder.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using Log = std::vector<std::string>;
using VRDX::Testing::PrintCapture;
using VRDX::Testing::TempFolder;

namespace {

// The RGB rows of the back buffer, tightly packed, bottom row first.
std::vector<uint8_t> readBackBuffer(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels((size_t)width * height * 3);
    // With GL's initial alignment of 4, a row of 321 pixels (963 bytes) would be written as 964
    // bytes, which skews the packed rows and makes glReadPixels write past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // 4 is GL's initial value; pack alignment is context state, so the framework's own reads later
    // in the same context would otherwise see 1.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// Reads the whole file without newline translation. A file that cannot be opened gives an empty
// vector, so the caller's size check fails instead of the read itself.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Assembles a little-endian value whatever the host's byte order. The top byte is made unsigned
// before the shift, because a byte of 128 or more shifted by 24 does not fit an int. The caller
// must know that at + 3 lies inside the vector.
uint32_t u32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24;
}

uint16_t u16(const std::vector<uint8_t>& bytes, size_t at) {
    return (uint16_t)(bytes[at] | bytes[at + 1] << 8);
}

// Checks that the file is a bottom-up 24-bit BMP of exactly the given RGB pixels (bottom row first).
void expectBMP(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
    const std::vector<uint8_t> bytes = readFile(path);
    // Rounds the row up to a multiple of four bytes, as BMP requires: 321 pixels give 963, plus 3
    // is 966, and clearing the low two bits leaves 964.
    const size_t row = ((size_t)width * 3 + 3) & ~(size_t)3;
    // 54 is the 14-byte file header plus the 40-byte info header. The assertion must come before
    // the indexing below, which relies on this size; when it fails it leaves this helper only, and
    // the calling test goes on.
    ASSERT_EQ(bytes.size(), 54 + row * height) << path;
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(bytes, 2), bytes.size()) << "the file size, which image tools check";
    EXPECT_EQ(u32(bytes, 6), 0u);
    EXPECT_EQ(u32(bytes, 10), 54u);
    EXPECT_EQ(u32(bytes, 14), 40u);
    EXPECT_EQ(u32(bytes, 18), (uint32_t)width);
    EXPECT_EQ(u32(bytes, 22), (uint32_t)height);
    EXPECT_EQ(u16(bytes, 26), 1);
    EXPECT_EQ(u16(bytes, 28), 24);
    // These are the remaining info header fields, from the compression type to the palette counts.
    // Zero means uncompressed and no palette, and BMP lets the image size field be zero for such a
    // picture.
    for (size_t i = 30; i < 54; i++) {
        EXPECT_EQ(bytes[i], 0) << "header byte " << i;
    }
    ASSERT_EQ(rgb.size(), (size_t)width * height * 3);
    // Mismatches are counted and reported once, since an expectation for each pixel would print
    // thousands of failures for one wrong row.
    size_t wrong = 0;
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            // The file steps by the padded row and the expected pixels by the packed one. At width
            // 321, the first pixel of the second row is at byte 54 + 964 = 1018 of the file but at
            // byte 963 of the expected data.
            const uint8_t* stored = &bytes[54 + y * row + x * 3];
            const uint8_t* expected = &rgb[((size_t)y * width + x) * 3];
            if (stored[0] != expected[2] || stored[1] != expected[1] || stored[2] != expected[0]) {
                wrong++;
            }
        }
    }
    EXPECT_EQ(wrong, 0u) << "pixels stored as blue, green, red, bottom row first";
}

/*
    An application that notes its life-cycle steps ("Animate", "Render frame 3", ...), fails the step
    named in failAt with an engine error report, and can draw a pattern and keep the back buffer it
    rendered. A mode-0 window without console or argument file.
*/
class TestApplication : public PApplication {
public:
    // These settings have to be in place before makeWindow, which passes them to the window. A
    // test that wants others, such as multisampling, changes them between the two.
    explicit TestApplication(uint32_t windowWidth = 160, uint32_t windowHeight = 120) {
        windowSettings.mode = 0;
        windowSettings.width = windowWidth;
        windowSettings.height = windowHeight;
        windowSettings.multisample = 0;
        applicationSettings.debugConsole = 0;
        applicationSettings.setArgsFile("");
    }

    // Keeps copies of the arguments, so a test can compare them after the argv storage is gone,
    // and so an empty list shows that this step never ran.
    bool InitApplication(char** argv, int argc) override {
        for (int i = 0; i < argc; i++) {
            arguments.emplace_back(argv[i]);
        }
        log.push_back("InitApplication");
        // An interface set here is in place before the framework would make its own, which it then
        // does not do. Ownership goes to the framework, which deletes it on release.
        if (makeInterface) {
            renderInterface = makeInterface();
        }
        return step("InitApplication");
    }
    bool InitScene() override {
        // Stands for a slow initialisation: the clock jumps 2 s here, and the first frame must not
        // count them.
        if (clockDuringInit != nullptr) {
            clockDuringInit->advanceSeconds(2.0);
        }
        // The suffix records whether the interface exists at this moment, which lets a test see in
        // the log where in the start-up it was made.
        log.push_back(std::string("InitScene") + (renderInterface != nullptr ? " with interface" : ""));
        if (makeDatabase) {
            VRDX::PResult result = VRDX::PE_NO_ERROR;
            databaseId = VRDX::PDatabase::createDatabase("scene", "file:", &result);
            if (VRDX::PDatabase* database = VRDX::PLinkResolver::findDatabase(databaseId)) {
                // The pin makes release do more than a plain delete: the close test checks that
                // the database is gone before the engine terminates even though it was pinned
                // here.
                database->setPinned(1);
                database->markLoaded();
                sceneDatabase = database;
                if (withCamera) {
                    // A root with a camera 10 units out on z, looking at the origin.
                    auto* root = database->createObject<VRDX::PRootNode>("root", &result);
                    camera = database->createObject<VRDX::PCameraNode>("camera", &result);
                    // The chain stops at the first failure, so nothing is called on a null root or
                    // camera. This way out returns false without a report of its own.
                    if (root == nullptr || camera == nullptr || database->addScene(root) != VRDX::PE_NO_ERROR ||
                        root->addChild(camera) != VRDX::PE_NO_ERROR) {
                        return false;
                    }
                    VRDX::PMatrix4 placed = VRDX::PMatrix4::identity();
                    placed.setCol(3, VRDX::PVector4(0.0f, 0.0f, 10.0f, 1.0f));
                    camera->setLocalMatrix(placed);
                    // The tests read the camera's position from its world matrix, so the placement
                    // has to reach that matrix before the first frame.
                    camera->updateWorldMatrix();
                }
            }
        }
        return step("InitScene");
    }
    // The camera is moved before the step is logged and before Render, so a mouse delta shows in
    // the same frame. The scratch frame number is kept for Render to compare with.
    bool Animate() override {
        if (moveCamera) {
            updateSampleCamera(1.0f);
        }
        log.push_back("Animate");
        animateScratchFrame = VRDX::PScratchAllocator::get().getFrameNumber();
        return step("Animate");
    }
    bool CheckQuit() override {
        // Zero means no limit. Otherwise the flag is set before the base class looks at it, so the
        // run ends even if nothing else asks it to.
        if (quitAtFrame != 0 && frameCount >= quitAtFrame) {
            quit = true;
        }
        return PApplication::CheckQuit();
    }
    bool Resize() override {
        // Logged before the base class runs and before step can fail, so the log also holds a
        // resize that was refused, with the size the framework had set by then.
        log.push_back(join("Resize ", width, "x", height));
        PApplication::Resize();
        return step("Resize");
    }
    bool Render() override {
        const uint32_t scratch = VRDX::PScratchAllocator::get().getFrameNumber();
        // Exactly one new scratch frame must begin between Animate and Render. If Animate saw
        // frame 7, Render must see 8; with none or two the plain "Render" is logged and the
        // comparison of logs fails.
        log.push_back(scratch == animateScratchFrame + 1 ? "Render after a new scratch frame" : "Render");
        renders++;
        PApplication::Render();
        if (drawPattern) {
            // Two rectangles over the clear colour, so that rows and columns can be told apart.
            glEnable(GL_SCISSOR_TEST);
            // With the scissor test on, glClear fills only this box: 40 by 17 pixels, with its
            // lower left corner at column 3, row 5, counted from the bottom.
            glScissor(3, 5, 40, 17);
            glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            // The second box sits in the top right corner, 7 by 4 pixels, so an error in the row
            // length or the last rows of a screenshot meets a colour change there.
            glScissor(width - 7, height - 4, 7, 4);
            glClearColor(0.0f, 1.0f, 0.25f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            // The scissor test stays on after this, so the box has to cover the window again, or
            // the next clear would reach only the corner.
            glScissor(0, 0, width, height);
        }
        if (keepFrame) {
            // Read here, inside the step, because the back buffer's content is undefined once the
            // buffers are swapped.
            lastFrame = readBackBuffer(width, height);
        }
        return step("Render");
    }
    bool ReleaseScene() override {
        log.push_back(std::string("ReleaseScene") + (renderInterface != nullptr ? " with interface" : ""));
        return true;
    }
    bool ReleaseApplication() override {
        std::string line = "ReleaseApplication";
        line += renderInterface != nullptr ? " with interface" : " without interface";
        // Zero means that no database was made, and then the line has no scene part. The lookup
        // goes by id rather than by the stored pointer, which dangles once the database is
        // deleted.
        if (databaseId != 0) {
            line += VRDX::PLinkResolver::findDatabase(databaseId) != nullptr ? ", scene kept" : ", scene gone";
        }
        log.push_back(line);
        return true;
    }

    // Ends most steps: it succeeds unless the test named this step in failAt. A refusal leaves an
    // error report behind, and the framework quotes that text in its own message. The steps log
    // themselves before they call this, so a failing step is still in the log.
    bool step(const char* name) {
        if (failAt != name) {
            return true;
        }
        (void)VRDX::reportError("%s refused", name);
        return false;
    }

    using PApplication::frameRateFrames;
    using PApplication::keyPressed;
    using PApplication::mouseDeltaX;
    using PApplication::mouseDeltaY;
    using PApplication::mouseDolly;
    using PApplication::mouseOrbit;
    using PApplication::mousePan;
    using PApplication::mouseX;
    using PApplication::mouseY;
    using PApplication::cameraInputChanged;
    using PApplication::framesPerSecondUpdated;
    using PApplication::height;
    using PApplication::width;

    std::string failAt;
    std::function<VRDX::PRenderInterface*()> makeInterface;
    // Not owned; the clock belongs to the test and has to outlive the making of the window.
    FWManualClock* clockDuringInit = nullptr;
    bool makeDatabase = false;
    bool withCamera = false;
    bool moveCamera = false;
    VRDX::PCameraNode* camera = nullptr;
    bool drawPattern = false;
    bool keepFrame = false;
    uint32_t quitAtFrame = 0;
    Log log;
    Log arguments;
    int renders = 0;
    uint32_t animateScratchFrame = 0;
    VRDX::PDatabaseKey databaseId = 0;
    std::vector<uint8_t> lastFrame;
};

// When this returns, the start-up steps have already run or failed, so a test sets its options on
// the application first. The application is declared before the window, which makes the window go
// first at the end of the test.
std::unique_ptr<FWSDLGLWindow> makeWindow(PApplication& application, int argc = 0, char** argv = nullptr) {
    return std::make_unique<FWSDLGLWindow>(argc, argv, application.getWindowSettings(),
                                           application.getApplicationSettings());
}

// One turn of the message loop: waiting events, an idle pass, a render pass. False once the quit message came.
bool turn(FWSDLGLWindow& window) {
    if (!window.pumpMessages()) {
        return false;
    }
    // The idle pass comes first because it marks the frame's start, and the render pass then runs
    // the frame with that time. A render pass without an idle pass before it sees no time go by.
    window.idle();
    window.render();
    return true;
}

// Closes the window the way the user does, and runs the loop until the quit message.
void close(FWSDLGLWindow& window) {
    FWTesting::pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // The count stops a window that never quits from hanging the test run; the expectation below
    // then fails. The turn is taken before the count is checked, so there are at most eleven.
    for (int turns = 0; turn(window) && turns < 10; turns++) {
    }
    EXPECT_TRUE(window.isDestroyed());
}

// Runs FWMain with the program name and the arguments.
void runMain(std::vector<std::string> arguments) {
    // The program name goes in before the pointers are taken, since inserting moves the strings.
    // The list is passed by value, so the characters that argv points to live until FWMain
    // returns.
    arguments.insert(arguments.begin(), "test");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // The closing null pointer follows the C convention for argv and is not counted in argc.
    argv.push_back(nullptr);
    // The answer is 1 for a failed script as well as for a good one, so callers look at
    // hasSucceeded to tell them apart.
    EXPECT_EQ(FWMain((int)arguments.size(), argv.data()), 1);
}

// Fixture that puts the framework's timer on a clock which moves only when the test says so, which
// makes frame times exact. The clock is set before the test body makes its window.
class ManualClock : public ::testing::Test {
protected:
    void SetUp() override {
        clock.set(1000000000);
        FWTimer::setClock(&clock);
    }
    // The timer holds a pointer to a member of this fixture, so it has to be taken back before the
    // fixture is destroyed.
    void TearDown() override { FWTimer::setClock(nullptr); }

    FWManualClock clock;
};

} // namespace

TEST(Application, StartsTheEngineAndSetsUpTheInterfaceOnTheWindow) {
    TestApplication application;
    application.keepFrame = true;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isCreated()) << VRDX::PSDLGLContext::getLastError();
    ASSERT_TRUE(window->isInitialised());
    EXPECT_EQ(application.log, (Log{"InitApplication", "InitScene with interface"}));
    ASSERT_NE(application.getRenderInterface(), nullptr);
    EXPECT_EQ(VRDX::PRenderInterface::getFirst(), application.getRenderInterface());
    EXPECT_EQ(application.getRenderInterface()->next, nullptr) << "one interface";
    EXPECT_STREQ(application.getApplicationSettings().title, "FrameworkSample");
    EXPECT_STREQ(application.getApplicationSettings().argsFile, "");
    EXPECT_FALSE(application.isScripted());
    EXPECT_NE(application.getCurrentDirectory()[0], '\0');
    EXPECT_EQ(std::string(application.getMediaPath()), std::string("file:") + application.getCurrentDirectory());
    EXPECT_NE(FWDebugFontRenderer::get(), nullptr) << "the application's null renderer";

    // The first frame sizes the viewport and clears to the interface's clear colour.
    ASSERT_TRUE(turn(*window));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 160);
    EXPECT_EQ(viewport[3], 120);
    ASSERT_EQ(application.lastFrame.size(), 160u * 120 * 3);
    // The pixel in the middle of the window, row 60 and column 80: (60 x 160 + 80) x 3 = byte
    // 29040. The margin of 1 below allows for rounding the float colour to eight bits.
    const uint8_t* pixel = &application.lastFrame[(60 * 160 + 80) * 3];
    EXPECT_NEAR(pixel[0], 26, 1);
    EXPECT_NEAR(pixel[1], 26, 1);
    EXPECT_NEAR(pixel[2], 204, 1);
    close(*window);
}

TEST(Application, AnUnreadableCurrentDirectoryGivesAnEmptyMediaPath) {
    // Taken before the folder is removed, because afterwards the process has no current path to
    // ask for.
    const std::filesystem::path home = std::filesystem::current_path();
    {
        TempFolder folder;
        std::filesystem::current_path(folder.path);
        std::filesystem::remove(folder.path);   // the process stays in a folder that no longer exists
        TestApplication application;
        std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
        ASSERT_TRUE(window->isInitialised());
        EXPECT_STREQ(application.getCurrentDirectory(), "");
        EXPECT_STREQ(application.getMediaPath(), "") << "no \"file:\" before an empty folder";
        close(*window);
    }
    // The working directory belongs to the whole process; without this the tests that follow would
    // run in the removed folder.
    std::filesystem::current_path(home);
}

// No window is made, so this also shows which calls work on a bare application: steps succeed,
// input reads as zero, and a screenshot reports an error.
TEST(Application, DefaultsOfTheBaseClass) {
    PApplication application;
    EXPECT_EQ(application.getWindowSettings().multisample, 1);
    EXPECT_STREQ(application.getApplicationSettings().argsFile, "sampleArg.txt");
    EXPECT_TRUE(application.InitApplication(nullptr, 0));
    EXPECT_TRUE(application.Render()) << "without an interface";
    EXPECT_TRUE(application.Resize());
    EXPECT_EQ(application.getPadAxis(0), 0.0f) << "without a pad";
    EXPECT_EQ(application.getPadButtons(5), 0u);
    EXPECT_FALSE(application.isKeyDown(14));
    EXPECT_FALSE(application.wasKeyPressed(9));
    // A null name is answered before the lack of an interface is, which the next line reports for
    // a proper name.
    EXPECT_EQ(application.saveScreenshot(nullptr), VRDX::PE_NULL_POINTER);
    EXPECT_EQ(application.saveScreenshot("x.bmp"), VRDX::PE_NOT_INITIALIZED);
    PrintCapture capture;
    application.printMessage("a", "b");
    // 20000 characters come out as 16383, one less than 16384, which leaves room for the
    // terminating zero. The text ends there, since print adds no newline, whereas printMessage
    // does.
    PApplication::print("%s", std::string(20000, 'x').c_str());
    EXPECT_EQ(capture.output, "a : b\n" + std::string(16383, 'x')) << "cut to the print buffer";
}

TEST(Application, FramesRunTheirStepsInOrder) {
    TestApplication application;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isInitialised());
    window->pumpMessages();                     // what showing the window sent
    application.log.clear();

    ASSERT_TRUE(turn(*window));
    EXPECT_EQ(application.log, (Log{"Resize 160x120", "Animate", "Resize 160x120", "Render after a new scratch frame"}))
        << "the first frame resizes before Animate, and its pending resize after";
    application.log.clear();
    ASSERT_TRUE(turn(*window));
    EXPECT_EQ(application.log, (Log{"Animate", "Render after a new scratch frame"}));

    // Two size events wait in the same turn. Only the last size may reach Resize, and only once,
    // so the 200x100 must not appear in the log.
    FWTesting::pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 200, 100);
    FWTesting::pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 210, 90);
    application.log.clear();
    ASSERT_TRUE(turn(*window));
    EXPECT_EQ(application.log, (Log{"Animate", "Resize 210x90", "Render after a new scratch frame"}))
        << "one Resize after the next Animate, at the last size";
    EXPECT_EQ(application.getFrameCount(), 3u);
    close(*window);
}

TEST_F(ManualClock, FrameTimesAndTheRateEveryTwoSeconds) {
    TestApplication application;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isInitialised());
    for (int frame = 1; frame <= 18; frame++) {
        // The clock moves before the turn, because the turn's idle pass is where the frame's time
        // is taken.
        clock.advanceSeconds(0.25);
        ASSERT_TRUE(turn(*window));
        EXPECT_DOUBLE_EQ(application.getDelta(), 0.25) << frame;
        EXPECT_DOUBLE_EQ(application.getElapsed(), 0.25 * frame) << frame;
        // 2.0 s after the 8th frame is not more than 2.0 s; 2.25 s after the 9th is.
        const bool rate = frame == 9 || frame == 18;
        EXPECT_EQ(application.wasFramesPerSecondUpdated(), rate) << "frame " << frame;
        if (rate) {
            EXPECT_EQ(application.getFramesPerSecond(), 4.0f) << frame;
            // Cleared by the test, so that a true flag in a later frame can only come from a new
            // update.
            application.framesPerSecondUpdated = false;
        }
    }
    close(*window);
}

TEST_F(ManualClock, TheFirstFrameMeasuresFromTheEndOfInitialisation) {
    TestApplication application;
    application.clockDuringInit = &clock;       // initialisation takes 2 s
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isInitialised());
    EXPECT_EQ(application.getElapsed(), 0.0);
    clock.advanceSeconds(0.5);
    // The delta has to be 0.5 and not 2.5, which is what it would be if the 2 s spent in InitScene
    // were counted.
    ASSERT_TRUE(turn(*window));
    EXPECT_DOUBLE_EQ(application.getDelta(), 0.5);
    EXPECT_DOUBLE_EQ(application.getElapsed(), 0.5);
    // The frame's time is the window's frame-start mark: time after it belongs to the next frame.
    clock.advanceSeconds(0.25);
    // Only a render pass, without the idle pass that would take a new frame-start mark. The 0.25 s
    // are therefore not seen: the delta falls to 0 and the elapsed time stays.
    window->render();
    EXPECT_DOUBLE_EQ(application.getDelta(), 0.0);
    EXPECT_DOUBLE_EQ(application.getElapsed(), 0.5);
    close(*window);
}

TEST(Application, AFailingStepPrintsItsTextAndEndsTheProgram) {
    // One row for each step that can refuse. The printed text starts with the step's own report,
    // followed by the framework's line that quotes it. The logs show how far the run got: a
    // refused InitApplication is released without an interface, as that is made only after this
    // step, while InitScene and later steps already have one.
    const struct {
        const char* step;
        std::string printed;
        bool initialised;
        Log log;                // after the window was made
    } cases[] = {
        {"InitApplication",
         "InitApplication refused\n"
         "PApplication::Init: App failed during InitApplication with error: \"InitApplication refused\"\n",
         false, {"InitApplication", "ReleaseScene", "ReleaseApplication without interface"}},
        {"InitScene",
         "InitScene refused\n"
         "PApplication::Init: App failed during InitScene with error: \"InitScene refused\"\n", false,
         {"InitApplication", "InitScene with interface", "ReleaseScene with interface",
          "ReleaseApplication without interface"}},
        {"Animate",
         "Animate refused\n"
         "PApplication::Frame: App failed during Animate with error: \"Animate refused\"\n", true,
         {"InitApplication", "InitScene with interface", "Resize 160x120", "Animate", "ReleaseScene with interface",
          "ReleaseApplication without interface"}},
        {"Resize",
         "Resize refused\n"            // the first frame's resize, whose answer counts only below
         "Resize refused\n"
         "PApplication::Frame: App failed during Resize with error: \"Resize refused\"\n", true,
         {"InitApplication", "InitScene with interface", "Resize 160x120", "Animate", "Resize 160x120",
          "ReleaseScene with interface", "ReleaseApplication without interface"}},
        {"Render",
         "Render refused\n"
         "PApplication::Frame: App failed during Render with error: \"Render refused\"\n", true,
         {"InitApplication", "InitScene with interface", "Resize 160x120", "Animate", "Resize 160x120",
          "Render after a new scratch frame", "ReleaseScene with interface",
          "ReleaseApplication without interface"}},
    };
    for (const auto& c : cases) {
        // Each case gets a new capture and application, since text, log and quit state would
        // otherwise carry over from the case before.
        PrintCapture capture;
        TestApplication application;
        application.failAt = c.step;
        std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
        ASSERT_TRUE(window->isCreated());
        EXPECT_EQ(window->isInitialised(), c.initialised) << c.step;
        int turns = 0;
        while (turn(*window) && turns < 10) {
            turns++;
        }
        EXPECT_LE(turns, 3) << c.step << ": the failing frame, then onIdle's false, then the tear-down";
        EXPECT_TRUE(window->isDestroyed()) << c.step;
        EXPECT_FALSE(application.hasSucceeded()) << c.step;
        EXPECT_EQ(capture.output, c.printed) << c.step;
        EXPECT_EQ(application.log, c.log) << c.step;
        // Only the last case gets as far as Render, and there the count must be 1: the turns that
        // follow the failure tear down and do not try the frame again.
        EXPECT_EQ(application.renders, std::string(c.step) == "Render" ? 1 : 0) << c.step;
    }
}

namespace {

// A plug-in that refuses the engine's start-up, or notes whether the test's database still exists when the
// engine terminates.
class ProbePlugin : public VRDX::PUtility {
public:
    // Constructing the plug-in is all a test does to have the engine call it, so it has to exist
    // before the window starts the engine.
    ProbePlugin() : PUtility("Probe", 1) {}
    VRDX::PResult initialise() override {
        if (refuse) {
            (void)VRDX::reportError("the probe refuses");
            return VRDX::PE_NOT_INITIALIZED;
        }
        return VRDX::PE_NO_ERROR;
    }
    VRDX::PResult terminate() override {
        if (log != nullptr) {
            // Looks the id up at the moment the engine stops. Without a watched id the answer
            // counts as gone, and without a log nothing is noted.
            const bool kept = watched != nullptr && VRDX::PLinkResolver::findDatabase(*watched) != nullptr;
            log->push_back(kept ? "engine terminates, scene kept" : "engine terminates, scene gone");
        }
        return VRDX::PE_NO_ERROR;
    }

    bool refuse = false;
    Log* log = nullptr;
    // A pointer to the id and not a copy, because the test sets it before the window is made and
    // the id gets its value only in InitScene.
    const VRDX::PDatabaseKey* watched = nullptr;
};

} // namespace

TEST(Application, AnEngineThatDoesNotStartIsReportedWithItsOwnText) {
    PrintCapture capture;
    ProbePlugin probe;
    probe.refuse = true;
    TestApplication application;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isCreated());
    EXPECT_FALSE(window->isInitialised());
    EXPECT_TRUE(application.log.empty()) << "no application step runs";
    EXPECT_EQ(capture.output, "the probe refuses\n"
                              "PEngineRuntime: engine initialize failed: Some data required has not been correctly "
                              "initialized before use\n"
                              "PApplication::onInit: Error initializing VRDX with error: \"the probe refuses\"\n");
    // A single idle pass is enough to tear the window down after a failed start; no frame has to
    // run first.
    window->idle();
    EXPECT_TRUE(window->isDestroyed());
}

TEST(Application, TheCloseRoadReleasesInOrderAndHandsANullInterfaceDown) {
    // Declared before the plug-in that writes to it, so it is still there for as long as the
    // plug-in is.
    Log terminations;
    ProbePlugin probe;
    probe.log = &terminations;
    TestApplication application;
    application.makeDatabase = true;
    probe.watched = &application.databaseId;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isInitialised());
    ASSERT_NE(application.getSceneDatabase(), nullptr);
    ASSERT_TRUE(turn(*window));
    application.log.clear();
    FWTesting::pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    while (turn(*window)) {
    }
    // Together with the next check this fixes the order: the scene is released while the interface
    // lives, the interface goes, the application is released while the database can still be
    // found, then the database goes, and the engine stops last.
    EXPECT_EQ(application.log, (Log{"ReleaseScene with interface", "ReleaseApplication without interface, scene kept"}));
    EXPECT_EQ(terminations, (Log{"engine terminates, scene gone"}))
        << "the pinned scene was unpinned and deleted before the engine stopped";
    EXPECT_EQ(application.getRenderInterface(), nullptr);
    EXPECT_EQ(VRDX::PRenderInterface::getFirst(), nullptr);
    EXPECT_TRUE(application.hasSucceeded());
}

TEST(Application, AnInterfaceOfTheApplicationsOwnIsKeptAsItIs) {
    TestApplication application;
    VRDX::Testing::RecordingRenderInterface* own = nullptr;
    // The lambda runs later, inside InitApplication, and captures by reference so that the test
    // gets hold of the object made there.
    application.makeInterface = [&own] {
        own = VRDX::PMemory::create<VRDX::Testing::RecordingRenderInterface>();
        return own;
    };
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isInitialised());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(application.getRenderInterface(), own);
    EXPECT_EQ(VRDX::PRenderInterface::getFirst(), own);
    EXPECT_EQ(own->next, nullptr) << "no second interface";
    EXPECT_EQ(own->log.find("initialiseContext"), std::string::npos) << "Init leaves its context alone";
    ASSERT_TRUE(turn(*window));
    EXPECT_NE(own->log.find("setViewport 0 0 160 120"), std::string::npos) << own->log;
    // The framework deletes the interface during the close, so own must not be used after this
    // line.
    close(*window);
    EXPECT_EQ(VRDX::PRenderInterface::getFirst(), nullptr) << "the framework deleted it";
}

namespace {

// A recording interface whose frame buffer cannot be reported, or reported but not read.
class BlindInterface : public VRDX::Testing::RecordingRenderInterface {
public:
    // Fills in a plausible size even when it reports failure, so a caller that ignored the result
    // would go on with it. The row size matches the width: 3 pixels are 9 bytes, padded to 12.
    VRDX::PResult getViewportSize(uint32_t* width, uint32_t* height, uint32_t* rowSize) override {
        *width = 3;
        *height = 2;
        *rowSize = 12;
        return sizeFails ? VRDX::PE_UNSUPPORTED : VRDX::PE_NO_ERROR;
    }
    // Fails at all times, so sizeFails decides which of the two calls is the first to stop a
    // screenshot.
    VRDX::PResult readFramebuffer(void*) override { return VRDX::PE_UNSUPPORTED; }
    bool sizeFails = true;
};

} // namespace

TEST(Screenshot, IsTheFrameBufferAsABottomUpBMPWithPaddedRows) {
    TempFolder folder;
    TestApplication application(321, 77);       // 963 bytes a row, padded to 964
    application.drawPattern = true;
    application.keepFrame = true;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isInitialised());
    ASSERT_TRUE(turn(*window));
    // The screenshot is asked for outside a frame here, and GL reads need the window's context to
    // be current.
    ASSERT_TRUE(window->makeCurrent());
    const std::string path = folder.path + "/shot.bmp";
    ASSERT_EQ(application.saveScreenshot(path.c_str()), VRDX::PE_NO_ERROR);
    expectBMP(path, 321, 77, application.lastFrame);
    // Compares the bottom left pixel, which has the clear colour, with the first pixel of the
    // lower rectangle at column 3, row 5. Without this check a blank frame and a blank file would
    // agree and pass.
    EXPECT_NE(application.lastFrame[0], application.lastFrame[(5 * 321 + 3) * 3]) << "the pattern is there";

    // A name in a folder that does not exist fails.
    EXPECT_EQ(application.saveScreenshot((folder.path + "/none/shot.bmp").c_str()), VRDX::PE_FILE_NOT_FOUND);
    close(*window);
}

TEST(Screenshot, AFrameBufferThatCannotBeReadWritesNothing) {
    TempFolder folder;
    // The file exists beforehand with known text, so the last check shows that a failed screenshot
    // leaves an old picture as it was and does not empty it first.
    const std::string old = folder.write("shot.bmp", "old picture");
    TestApplication application;
    BlindInterface* blind = nullptr;
    application.makeInterface = [&blind] {
        blind = VRDX::PMemory::create<BlindInterface>();
        return blind;
    };
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isInitialised());
    EXPECT_EQ(application.saveScreenshot(old.c_str()), VRDX::PE_UNSUPPORTED) << "size unknown";
    // With the size now reported as good, the second attempt gets one call further and fails in
    // readFramebuffer instead.
    blind->sizeFails = false;
    EXPECT_EQ(application.saveScreenshot(old.c_str()), VRDX::PE_UNSUPPORTED) << "frame buffer unreadable";
    EXPECT_EQ(readFile(old), (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}));
    close(*window);
}

namespace {

class Scripts : public ::testing::Test {
protected:
    // Writes the script and returns its path. The file name is the same for each call, so a test
    // that runs several scripts has each one replace the last.
    std::string script(const std::string& text) { return folder.write("run.txt", text); }
    // The argument that runs the text as a script: "@" and the file's path.
    std::string scriptArgument(const std::string& text) {
        std::string word = "@";
        word += script(text);
        return word;
    }

    TempFolder folder;
    PrintCapture capture;
};

} // namespace

TEST_F(Scripts, AnimateRenderQuitTakesThreeFramesAndWritesTheScreenshot) {
    const std::string shot = folder.path + "/shot.bmp";
    TestApplication application(321, 64);
    // Asks for multisampling, which TestApplication otherwise turns off, so the screenshot is also
    // checked with that setting.
    application.getWindowSettings().multisample = 1;
    application.drawPattern = true;
    application.keepFrame = true;
    // The run is over when this returns, window included, so the checks below read only what the
    // application object and the file have kept.
    runMain({scriptArgument("Animate(0.5)\nRenderFrame(" + shot + ")\nQuit()\n"), "scene.vrdx"});
    EXPECT_TRUE(application.isScripted());
    EXPECT_EQ(application.arguments, (Log{"scene.vrdx"})) << "the script argument is dropped";
    // Three commands take three frames, yet the log below has a single Animate and a single
    // Render: under a script a frame does not run both steps as a matter of course.
    EXPECT_EQ(application.getFrameCount(), 3u);
    EXPECT_EQ(application.getElapsed(), 0.5);
    EXPECT_EQ(application.getDelta(), 0.5);
    EXPECT_EQ(application.log, (Log{"InitApplication", "InitScene with interface", "Resize 321x64", "Animate",
                                    "Render after a new scratch frame", "ReleaseScene with interface",
                                    "ReleaseApplication without interface"}));
    expectBMP(shot, 321, 64, application.lastFrame);
    EXPECT_TRUE(application.hasSucceeded());
    EXPECT_EQ(capture.output, "");
}

TEST_F(Scripts, EndAsTheirCommandsSay) {
    // A command takes one render pass, and running out of script takes one more: two Animate
    // commands make 3 passes and an empty script 1. Keypress(Q) ends in its own pass, so the
    // Animate after it never runs. An error also ends the run in the pass that meets it, as
    // Animate(x) does in pass 2.
    const struct {
        const char* name;
        std::string text;
        int renders;            // render passes of the window
        bool succeeded;
        std::string printed;
    } cases[] = {
        {"lower-case names", "animate(0.1) animate(0.1)", 3, true, ""},
        {"Keypress(Q) quits at once", "Keypress(Q) Animate(1)", 1, true, ""},
        {"Keypress(q) does not", "Keypress(q) Animate(1)", 3, true, ""},
        {"an unknown command", "Foo(1) Quit()", 1, false, "Unrecognised command Foo(1)\n"},
        {"a badly formed command", "Animate(0.1) Animate(x)", 2, false, "Badly formed command Animate(x)\n"},
        {"no closing parenthesis", "Animate(0.1", 1, false, ""},
        {"an empty script", "", 1, true, ""},
    };
    for (const auto& c : cases) {
        // The capture belongs to the fixture and lives through the whole loop, so the text of the
        // case before has to go first.
        capture.clear();
        TestApplication application;
        runMain({scriptArgument(c.text)});
        EXPECT_EQ(application.getFrameCount(), (uint32_t)c.renders) << c.name;
        EXPECT_EQ(application.hasSucceeded(), c.succeeded) << c.name;
        EXPECT_EQ(capture.output, c.printed) << c.name;
    }
}

TEST_F(Scripts, AScriptThatCannotBeReadEndsTheRunWithItsPathAndReason) {
    // A script above the load size limit is not read at all.
    const std::string large = script("Quit()" + std::string(200, ' '));
    // The limit holds for the whole process, so the end of the test puts the default back for the
    // tests that follow.
    VRDX::setLoadSizeLimit(100);
    // A folder is refused by the file road first, with a line of its own.
    const struct {
        std::string path;
        std::string reason;
        std::string refusal;
    } cases[] = {
        {folder.path + "/none.txt", "No such file or directory", ""},
        {folder.path, "Is a directory", folder.path + ": not read: a folder, not a regular file\n"},
        {large, "larger than the load size limit of 100 bytes", ""},
    };
    for (const auto& c : cases) {
        capture.clear();
        TestApplication application;
        // A way out in case the script were ignored: the run would then end at its second frame
        // and fail the checks, where it would otherwise go on without end.
        application.quitAtFrame = 2;
        runMain({"@" + c.path, "scene.vrdx"});
        EXPECT_EQ(capture.output, c.refusal + "program: the command script \"" + c.path +
                                      "\" could not be read: " + c.reason + "\n");
        EXPECT_EQ(application.getFrameCount(), 0u) << c.path;
        EXPECT_TRUE(application.arguments.empty()) << "no step of the application ran: " << c.path;
        EXPECT_FALSE(application.hasSucceeded()) << c.path;
        EXPECT_EQ(application.getRenderInterface(), nullptr) << c.path;
    }
    VRDX::setLoadSizeLimit(VRDX::DEFAULT_LOAD_SIZE_LIMIT);
}

// A script is held to a command script's limit, not to the one of the kind its name's ending gives: a soak's
// script of hours of frames, named "run.txt", is longer than any text file of the content may be.
TEST_F(Scripts, AScriptNamedAsATextFileIsHeldToACommandScriptsLimit) {
    const uint64_t textLimit = VRDX::PReadableFile::getLimit(VRDX::PFileKind::TEXT);
    // The test says something only if a text file's limit is the lower of the two; otherwise the
    // script below would pass under either.
    ASSERT_LT(textLimit, VRDX::PReadableFile::getLimit(VRDX::PFileKind::COMMAND_SCRIPT));
    std::string text = "Animate(0.1)\nQuit()\n";
    // Filled up with spaces to one byte above the text limit, the smallest size at which the two
    // limits give different answers. The commands stay at the front and the spaces mean nothing to
    // the script.
    text.resize((size_t)textLimit + 1, ' ');
    TestApplication application;
    runMain({scriptArgument(text)});
    EXPECT_EQ(capture.output, "");
    EXPECT_TRUE(application.isScripted());
    // 0.1 has no exact binary form, so a small margin is allowed; the 0.5 and 0.25 of the other
    // scripts are exact and are compared directly.
    EXPECT_NEAR(application.getElapsed(), 0.1, 1e-6) << "the script's Animate ran";
}

TEST_F(Scripts, TimeComesOnlyFromAnimate) {
    TestApplication application;
    FWManualClock clock;
    FWTimer::setClock(&clock);
    std::unique_ptr<FWSDLGLWindow> window;
    {
        std::string argument = scriptArgument("Animate(0.25) Animate(0.25) Quit()");
        // The window takes its arguments without a program name, unlike FWMain. The string and
        // this array end with the block, so the turns below also show that the script needs
        // neither of them any more.
        char* argv[] = {argument.data(), nullptr};
        window = makeWindow(application, 1, argv);
    }
    ASSERT_TRUE(application.isScripted());
    for (int i = 0; i < 2; i++) {
        // Ten seconds go by on the clock in each turn, and none of them may show: two Animate
        // commands of 0.25 have to give exactly 0.5. The Quit is not reached, as the test closes
        // the window itself.
        clock.advanceSeconds(10.0);
        ASSERT_TRUE(turn(*window));
    }
    EXPECT_EQ(application.getElapsed(), 0.5);
    EXPECT_EQ(application.getDelta(), 0.25);
    close(*window);
    // The clock is a local of this test, so the timer must not keep its address.
    FWTimer::setClock(nullptr);
}

TEST(SampleInput, KeysMouseAndTheCameraMove) {
    TestApplication application;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isInitialised());
    window->pumpMessages();

    // The pointer moves inside the client area with the left button down: an orbit by the delta.
    FWTesting::pushMouseMotion(50, 40);
    // This turn only gives the pointer a known position; the deltas below are measured from it.
    ASSERT_TRUE(turn(*window));
    EXPECT_EQ(application.mouseX, 50);
    EXPECT_EQ(application.mouseY, 40);
    FWTesting::pushMouseMotion(30, 45);
    FWTesting::pushMouseButton(SDL_BUTTON_LEFT, true, 30, 45);
    ASSERT_TRUE(turn(*window));
    // The delta is the old position minus the new one: 50 - 30 = 20 across and 40 - 45 = -5 down.
    EXPECT_EQ(application.mouseDeltaX, 20);
    EXPECT_EQ(application.mouseDeltaY, -5);
    EXPECT_TRUE(application.cameraInputChanged);
    EXPECT_TRUE(application.mouseOrbit);
    EXPECT_FALSE(application.mouseDolly);
    EXPECT_FALSE(application.mousePan);
    PSampleCameraMove move = application.getSampleCameraMove(2.0f);
    // A pixel counts 0.005, and the argument scales the result: 20 x 0.005 x 2 = 0.2.
    EXPECT_FLOAT_EQ(move.yaw, 20 * 0.005f * 2.0f);
    EXPECT_FLOAT_EQ(move.pitch, -5 * 0.005f * 2.0f);
    EXPECT_EQ(move.dolly, 0.0f);
    EXPECT_EQ(move.panX, 0.0f);

    // Right and middle buttons: dolly by (dy - dx) and pan by (dx, -dy), in units of the distance.
    FWTesting::pushMouseButton(SDL_BUTTON_LEFT, false, 30, 45);
    FWTesting::pushMouseButton(SDL_BUTTON_RIGHT, true, 30, 45);
    FWTesting::pushMouseButton(SDL_BUTTON_MIDDLE, true, 30, 45);
    FWTesting::pushMouseMotion(40, 35);
    ASSERT_TRUE(turn(*window));
    EXPECT_FALSE(application.mouseOrbit);
    EXPECT_TRUE(application.mouseDolly);
    EXPECT_TRUE(application.mousePan);
    EXPECT_EQ(application.mouseDeltaX, -10);
    EXPECT_EQ(application.mouseDeltaY, 10);
    move = application.getSampleCameraMove(1.0f);
    EXPECT_EQ(move.yaw, 0.0f);
    // The pointer went from (30, 45) to (40, 35), so dx is -10 and dy is 10. The dolly is (10 +
    // 10) x 0.01 = 0.2, and both pans come to -0.1.
    EXPECT_FLOAT_EQ(move.dolly, (10 - -10) * 0.01f);
    EXPECT_FLOAT_EQ(move.panX, -10 * 0.01f);
    EXPECT_FLOAT_EQ(move.panY, 10 * -0.01f);

    // A pointer that stays put moves nothing.
    ASSERT_TRUE(turn(*window));
    EXPECT_EQ(application.mouseDeltaX, 0);
    EXPECT_FALSE(application.cameraInputChanged);
    // Set by hand to show that the flag is cleared only by a move that was made; without a scene
    // the input stays pending.
    application.cameraInputChanged = true;
    application.updateSampleCamera(1.0f);
    EXPECT_TRUE(application.cameraInputChanged) << "no scene: nothing to move";

    // Q, typed in either case, is the character Q and q at once; the next idle pass ends the program.
    FWTesting::pushKey(SDL_SCANCODE_Q, true);
    ASSERT_TRUE(turn(*window));
    EXPECT_EQ(application.keyPressed[(unsigned char)'Q'], 1);
    EXPECT_EQ(application.keyPressed[(unsigned char)'q'], 1);
    EXPECT_TRUE(application.isQuitting());
    while (turn(*window)) {
    }
    EXPECT_TRUE(window->isDestroyed());
    EXPECT_TRUE(application.hasSucceeded());
}

TEST(SampleCamera, TheMouseOrbitsAndDolliesTheScenesCamera) {
    TestApplication application;
    application.makeDatabase = true;
    application.withCamera = true;
    application.moveCamera = true;
    std::unique_ptr<FWSDLGLWindow> window = makeWindow(application);
    ASSERT_TRUE(window->isInitialised());
    ASSERT_NE(application.camera, nullptr);
    window->pumpMessages();
    // The fourth column of the world matrix is the translation, which is the camera's position in
    // the scene.
    auto position = [&application] { return application.camera->getWorldMatrix().getCol(3).getXYZ(); };

    // A drag of 40 pixels with the left button orbits by 0.2 about the origin, at the same distance.
    FWTesting::pushMouseMotion(80, 60);
    ASSERT_TRUE(turn(*window));
    // The button goes down in a turn of its own without motion, so the position taken next is free
    // of any orbit and the drag alone makes the difference.
    FWTesting::pushMouseButton(SDL_BUTTON_LEFT, true, 80, 60);
    ASSERT_TRUE(turn(*window));
    const VRDX::PVector3 before = position();
    FWTesting::pushMouseMotion(40, 60);
    ASSERT_TRUE(turn(*window));
    const VRDX::PVector3 orbited = position();
    EXPECT_NEAR(orbited.length(), before.length(), 1e-4f);
    // The angle is measured about the y axis from z, where the camera starts: atan2(0, 10) = 0.
    // The drag from 80 to 40 gives 40 x 0.005 = 0.2.
    EXPECT_NEAR(std::atan2(orbited.x, orbited.z) - std::atan2(before.x, before.z), 0.2f, 1e-4f);
    EXPECT_FALSE(application.cameraInputChanged) << "the move was made";

    // The right button dollies by (dy - dx) x 0.01 of the distance: 20 pixels left, 2 units closer.
    FWTesting::pushMouseButton(SDL_BUTTON_LEFT, false, 40, 60);
    FWTesting::pushMouseButton(SDL_BUTTON_RIGHT, true, 40, 60);
    ASSERT_TRUE(turn(*window));
    FWTesting::pushMouseMotion(60, 60);
    ASSERT_TRUE(turn(*window));
    // The pointer went from x 40 to x 60, so dx is -20 and dy is 0. The dolly is (0 + 20) x 0.01 =
    // 0.2 of the distance, which takes the camera from 10 units to 8.
    EXPECT_NEAR(position().length(), 10.0f - 0.2f * 10.0f, 1e-3f);
    close(*window);
}
