// A combo card drawn for real: a hidden 640 x 480 window, the engine and the GL interface, a database over
// the content folder (for the image programs), one-colour textures made here, and pixels read back.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

#include "game/ui/cUITweakables.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/tests/UIDrawView.h"
#include "game/ui/elements/tests/UIFrames.h"
#include "game/ui/hud/cComboPanel.h"

namespace {

using namespace VRDX;

constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;

class ComboGL : public ::testing::Test, protected cUIDrawView {
protected:
    void SetUp() override {
        for (int i = 0; i < UI_TWEAKABLE_COUNT; ++i) {
            UI_TWEAKABLES[i]->Reset();
        }
        ASSERT_NO_FATAL_FAILURE(Open("hudCombos", VRDX_CONTENT_DIR));
        cUIDrawContext::Get().whiteSquare = SolidTexture(database, "white", 255, 255, 255, 255);
    }
    void TearDown() override {
        panel.ReleaseResources();
        Close();
        for (int i = 0; i < UI_TWEAKABLE_COUNT; ++i) {
            UI_TWEAKABLES[i]->Reset();
        }
    }
    // The panel drawn alone; rows from the top.
    std::vector<uint8_t> Frame() {
        EXPECT_TRUE(view.gl->beginScene(3));
        panel.Render();
        std::vector<uint8_t> rgba((size_t)WIDTH * HEIGHT * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        EXPECT_TRUE(view.gl->endScene());
        return rgba;
    }
    static std::array<uint8_t, 3> At(const std::vector<uint8_t>& rgba, int32_t x, int32_t y) {
        const uint8_t* p = &rgba[((size_t)(HEIGHT - 1 - y) * WIDTH + x) * 4];
        return {p[0], p[1], p[2]};
    }

    cComboPanel panel;
};

// The kill card at the first player's panel (50, 120): its blue icon (35 x 35) and below it the timer bar,
// filled half way from the left in the card's orange.
TEST_F(ComboGL, ATickingCardShowsItsIconAndItsOrangeTimerBar) {
    tweak::fComboMaxTimeTargetKillCount.SetFloat(10.0f, false);
    panel.Init(0, {});
    panel.GetDefinition(COMBO_ANY_KILL).pIconImage = SolidTexture(database, "killIcon", 0, 0, 255, 255);
    const std::vector<uint8_t> before = Frame();
    EXPECT_EQ(At(before, 70, 130), (std::array<uint8_t, 3>{0, 0, 0}));

    panel.ReportKill(COMBO_ANY_KILL);
    panel.Update(0.0f);
    const std::vector<uint8_t> rgba = Frame();
    EXPECT_EQ(At(rgba, 70, 130), (std::array<uint8_t, 3>{0, 0, 255}));      // the icon
    const std::array<uint8_t, 3> fill = At(rgba, 55, 158);
    EXPECT_GT(fill[0], 240);                                                // orange
    EXPECT_GT(fill[1], 100);
    EXPECT_LT(fill[1], 220);
    EXPECT_LT(fill[2], 60);
    const std::array<uint8_t, 3> empty = At(rgba, 72, 158);                // past the half
    EXPECT_LT(empty[0], 100);
    EXPECT_EQ(At(rgba, 200, 300), (std::array<uint8_t, 3>{0, 0, 0}));      // no reward badge
}

} // namespace
