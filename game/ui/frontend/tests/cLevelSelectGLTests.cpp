// The level form drawn for real: a hidden window, the engine and the GL interface, a database over the content
// folder (for the text programs), the shared styles over a font made here, and the pixels read back.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"
#include "game/ui/elements/tests/FontBytes.h"
#include "game/ui/elements/tests/UIDrawView.h"
#include "game/ui/elements/tests/UIFrames.h"
#include "game/ui/frontend/cLevelSelectScreen.h"
#include "game/ui/frontend/tests/SelectionFixture.h"
#include "testing/gl/EngineGLWindow.h"

namespace {

using namespace VRDX;

constexpr float FRAME = 1.0f / 60.0f;

// What the pixels of a band of rows hold, by colour class, and the rows that hold any.
struct Band {
    int highlight = 0;                          // the highlight style's face: green over red 60 to 70
    int menu = 0;                               // the menu style's face: green over red 10 to 20
    int grey = 0;                               // the locked styles' faces: grey 76 to 114
    int top = 480;
    int bottom = -1;
};

class LevelSelectGL : public SelectionFixture, protected cUIDrawView {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open("levelSelect", VRDX_CONTENT_DIR));
        ASSERT_NO_FATAL_FAILURE(MakeFont(SolidTexture(database, "page", 255, 255, 255, 255)));
        DefineTextStylesStep1(&font, &font);
        DefineTextStylesStep2(&font, &font);
    }
    void TearDown() override {
        screen.ReleaseResources();
        ForgetFonts();
        Close();
    }

    void SlideIn() {
        screen.Reset();
        screen.Init(&owner, 0);
        screen.BeginTransitionIn();
        int steps = 0;
        while (screen.TransitionInStep(FRAME)) {
            ASSERT_LT(++steps, 600);
        }
        ASSERT_NEAR(screen.GetPositionPixels().x, 0.0f, 1e-3f);
    }

    static Band Classify(const std::vector<uint8_t>& rgba, int32_t fromY, int32_t toY) {
        Band band;
        for (int32_t y = fromY; y < toY; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                const int r = rgba[((size_t)y * 640 + x) * 4];
                const int g = rgba[((size_t)y * 640 + x) * 4 + 1];
                const int b = rgba[((size_t)y * 640 + x) * 4 + 2];
                if (r + g + b > 30) {
                    band.top = std::min(band.top, y);
                    band.bottom = std::max(band.bottom, y);
                }
                if (g > r + 40 && g > b + 40) {
                    ++(r >= 50 ? band.highlight : band.menu);
                } else if (r >= 70 && r <= 120 && std::abs(r - g) <= 4 && std::abs(g - b) <= 4) {
                    ++band.grey;
                }
            }
        }
        return band;
    }

    cLevelSelectScreen screen;
};

// Level 1, free: the level row is drawn in the highlight's colours; the mode and start rows in the menu
// style's. The arrows frame the level value at half its width plus 15.
TEST_F(LevelSelectGL, AnOpenEntryDrawsItsHighlightedRowInTheHighlightColours) {
    SlideIn();
    const std::vector<uint8_t> rgba = DrawFrame(view.gl, {&screen}, 640, 480);
    const Band level = Classify(rgba, 112, 146);
    const Band mode = Classify(rgba, 182, 208);
    const Band start = Classify(rgba, 402, 428);
    EXPECT_GT(level.highlight, 100);
    EXPECT_EQ(level.menu, 0);
    EXPECT_EQ(level.grey, 0);
    for (const Band& band : {mode, start}) {
        EXPECT_GT(band.menu, 100);
        EXPECT_EQ(band.highlight, 0);
        EXPECT_EQ(band.grey, 0);
    }

    const cUIText& value = screen.GetValue(cLevelSelectScreen::ROW_LEVEL);
    ASSERT_GT(value.GetWidth(), 0.0f);
    const float half = value.GetWidth() * 640.0f * 0.5f + 15.0f;
    for (int32_t side = 0; side < 2; ++side) {
        const cUIImage& arrow = screen.GetArrow(side);
        const float cx = (arrow.GetX() + arrow.GetNormalWidth() * 0.5f) * 640.0f;
        const float cy = (arrow.GetY() + arrow.GetNormalHeight() * 0.5f) * 480.0f;
        EXPECT_NEAR(cx, 320.0f + (side == 0 ? -half : half), 1e-2f) << side;
        EXPECT_NEAR(cy, 110.0f + value.GetStyleSize() * 0.5f, 1e-2f) << side;
    }
}

// Level 7 without the switch, on the mode row: the difficulty value is drawn in the locked style's grey and
// nothing green is left; the highlighted mode value is grey too, in the highlight's larger size.
TEST_F(LevelSelectGL, AClosedEntryDrawsItsValuesInTheLockedGrey) {
    SlideIn();
    Press(screen, "RRRRRRC");
    ASSERT_EQ(screen.GetRow(), cLevelSelectScreen::ROW_MODE);
    ASSERT_FALSE(screen.IsLevelOpen());
    const std::vector<uint8_t> rgba = DrawFrame(view.gl, {&screen}, 640, 480);
    const Band mode = Classify(rgba, 178, 214);
    const Band difficulty = Classify(rgba, 252, 278);
    for (const Band& band : {mode, difficulty}) {
        EXPECT_GT(band.grey, 100);
        EXPECT_EQ(band.menu + band.highlight, 0);
    }
    EXPECT_GT(mode.bottom - mode.top, difficulty.bottom - difficulty.top + 4);
}

} // namespace
