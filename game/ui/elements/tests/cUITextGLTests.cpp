// Texts drawn for real: a hidden window, the engine and the GL interface, a database over the content folder
// (for the text programs), a font made here whose page is solid glyph with a thin outline band, and the pixels
// read back.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/elements/cUITransformStack.h"
#include "game/ui/elements/tests/UIFrames.h"
#include "game/ui/elements/tests/FontBytes.h"
#include "game/ui/elements/tests/UIDrawView.h"
#include "testing/gl/EngineGLWindow.h"

namespace {

using namespace VRDX;

// Icon codes drawn from the test's atlas.
class cAtlasEnvironment : public cUITextEnvironment {
public:
    bool SwapShoulderCodes() override { return false; }
    PTexture* GetIconAtlas(bool) override { return atlas; }
    PTexture* atlas = nullptr;
};

class UITextGL : public ::testing::Test, protected cUIDrawView {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open("uiTexts", VRDX_CONTENT_DIR));

        // Every glyph a full cell of the page: alpha (the glyph) and red (glyph and outline) 255.
        ASSERT_NO_FATAL_FAILURE(MakeFont(Texture("page", 255, 255, 255, 255)));
        environment.atlas = Texture("atlas", 0, 0, 255, 255);
        cUIDrawContext::Get().textEnvironment = &environment;
    }
    void TearDown() override {
        Close();
    }
    // A 4 x 4 texture of one colour, sampled without filtering.
    PTexture* Texture(const char* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return SolidTexture(database, name, r, g, b, a);
    }
    // A style of the test's font, 24 high, in plain green.
    void GreenStyle(cTextStyle& style) {
        style.Init();
        style.SetFont(&font);
        style.SetSize(24.0f);
        style.SetColour(0, 0.0f, 1.0f, 0.0f, 1.0f);
    }
    // The frame: cleared, the elements drawn, the window read with rows from the top.
    std::vector<uint8_t> Frame(const std::vector<cUIElement*>& elements) {
        return DrawFrame(view.gl, elements, 640, 480);
    }
    // The bounding box of pixels whose channel is above 20: x0, y0, x1, y1 inclusive, from the top left.
    static std::array<int32_t, 4> Lit(const std::vector<uint8_t>& rgba, int channel) {
        std::array<int32_t, 4> box = {640, 480, -1, -1};
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = 0; x < 640; ++x) {
                if (rgba[((size_t)y * 640 + x) * 4 + channel] > 20) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
                }
            }
        }
        return box;
    }
    size_t ObjectCount() const {
        size_t count = 0;
        for (PDatabase::TypeIterator i = database->beginObjects(); i.get() != nullptr; i.next()) {
            ++count;
        }
        return count;
    }

    cAtlasEnvironment environment;
};

// The locked menu style's gradient: grey 76 on the glyph's lower edge, 114 on its upper edge.
TEST_F(UITextGL, MenuLockedGlyphsGradeFromTheirLowerToTheirUpperEdge) {
    InitSharedTextStyles();
    DefineTextStylesStep2(&font, &font);
    cUIText text;
    text.Reset();
    text.Create(100.0f, 100.0f, u"I", &gTextStyleMenuLocked, cUIText::ALIGN_LEFT, 0.0f, false, false);
    ASSERT_NE(text.GetShaderInstance(), nullptr);
    EXPECT_GE(text.GetId(), 0);
    text.Render();                              // the first layout with the style's colours
    const std::vector<uint8_t> rgba = Frame({&text});
    // The glyph: 10 x 20 texels of a 20-high font at 24 pixels: 16 x 24 pixels from (100 + 1.6, 100 + 2.4).
    const std::array<int32_t, 4> box = Lit(rgba, 1);
    EXPECT_NEAR(box[0], 101, 1);
    EXPECT_NEAR(box[1], 102, 1);
    EXPECT_NEAR(box[2], 117, 1);
    EXPECT_NEAR(box[3], 125, 1);
    const int32_t x = (box[0] + box[2]) / 2;
    const uint8_t* bottom = &rgba[((size_t)box[3] * 640 + x) * 4];
    const uint8_t* top = &rgba[((size_t)box[1] * 640 + x) * 4];
    EXPECT_NEAR(bottom[0], 76, 1.5);
    EXPECT_NEAR(bottom[1], 76, 1.5);
    EXPECT_NEAR(top[0], 114, 1.5);
    EXPECT_NEAR(top[2], 114, 1.5);
    text.ReleaseResources();
    EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), 0);
}

// An icon code draws its icon image from the atlas where the layout placed it; a longer text grows the streams.
TEST_F(UITextGL, IconsAndGrowingTexts) {
    cTextStyle style;
    GreenStyle(style);
    cUIText text;
    text.Reset();
    text.Create(100.0f, 100.0f, u"A/XB", &style, cUIText::ALIGN_LEFT, 0.0f, false, true);
    text.Render();
    std::vector<uint8_t> rgba = Frame({&text});
    const cTextIconPlacement& icon = text.GetIconPlacement(0);
    EXPECT_NEAR(icon.x, 100.0f + 19.2f, 1e-3f);
    const std::array<int32_t, 4> blue = Lit(rgba, 2);
    EXPECT_NEAR(blue[0], 119, 1);               // the icon image: 24 x 24 at the pen
    EXPECT_NEAR(blue[1], 100, 1);
    EXPECT_NEAR(blue[3], 123, 1);
    const int32_t shortRight = Lit(rgba, 1)[2];

    static const char16_t longer[] = u"A/XBCDEFGH";
    text.SetText(longer);
    rgba = Frame({&text});
    EXPECT_GT(Lit(rgba, 1)[2], shortRight + 100);
    text.ReleaseResources();
}

// An icon shows only its image: the text draws nothing of its font page where an icon code stands, so no
// glyph texels show beside the icon (the test's font page is solid, so any such quad would show green).
TEST_F(UITextGL, IconCodesDrawNothingOfTheFontBesideTheirImage) {
    struct Case {
        bool large;
        int32_t iconSize;                       // the icon image's side in pixels
    };
    for (const Case& c : {Case{false, 24}, Case{true, 36}}) {
        SCOPED_TRACE(c.large ? "large icons" : "icons");
        cTextStyle style;
        GreenStyle(style);
        cUIText text;
        text.Reset();
        text.Create(100.0f, 100.0f, u"A/X", &style, cUIText::ALIGN_LEFT, 0.0f, false, true, false, c.large);
        text.Render();
        const std::vector<uint8_t> rgba = Frame({&text});
        const std::array<int32_t, 4> blue = Lit(rgba, 2);
        EXPECT_NEAR(blue[0], 119, 1);           // the icon image at the pen after the A
        EXPECT_NEAR(blue[2] - blue[0] + 1, c.iconSize, 1);
        const std::array<int32_t, 4> green = Lit(rgba, 1);
        EXPECT_LE(green[2], blue[0]) << "only the A is green: nothing of the font page beside the icon";
        text.ReleaseResources();
    }
}

// A page's footer made empty and then given its words, drawn, released with its screen group's queue and made
// again the same way with the same words at the same place (the page opened a second time): each opening lays
// it out and draws its glyphs and its icon where the text puts it. The first opening's layout does not stand
// for the new geometry, which would leave the glyphs undrawn and the icon showing the whole atlas where icons
// are made.
TEST_F(UITextGL, AFooterMadeAgainAfterItsReleaseIsLaidOutAndDrawn) {
    cTextStyle style;
    GreenStyle(style);
    static const char16_t empty[] = u"";
    static const char16_t words[] = u"A/XB";
    cUIText text;
    text.Reset();
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        text.Reset();
        text.Create(100.0f, 100.0f, empty, &style, cUIText::ALIGN_LEFT, 0.0f, false, true);
        text.SetText(words);
        const std::vector<uint8_t> rgba = Frame({&text});
        EXPECT_NEAR(text.GetIconImage(0).GetPositionPixels().x, 100.0f + 19.2f, 1e-3f) << "the icon placed";
        EXPECT_NEAR(Lit(rgba, 2)[0], 119, 1) << "the icon drawn at its place in the text";
        EXPECT_NEAR(Lit(rgba, 1)[0], 100, 2) << "the glyphs drawn";
        cUIReleaseQueue::Get().Flush();
    }
}

// A text made with icons makes its icon images only when its words first hold an icon code: one whose
// words hold none adds no more to the database than a text made without icons. Made late, the images are what
// Create would have made: from the atlas in force at Create, not the one in force when the code came, and at
// the alpha a fade has left (an icon faded out with its text stays undrawn).
TEST_F(UITextGL, IconImagesAreMadeWhenACodeFirstNeedsThemAsCreateWouldHaveMade) {
    cTextStyle style;
    GreenStyle(style);
    static const char16_t plain[] = u"AB";
    static const char16_t coded[] = u"A/XB";
    cUIText warm; // the program-wide programs are made by the first text and stay
    warm.Reset();
    warm.Create(0.0f, 0.0f, plain, &style, cUIText::ALIGN_LEFT, 0.0f, false, false);
    warm.ReleaseResources();
    PTexture* const lateAtlas = Texture("late", 255, 0, 0, 255);   // red: no blue where its icon would be
    const size_t before = ObjectCount();
    cUIText without;
    without.Reset();
    without.Create(100.0f, 100.0f, plain, &style, cUIText::ALIGN_LEFT, 0.0f, false, false);
    const size_t textObjects = ObjectCount() - before;
    PTexture* const createAtlas = environment.atlas;

    struct Case {
        const char* name;
        bool faded;
        int32_t blueLeft;                       // the icon's first blue column; -1: no blue drawn
    } const cases[] = {{"shown", false, 119}, {"faded out", true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment.atlas = createAtlas;
        cUIText text;
        text.Reset();
        text.Create(100.0f, 100.0f, plain, &style, cUIText::ALIGN_LEFT, 0.0f, false, true);
        EXPECT_EQ(ObjectCount() - before, 2 * textObjects) << "no icon images for words without a code";
        if (c.faded) {
            text.StartFade(1.0f);
            text.Update(1.05f);                 // past the fade: the alpha left at -0.1
            ASSERT_FALSE(text.IsPulsing());
        }
        environment.atlas = lateAtlas;
        text.SetText(coded);
        EXPECT_GT(ObjectCount() - before, 2 * textObjects) << "the icon images made for the code";
        const std::vector<uint8_t> rgba = Frame({&text});
        EXPECT_EQ(text.GetIconImage(0).GetTexture(), createAtlas);
        EXPECT_EQ(Lit(rgba, 2)[0], c.blueLeft < 0 ? 640 : c.blueLeft);
        text.ReleaseResources();
    }
    without.ReleaseResources();
    EXPECT_EQ(ObjectCount(), before);
}

// Icon k of a text's words draws with its image k, so the images are made one slot at a time, as far as the
// words' count of codes reaches: one code makes one image, a second code one more, and asking for an image
// makes the rest.
TEST_F(UITextGL, IconImagesAreMadeAsFarAsTheWordsHoldCodes) {
    cTextStyle style;
    GreenStyle(style);
    static const char16_t plain[] = u"AB";
    static const char16_t oneCode[] = u"A/XB";
    static const char16_t twoCodes[] = u"A/XB/X";
    cUIText warm; // the program-wide programs are made by the first text and stay
    warm.Reset();
    warm.Create(0.0f, 0.0f, plain, &style, cUIText::ALIGN_LEFT, 0.0f, false, false);
    warm.ReleaseResources();
    const size_t before = ObjectCount();
    cUIText text;
    text.Reset();
    text.Create(100.0f, 100.0f, plain, &style, cUIText::ALIGN_LEFT, 0.0f, false, true);
    const size_t textObjects = ObjectCount() - before;
    text.SetText(oneCode);
    const size_t imageObjects = ObjectCount() - before - textObjects;
    ASSERT_GT(imageObjects, 0u);
    text.SetText(twoCodes);
    EXPECT_EQ(ObjectCount() - before, textObjects + 2 * imageObjects) << "a second code: a second image";
    text.SetText(oneCode);
    EXPECT_EQ(ObjectCount() - before, textObjects + 2 * imageObjects) << "made images stay";
    (void)text.GetIconImage(0);
    EXPECT_EQ(ObjectCount() - before, textObjects + cUIText::ICON_IMAGES * imageObjects) << "asked for: all made";
    text.ReleaseResources();
    EXPECT_EQ(ObjectCount(), before);
}

TEST_F(UITextGL, CreateAndReleaseCyclesLeaveTheDatabaseAsItWas) {
    cTextStyle style;
    style.Init();
    style.SetFont(&font);
    cUIText warm;  // the program-wide programs are made by the first text and stay
    warm.Reset();
    warm.Create(0.0f, 0.0f, u"AB", &style, 0, 0.0f, false, false);
    warm.ReleaseResources();
    const size_t before = ObjectCount();
    cUIText text;
    text.Reset();
    for (int i = 0; i < 1000; ++i) {
        text.Create(0.0f, 0.0f, i % 3 == 0 ? u"SCORE" : u"AB", &style, 0, 0.0f, false, false);
        if (i % 100 == 0) {
            (void)Frame({&text});
        }
        if (i % 2 == 0) {
            text.ReleaseResources();
        } else {
            cUIReleaseQueue::Get().Flush();
        }
        ASSERT_EQ(cUIReleaseQueue::Get().GetCount(), 0);
    }
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_EQ(text.GetId(), -1);
}

// A text drawn at once by its style (the immediate path, not the text's batch).
class cDrawnAtOnce : public cUIElement {
public:
    cDrawnAtOnce(cTextStyleBase& style, cUIText& text) : mStyle(style), mText(text) {}
    void Render() override { mStyle.DrawText(&mText); }

private:
    cTextStyleBase& mStyle;
    cUIText& mText;
};

// The outline first, all eight offsets in the outline colour, then the glyph with colour 0 on its lower edge and
// colour 1 on its upper one; the simple style draws colour 0 alone and no outline. DrawGlyph moves one item to
// the pen.
TEST_F(UITextGL, StylesDrawATextAtOnceThroughTheirGlyphImage) {
    cTextStyle style;
    style.Init();
    style.SetFont(&font);
    style.SetSize(24.0f);
    style.SetOutlineWidth(50.0f);               // d = 0.24 x 50 / 640: 12 pixels across, 9 down
    style.SetOutlineColour(1.0f, 0.0f, 0.0f, 1.0f);
    style.SetColour(0, 0.0f, 1.0f, 0.0f, 1.0f);
    style.SetColour(1, 0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_NE(style.GetGlyphImage().GetSegmentSet(), nullptr) << "SetFont makes the glyph image";
    cUIText text;
    text.Reset();
    text.Create(100.0f, 100.0f, u"I", &style, cUIText::ALIGN_LEFT, 0.0f, true, false);
    cDrawnAtOnce drawn(style, text);
    std::vector<uint8_t> rgba = Frame({&drawn});
    EXPECT_EQ(style.GetDrawnText(), nullptr) << "the text is the style's only while it draws";
    // The glyph covers (101..117, 102..125); the outline copies reach 12 pixels beside it and 9 above and below.
    const std::array<int32_t, 4> red = Lit(rgba, 0);
    EXPECT_NEAR(red[0], 101 - 12, 1);
    EXPECT_NEAR(red[2], 117 + 12, 1);
    EXPECT_NEAR(red[1], 102 - 9, 1);
    EXPECT_NEAR(red[3], 125 + 9, 1);
    const uint8_t* lower = &rgba[((size_t)124 * 640 + 109) * 4];
    const uint8_t* upper = &rgba[((size_t)103 * 640 + 109) * 4];
    EXPECT_EQ(lower[0], 0) << "the text lies over its outline";
    EXPECT_GT(lower[1], 200);
    EXPECT_LT(lower[2], 40);
    EXPECT_LT(upper[1], 40);
    EXPECT_GT(upper[2], 200);

    cTextStyleSimple simple;
    simple.Init();
    simple.SetFont(&font);
    simple.SetSize(24.0f);
    simple.SetOutlineWidth(50.0f);
    simple.SetColour(0, 0.0f, 1.0f, 0.0f, 1.0f);
    simple.SetColour(1, 0.0f, 0.0f, 1.0f, 1.0f);
    simple.SetAlpha(1.0f);
    text.SetStyle(&simple);
    cDrawnAtOnce plain(simple, text);
    rgba = Frame({&plain});
    EXPECT_EQ(Lit(rgba, 0)[2], -1) << "no outline";
    EXPECT_EQ(Lit(rgba, 2)[2], -1) << "colour 0 on every corner";
    EXPECT_NEAR(Lit(rgba, 1)[1], 102, 1);

    // One item at a pen of (300, 200): the glyph keeps its offset from the pen.
    struct cOneGlyph : cUIElement {
        cTextStyleBase* style = nullptr;
        cUIText* text = nullptr;
        void Render() override { style->DrawGlyph(text, PVector4(300.0f / 640.0f, 200.0f / 480.0f, 0.0f, 0.0f), 0); }
    } glyph;
    glyph.style = &simple;
    glyph.text = &text;
    rgba = Frame({&glyph});
    const std::array<int32_t, 4> green = Lit(rgba, 1);
    EXPECT_NEAR(green[0], 301, 1);
    EXPECT_NEAR(green[1], 202, 1);
    text.ReleaseResources();
    simple.ReleaseResources();
    EXPECT_EQ(simple.GetGlyphImage().GetSegmentSet(), nullptr) << "the simple style releases its glyph image";
}

// The shared styles outlive any database: unbinding the draw context lets their glyph images go while the
// database is still there, so a later one never sees them.
TEST_F(UITextGL, TheSharedStylesGlyphImagesGoWhenTheContextIsUnbound) {
    const size_t before = ObjectCount();
    InitSharedTextStyles();
    DefineTextStylesStep1(&font, &font);
    DefineTextStylesStep2(&font, &font);
    ASSERT_NE(gTextStyleMenu.GetGlyphImage().GetSegmentSet(), nullptr);
    ASSERT_NE(gTextStyleHudLarge.GetGlyphImage().GetSegmentSet(), nullptr);
    EXPECT_GT(ObjectCount(), before);
    cUIDrawContext::Get().Unbind();
    EXPECT_EQ(gTextStyleMenu.GetGlyphImage().GetSegmentSet(), nullptr);
    EXPECT_EQ(gTextStyleHudLarge.GetGlyphImage().GetSegmentSet(), nullptr);
}

} // namespace
