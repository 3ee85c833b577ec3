// The front-end options page drawn for real: a hidden window, the engine and the GL interface, the shared
// styles over a font made here (every glyph a 10 x 20 block, advance 12), and the pixels read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"
#include "game/ui/elements/tests/FontBytes.h"
#include "game/ui/elements/tests/UIFrames.h"
#include "game/ui/frontend/cOptionsPages.h"
#include "game/ui/elements/tests/UIDrawView.h"
#include "testing/gl/EngineGLWindow.h"

namespace {

using namespace VRDX;

constexpr float FRAME = 1.0f / 60.0f;

class OptionsPageGL : public ::testing::Test, protected cUIDrawView {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open("optionsPage", VRDX_CONTENT_DIR));

        ASSERT_NO_FATAL_FAILURE(MakeFont(SolidTexture(database, "page", 255, 255, 255, 255)));
        InitSharedTextStyles();
        DefineTextStylesStep1(&font, &font);
        DefineTextStylesStep2(&font, &font);
    }
    void TearDown() override {
        Close();
    }
    // The box of pixels with any colour (x0, y0, x1, y1 inclusive) between two rows of the frame.
    static std::array<int32_t, 4> Lit(const std::vector<uint8_t>& rgba, int32_t fromY, int32_t toY) {
        std::array<int32_t, 4> box = {640, 480, -1, -1};
        for (int32_t y = std::max(fromY, 0); y < std::min(toY, 480); ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                const uint8_t* p = &rgba[((size_t)y * 640 + x) * 4];
                if (p[0] > 20 || p[1] > 20 || p[2] > 20) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
                }
            }
        }
        return box;
    }

};

// The rows draw their page-owned buffers: a changed setting is drawn with its new text in the next frame.
TEST_F(OptionsPageGL, TheSixRowsDrawAndAChangedSettingRedrawsItsRowFromTheBuffer) {
    cFrontEndOptionsPage page;
    page.Reset();
    page.Init(nullptr, 0);                      // no strings: the rows read ": 10", ": 10", ": 150", ": "
    page.BeginTransitionIn();
    int steps = 0;
    while (page.TransitionInStep(FRAME)) {
        ASSERT_LT(++steps, 600);
    }
    std::vector<uint8_t> rgba = DrawFrame(view.gl, {&page}, 640, 480);
    std::array<int32_t, 4> rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = Lit(rgba, 95 + 50 * i, 145 + 50 * i);
        ASSERT_GE(rows[i][2], 0) << "row " << i << " not drawn";
        EXPECT_NEAR((rows[i][0] + rows[i][2]) / 2.0, 320.0, 8.0) << "row " << i;
    }
    const int32_t before = rows[0][2] - rows[0][0];

    page.DecreaseOption();                      // ": 9", one glyph fewer
    rgba = DrawFrame(view.gl, {&page}, 640, 480);
    const std::array<int32_t, 4> after = Lit(rgba, 95, 145);
    ASSERT_GE(after[2], 0);
    EXPECT_LT(after[2] - after[0], before - 6);
    EXPECT_EQ(page.GetSettings().GetSoundLevel(), 9);
    page.ReleaseResources();
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 0);
}

} // namespace
