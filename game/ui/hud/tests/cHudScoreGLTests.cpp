// The score panel, the player panel and a score pop-up drawn for real at 640 x 480: a hidden window, the
// engine and the GL interface, a database over the content folder (for the image and text programs), the
// shared styles over a font made here, and the pixels read back.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/tests/UIDrawView.h"
#include "game/ui/hud/cHudBarPanel.h"
#include "game/ui/hud/cHudPopups.h"
#include "game/ui/hud/cHudTextPanel.h"
#include "game/ui/hud/tests/HudScoreFixture.h"

namespace {

// Pixels of a rectangle by colour class.
struct Probe {
    int green = 0;  // the health bar's green: green well above red and blue
    int orange = 0; // the score style's faces: red high, green between, blue low
    int red = 0;    // the low-health red: red well above green and blue
    int lit = 0;    // anything not black
};

class HudScoreGL : public ::testing::Test, protected cUIDrawView, protected HudScoreFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open("hudScore", VRDX_CONTENT_DIR));
        ASSERT_NO_FATAL_FAILURE(MakeFont(SolidTexture(database, "page", 255, 255, 255, 255)));
        cUIDrawContext::Get().whiteSquare = SolidTexture(database, "white", 255, 255, 255, 255);
        DefineTextStylesStep1(&font, &font);
        DefineTextStylesStep2(&font, &font);
        score = std::make_unique<cHudTextPanel>();
        player = std::make_unique<cHudBarPanel>();
        popups = std::make_unique<cHudPopups>();
        score->Bind(&binding);
        player->Bind(&binding);
        popups->Bind(&binding);
        score->Setup(0);
        player->Setup(0);
        popups->Init();
    }
    void TearDown() override {
        popups->ReleaseResources();
        score->ReleaseResources();
        player->ReleaseResources();
        popups.reset();
        score.reset();
        player.reset();
        DefineTextStylesStep1(nullptr, nullptr);
        DefineTextStylesStep2(nullptr, nullptr);
        InitSharedTextStyles();
        Close();
    }

    std::vector<uint8_t> Draw() {
        EXPECT_TRUE(view.gl->beginScene(3));
        player->Render();
        score->Render();
        popups->Draw();
        std::vector<uint8_t> rgba((size_t)640 * 480 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        EXPECT_TRUE(view.gl->endScene());
        return rgba;
    }
    // x, y from the top left of the virtual screen (the read-back's rows run from the bottom).
    static Probe Look(const std::vector<uint8_t>& rgba, int x0, int y0, int x1, int y1) {
        Probe probe;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &rgba[((size_t)(479 - y) * 640 + x) * 4];
                const int r = p[0], g = p[1], b = p[2];
                probe.lit += r + g + b > 30 ? 1 : 0;
                probe.green += g > r + 40 && g > b + 40 ? 1 : 0;
                probe.orange += r > 200 && g > 90 && g < 230 && b < 80 ? 1 : 0;
                probe.red += r > g + 60 && r > b + 60 ? 1 : 0;
            }
        }
        return probe;
    }

    std::unique_ptr<cHudTextPanel> score;
    std::unique_ptr<cHudBarPanel> player;
    std::unique_ptr<cHudPopups> popups;
};

// Full health: the health bar (104.25, 411, 82.5 x 15; probed right of the lives text) is green; the score's
// glyphs are drawn in the score style's orange at (50, 40) (probed above the multiplier text), and the middle
// of the screen stays empty.
TEST_F(HudScoreGL, TheHealthBarIsGreenAndTheScoreGlyphsAreDrawn) {
    player->SetHealth(10);
    player->Update(FRAME);
    score->AddScore(1234, 0);
    for (int frame = 0; frame < 240; ++frame) {
        score->Update(FRAME);
    }
    ASSERT_EQ(score->GetShownScore(), 1234u);
    const std::vector<uint8_t> rgba = Draw();

    const Probe bar = Look(rgba, 140, 413, 185, 424);
    EXPECT_GT(bar.green, 45 * 11 / 2);
    EXPECT_EQ(bar.orange, 0);
    const Probe text = Look(rgba, 50, 40, 200, 68);
    EXPECT_GT(text.orange, 50);
    EXPECT_EQ(text.green, 0);
    const Probe middle = Look(rgba, 200, 150, 440, 330);
    EXPECT_EQ(middle.lit, 0);
}

// The records at the top right (the next medal's score at y 50, the best score at y 88, right-aligned at x 580)
// are drawn in a level; a tutorial, which counts no records, shows neither, not even their placeholders.
TEST_F(HudScoreGL, TheRecordsShowInALevelAndNotInATutorial) {
    const struct {
        int32_t kind;
        bool shown;
    } table[] = {{LEVEL_KIND_NORMAL, true}, {LEVEL_KIND_CHALLENGE, true}, {LEVEL_KIND_TUTORIAL, false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.kind);
        settings.levelKind = row.kind;
        const Probe records = Look(Draw(), 440, 48, 590, 118);
        if (row.shown) {
            EXPECT_GT(records.lit, 200);
        } else {
            EXPECT_EQ(records.lit, 0);
        }
    }
}

// Health 3 fills three tenths of the bar in red (probed above the lives text): no green in it.
TEST_F(HudScoreGL, AtHealthThreeTheBarIsRed) {
    player->SetHealth(3);
    player->Update(FRAME);
    const std::vector<uint8_t> rgba = Draw();
    const Probe bar = Look(rgba, 106, 412, 128, 417);
    EXPECT_EQ(bar.green, 0);
    EXPECT_GT(bar.red, 22 * 5 / 2);
}

// A score pop-up is drawn where it starts, in the score pop-up style's green.
TEST_F(HudScoreGL, AScorePopupIsDrawnAtItsPoint) {
    popups->AddScorePopup(300.0f, 240.0f, 500, 0, score.get());
    for (int frame = 0; frame < 30; ++frame) { // half faded in, still at its point
        popups->Update(FRAME);
    }
    const std::vector<uint8_t> rgba = Draw();
    const Probe at = Look(rgba, 295, 235, 420, 275);
    EXPECT_GT(at.lit, 30);
    EXPECT_GT(at.green, 0);
}

} // namespace
