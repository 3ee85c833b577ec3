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
#include "game/ui/elements/tests/UIFrames.h"
#include "game/ui/frontend/cLevelSelectScreen.h"
#include "game/ui/frontend/tests/SelectionFixture.h"
#include "testing/gl/EngineGLWindow.h"

namespace {

using namespace VRDX;

constexpr float FRAME = 1.0f / 60.0f;

// What the pixels of a band of rows hold, by colour class.
struct Band {
    int highlightOutline = 0;                   // the highlight style's orange outline
    int green = 0;                              // the menu and highlight styles' green faces
    int grey = 0;                               // the locked styles' grey faces
    int lockedOutline = 0;                      // the locked highlight's blue-grey outline
};

class LevelSelectGL : public SelectionFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(view.open(640, 480));
        PResult result = PE_NO_ERROR;
        id = PDatabase::createDatabase("levelSelect", (std::string("file:") + VRDX_CONTENT_DIR).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        database = PLinkResolver::findDatabase(id);
        ASSERT_NE(database, nullptr);
        cUIDrawContext& context = cUIDrawContext::Get();
        context.Unbind();
        context.database = id;
        context.renderInterface = view.gl;
        cUIReleaseQueue::Get().Reset();
        cUITransformStack::Get().Clear();
        view.gl->setClearColour(0.0f, 0.0f, 0.0f, 0.0f);

        cTestFontBytes bytes;
        bytes.sameHeight = true;
        const std::string file = bytes.Build(false);
        ASSERT_TRUE(font.Parse((const uint8_t*)file.data(), file.size(), false));
        font.SetPageTexture(SolidTexture(database, "page", 255, 255, 255, 255));
        DefineTextStylesStep1(&font, &font);
        DefineTextStylesStep2(&font, &font);
    }
    void TearDown() override {
        screen.ReleaseResources();
        cUIReleaseQueue::Get().Reset();
        cUIDrawContext::Get().Unbind();
        cUITransformStack::Get().Clear();
        ForgetFonts();
        if (id != 0) {
            EXPECT_EQ(PLinkResolver::deleteDatabase(id), PE_NO_ERROR);
        }
        view.close();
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
                if (r > 200 && g > 30 && g < 110 && b < 40) {
                    ++band.highlightOutline;
                } else if (g > r + 40 && g > b + 40) {
                    ++band.green;
                } else if (r >= 60 && r <= 130 && std::abs(r - g) <= 6 && std::abs(g - b) <= 6) {
                    ++band.grey;
                } else if (b > r + 20 && r >= 40 && r <= 80 && std::abs(r - g) <= 6) {
                    ++band.lockedOutline;
                }
            }
        }
        return band;
    }

    Testing::EngineGLWindow view;
    PDatabaseKey id = 0;
    PDatabase* database = nullptr;
    cFont font;
    cLevelSelectScreen screen;
};

// Level 1, free: the level row is highlighted (green face, orange outline); the mode, difficulty and start rows
// are in the menu style (green, no orange). The arrows frame the level value at half its width plus 15.
TEST_F(LevelSelectGL, AnOpenEntryDrawsItsHighlightedRowInTheHighlightColours) {
    SlideIn();
    const std::vector<uint8_t> rgba = DrawFrame(view.gl, {&screen}, 640, 480);
    const Band level = Classify(rgba, 112, 146);
    const Band mode = Classify(rgba, 182, 208);
    const Band start = Classify(rgba, 402, 428);
    EXPECT_GT(level.highlightOutline, 20);
    EXPECT_GT(level.green, 20);
    EXPECT_EQ(level.grey, 0);
    for (const Band& band : {mode, start}) {
        EXPECT_GT(band.green, 20);
        EXPECT_EQ(band.highlightOutline, 0);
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
// nothing green is left; the highlighted mode value shows the locked highlight's grey and blue-grey outline.
TEST_F(LevelSelectGL, AClosedEntryDrawsItsValuesInTheLockedGrey) {
    SlideIn();
    Press(screen, "RRRRRRC");
    ASSERT_EQ(screen.GetRow(), cLevelSelectScreen::ROW_MODE);
    ASSERT_FALSE(screen.IsLevelOpen());
    const std::vector<uint8_t> rgba = DrawFrame(view.gl, {&screen}, 640, 480);
    const Band mode = Classify(rgba, 178, 214);
    const Band difficulty = Classify(rgba, 252, 278);
    EXPECT_GT(difficulty.grey, 20);
    EXPECT_EQ(difficulty.green, 0);
    EXPECT_EQ(difficulty.highlightOutline, 0);
    EXPECT_GT(mode.grey, 20);
    EXPECT_GT(mode.lockedOutline, 5);
    EXPECT_EQ(mode.green, 0);
    EXPECT_EQ(mode.highlightOutline, 0);
}

} // namespace
