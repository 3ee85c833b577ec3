/*
 * Checks the choice of a display mode, its effect on full-screen windows, the stderr fallback for
 * messages and the buffer's bit counts. The chosen mode is static and outlives a test, so the
 * tests that set it also call restoreMode. Sizes come from the desktop at run time, because that
 * size is accepted whatever display the tests run on.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gl/PSDLDisplay.h"
#include "platform/gl/PSDLGLContext.h"

using namespace VRDX;

namespace {

void getDesktopSize(int32_t* width, int32_t* height) {
    // ASSERT leaves only this helper, not the calling test. The outputs then keep the caller's 0,
    // which changeMode refuses as a bad parameter.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0) << SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *width = mode.w;
    *height = mode.h;
}

} // namespace

TEST(Display, AModeIsChosenOnlyWhenTheDisplayOffersIt) {
    int32_t width = 0;
    int32_t height = 0;
    getDesktopSize(&width, &height);
    const struct {
        int32_t width;
        int32_t height;
        uint32_t bits;
        PDisplayChange answer;
    } cases[] = {
        {width, height, 32, PDISPLAY_CHANGE_SUCCESSFUL},
        {12345, 77, 32, PDISPLAY_CHANGE_BADMODE},
        {0, 720, 32, PDISPLAY_CHANGE_BADPARAM},
        {1280, -720, 32, PDISPLAY_CHANGE_BADPARAM},
        {width, height, 0, PDISPLAY_CHANGE_BADPARAM},
    };
    for (const auto& c : cases) {
        // Without this the success of the first row would still be chosen in the later ones, and
        // getFullscreenMode would answer true for them.
        PSDLDisplay::restoreMode();
        EXPECT_EQ(PSDLDisplay::changeMode(c.width, c.height, c.bits), c.answer) << c.width << "x" << c.height;
        int32_t chosenWidth = 0;
        int32_t chosenHeight = 0;
        EXPECT_EQ(PSDLDisplay::getFullscreenMode(&chosenWidth, &chosenHeight),
                  c.answer == PDISPLAY_CHANGE_SUCCESSFUL);
    }
    PSDLDisplay::restoreMode();
    EXPECT_FALSE(PSDLDisplay::getFullscreenMode(&width, &height));
    // Holds only if each SDL_InitSubSystem in changeMode and the helper was matched by a quit, and
    // no context is alive.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the questions leave SDL as they found it";
}

TEST(Display, AFullScreenWindowIsBorderlessAndTakesTheChosenMode) {
    PSDLGLSettings settings;
    settings.title = "display test";
    settings.width = 96;
    settings.height = 64;
    settings.fullscreen = true;
    // No mode is chosen yet, so create keeps the 96 by 64 of the settings and adds only the
    // borderless flag.
    std::unique_ptr<PSDLGLContext> borderless(PSDLGLContext::create(settings));
    ASSERT_NE(borderless, nullptr) << PSDLGLContext::getLastError();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(borderless->getWindow(), &width, &height);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 64);
    const uint32_t flags = SDL_GetWindowFlags(borderless->getWindow());
    EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN, 0u) << "no mode chosen: the desktop's mode stays";
    borderless.reset();

    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    getDesktopSize(&desktopWidth, &desktopHeight);
    ASSERT_EQ(PSDLDisplay::changeMode(desktopWidth, desktopHeight, 32), PDISPLAY_CHANGE_SUCCESSFUL);
    settings.width = desktopWidth;
    settings.height = desktopHeight;
    std::unique_ptr<PSDLGLContext> fullscreen(PSDLGLContext::create(settings));
    // Comes before the next assertion, so a failed one cannot leave the mode chosen for later
    // tests. The window already made keeps its mode.
    PSDLDisplay::restoreMode();
    ASSERT_NE(fullscreen, nullptr) << PSDLGLContext::getLastError();
    EXPECT_NE(SDL_GetWindowFlags(fullscreen->getWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    SDL_GetWindowSize(fullscreen->getWindow(), &width, &height);
    EXPECT_EQ(width, desktopWidth);
    EXPECT_EQ(height, desktopHeight);
}

TEST(Display, MessageBoxesGoToStderrWithoutARealDisplay) {
    // Tested first because with a real display the calls below would open a box and block the run.
    EXPECT_FALSE(PSDLDisplay::hasRealDisplay()) << "the tests run on SDL's offscreen driver";
    testing::internal::CaptureStderr();
    PSDLDisplay::showMessageBox("Error", "Fullscreen: Cannot change to fullscreen mode.");
    PSDLDisplay::showMessageBox(nullptr, nullptr);
    // Null caption and text become empty strings, so the second call prints just the separator and
    // the line end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Fullscreen: Cannot change to fullscreen mode.\n: \n");
}

TEST(Display, TheBitCountsAreTheLeastTheBufferGets) {
    PSDLGLSettings settings;
    settings.width = 8;
    settings.height = 8;
    settings.colourBits = 32;                   // 8 bits for each of red, green and blue
    settings.depthBits = 16;
    settings.stencilBits = 0;
    std::unique_ptr<PSDLGLContext> context(PSDLGLContext::create(settings));
    ASSERT_NE(context, nullptr) << PSDLGLContext::getLastError();
    int red = 0;
    int depth = 0;
    // Asks the current context what it really has, not what was requested. Depth may come out
    // larger than 16, hence the looser test.
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    EXPECT_EQ(red, 8);
    EXPECT_GE(depth, 16);
}
