// A co-operative HUD screen drawn for real at 640 x 480: a hidden window, the engine and the GL interface, the
// shared styles over a font made here, and the pixels read back. The split-screen divider (a grey line 2 pixels
// wide at x 319) is drawn unless the camera system's view flags hide it (0x20).

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/tests/UIDrawView.h"
#include "game/ui/hud/tests/GameplayFixture.h"

namespace {

class GameplayScreenGL : public ::testing::Test, protected cUIDrawView {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open("gameplayScreen", VRDX_CONTENT_DIR));
        ASSERT_NO_FATAL_FAILURE(MakeFont(SolidTexture(database, "page", 255, 255, 255, 255)));
        cUIDrawContext::Get().whiteSquare = SolidTexture(database, "white", 255, 255, 255, 255);
        DefineTextStylesStep1(&font, &font);
        DefineTextStylesStep2(&font, &font);
        hud = std::make_unique<GameplayBinding>(log, roles);
        hud->settings.playersMode = PLAYERS_MODE_COOP;
        // The divider's white square, as the HUD's image set would hold it.
        const cTextureRef* square = resources.GetReference(UIImageRow("white_square.dds"));
        ASSERT_NE(square, nullptr);
        const_cast<cTextureRef*>(square)->Set(cUIDrawContext::Get().whiteSquare);
        hud->binding.score.resources = &resources;
        screen = std::make_unique<cCoopGameplayScreen>();
        screen->Bind(&hud->binding);
        screen->Reset();
        screen->Init(nullptr, 0);
        for (int frame = 0; frame < 100; ++frame) {     // the fade-in (1.5 s) is over
            screen->Update(HUD_FRAME);
        }
    }
    void TearDown() override {
        screen->ReleaseResources();
        screen.reset();
        hud.reset();
        DefineTextStylesStep1(nullptr, nullptr);
        DefineTextStylesStep2(nullptr, nullptr);
        InitSharedTextStyles();
        Close();
    }

    // The divider's grey pixels in a band down the middle of the screen, clear of the panels.
    int DividerPixels() {
        EXPECT_TRUE(view.gl->beginScene(3));
        screen->Render();
        std::vector<uint8_t> rgba((size_t)640 * 480 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        EXPECT_TRUE(view.gl->endScene());
        int grey = 0;
        for (int y = 150; y < 350; ++y) {
            for (int x = 314; x < 326; ++x) {
                const uint8_t* p = &rgba[((size_t)(479 - y) * 640 + x) * 4];
                grey += p[0] > 100 && p[0] < 160 && std::abs(p[0] - p[1]) < 10 && std::abs(p[0] - p[2]) < 10 ? 1 : 0;
            }
        }
        return grey;
    }

    cCallLog log;
    cRecordingRoles roles{log};
    cUIResources resources;
    std::unique_ptr<GameplayBinding> hud;
    std::unique_ptr<cCoopGameplayScreen> screen;
};

TEST_F(GameplayScreenGL, TheDividerIsDrawnUnlessTheViewFlagsHideIt) {
    const int shown = DividerPixels();
    std::printf("[ probe ] the divider: %d grey pixels in 200 rows\n", shown);
    EXPECT_GE(shown, 2 * 200);
    hud->context.viewFlags = cGameplayContext::VIEW_HIDE_DIVIDER;
    EXPECT_EQ(DividerPixels(), 0);
    // Game over hides it too.
    hud->context.viewFlags = 0;
    screen->SetGameOver(1);
    EXPECT_EQ(DividerPixels(), 0);
}

} // namespace
