// The loading page drawn for real: a hidden window, the engine and the GL interface, the post-processing chain
// over the content's programs and look-ups, a frame captured by it, and the page showing that frame through
// its full-screen picture, read back as it fades.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "engine/render/data/PTexture.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/tests/UIDrawView.h"
#include "game/ui/elements/tests/UIFrames.h"
#include "game/ui/frontend/cPostGamePages.h"
#include "game/ui/frontend/tests/PagesFixture.h"
#include "game/world/effects/cPostEffects.h"

namespace {

using namespace VRDX;

constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;

using Colour = std::array<int, 3>;

class LoadingPageGL : public PagesFixture, protected cUIDrawView {
protected:
    // The post chain finds its look-ups by "file:" names from the working folder, as the game does.
    void SetUp() override {
        ASSERT_NE(getcwd(mFolder, sizeof(mFolder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        ASSERT_NO_FATAL_FAILURE(Open("loadingPage", VRDX_CONTENT_DIR));
        ASSERT_NO_FATAL_FAILURE(MakeFont(SolidTexture(database, "page", 255, 255, 255, 255)));
        DefineTextStylesStep1(&font, &font);
        DefineTextStylesStep2(&font, &font);
        ASSERT_TRUE(post.Load(database, WIDTH, HEIGHT));
        post.ResetParams();
        post.SetRenderInterface(view.gl);
        resources.InitTextureHolders();
        game.capture = post.GetCaptureTarget();
        page.Reset();
        page.SetGame(&game);
        page.SetResources(&resources);
    }
    void TearDown() override {
        page.ReleaseResources();
        resources.InitTextureHolders();
        ForgetFonts();
        Close();
        EXPECT_EQ(chdir(mFolder), 0);
    }

    // A scene of one colour through the whole chain, with the final image captured; what the capture holds.
    Colour CaptureScene(float r, float g, float b) {
        post.BindScene();
        view.gl->setClearColour(r, g, b, 1.0f);
        EXPECT_TRUE(view.gl->clear(3));
        post.GetControls().captureRequested = true;
        post.Render();
        EXPECT_FALSE(post.GetControls().captureRequested);
        // The window over something else, so that only the page can bring the capture back.
        view.gl->setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
        view.gl->bindTexture(post.GetCaptureTarget());
        std::vector<uint8_t> bytes((size_t)WIDTH * HEIGHT * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        const size_t at = ((size_t)(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4;
        return {bytes[at], bytes[at + 1], bytes[at + 2]};
    }
    // The page drawn over a black window; the colour at a point (from the top left).
    Colour DrawnAt(int32_t x, int32_t y) {
        const std::vector<uint8_t> rgba = DrawFrame(view.gl, {&page}, WIDTH, HEIGHT);
        const uint8_t* p = &rgba[((size_t)y * WIDTH + x) * 4];
        return {p[0], p[1], p[2]};
    }

    char mFolder[4096] = {};
    cPostEffects post;
    cUIResources resources;
    cLoadingPage page;
};

void ExpectNear(const Colour& got, const Colour& want, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c;
    }
}

// A red frame captured by the chain fills the page at first, as the capture holds it, and fades with the
// page's clock: a third of the way through, two thirds of it are left; at the end nothing.
TEST_F(LoadingPageGL, ACapturedFrameShowsOnThePageAndFades) {
    const Colour captured = CaptureScene(0.8f, 0.1f, 0.1f);
    ASSERT_GT(captured[0], 150) << "the capture holds the red scene";
    ASSERT_LT(captured[1], 60);
    page.Init(&owner, 0);
    ASSERT_EQ(page.GetCapture().GetTexture(), post.GetCaptureTarget());
    ExpectNear(DrawnAt(WIDTH / 2, HEIGHT / 2), captured, 2);
    ExpectNear(DrawnAt(WIDTH / 4, HEIGHT / 4), captured, 24);   // the vignette darkens towards the corners
    page.Update(0.5f);
    ExpectNear(DrawnAt(WIDTH / 2, HEIGHT / 2),
               {captured[0] * 2 / 3, captured[1] * 2 / 3, captured[2] * 2 / 3}, 3);
    page.Update(1.0f);
    ExpectNear(DrawnAt(WIDTH / 2, HEIGHT / 2), {0, 0, 0}, 1);
}

// A second capture replaces the first: the page shows the latest frame, not the one of the first load.
TEST_F(LoadingPageGL, TheLatestCaptureIsTheOneShown) {
    (void)CaptureScene(0.8f, 0.1f, 0.1f);
    const Colour second = CaptureScene(0.1f, 0.2f, 0.4f);
    ASSERT_GT(second[2], second[0] + 40);
    page.Init(&owner, 0);
    ExpectNear(DrawnAt(WIDTH / 2, HEIGHT / 2), second, 2);
}

} // namespace
