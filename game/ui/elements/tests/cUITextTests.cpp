#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/elements/tests/FontBytes.h"
#include "testing/render/RecordingRenderInterface.h"

using VRDX::PVector4;

namespace {

// The shoulder codes swapped or not; no icon atlas.
class cTestEnvironment : public cUITextEnvironment {
public:
    bool SwapShoulderCodes() override { return swap; }
    VRDX::PTexture* GetIconAtlas(bool) override { return nullptr; }

    bool swap = false;
};

// A render interface that answers a viewport of its size.
class cViewport : public VRDX::Testing::RecordingRenderInterface {
public:
    VRDX::PResult getViewportSize(uint32_t* w, uint32_t* h, uint32_t* rowSize) override {
        *w = width;
        *h = height;
        *rowSize = width * 4;
        return VRDX::PE_NO_ERROR;
    }
    uint32_t width = 640, height = 480;
};

// Every glyph 10 x 20 texels with offset (1, 2) and advance 12, so that at size 24 (s = 0.05) on a 4:3
// viewport a glyph is 0.025 x 0.05 and the pen moves 0.03 (19.2 virtual pixels) a character.
class cUITextLayout : public ::testing::Test {
protected:
    static constexpr float S = 24.0f / 480.0f;
    static constexpr float STEP = S / 20.0f * 12.0f;

    void SetUp() override {
        cTestFontBytes bytes;
        bytes.sameHeight = true;
        const std::string file = bytes.Build(false);
        ASSERT_TRUE(font.Parse((const uint8_t*)file.data(), file.size(), false));
        style.Init();
        style.SetFont(&font);
        style.SetSize(24.0f);
        cUIDrawContext::Get().Unbind();
        cUIDrawContext::Get().renderInterface = &viewport;
        cUIDrawContext::Get().textEnvironment = &environment;
    }
    void TearDown() override { cUIDrawContext::Get().Unbind(); }

    // A created text laid out once at render.
    void Make(cUIText& text, const char16_t* string, int32_t alignment, float wrap = 0.0f, float x = 100.0f,
              float y = 100.0f, bool icons = false) {
        text.Reset();
        text.Create(x, y, string, &style, alignment, wrap, true, icons);
        text.Render();
    }
    // The left edge of item i in virtual pixels (its first vertex), and its top.
    static float Left(const cUIText& text, int item) { return (text.GetVertices()[item * 6].x + 1.0f) * 320.0f; }
    static float Top(const cUIText& text, int item) { return (1.0f - text.GetVertices()[item * 6 + 2].y) * 240.0f; }

    cFont font;
    cTextStyle style;
    cTestEnvironment environment;
    cViewport viewport;
};

} // namespace

TEST_F(cUITextLayout, IconCodesAreCountedOnceAndDrawnFromTheirCell) {
    cUIText text;
    const char16_t* string = u"PRESS /X TO START";      // 17 characters
    Make(text, string, cUIText::ALIGN_LEFT, 0.0f, 100.0f, 100.0f, true);
    EXPECT_EQ(text.GetItemCount(), 16);
    EXPECT_EQ(text.GetIconCodeCount(), 1);
    ASSERT_EQ(text.GetVertices().size(), 16u * 6);
    // Item 6 is the icon code: the text's own quad is empty (the font page holds no icons), the icon image
    // draws icon 3's cell of the icon atlas, a size x size square at the pen.
    const cTextVertex* icon = &text.GetVertices()[6 * 6];
    for (int32_t v = 1; v < 6; ++v) {
        EXPECT_EQ(icon[v].x, icon[0].x) << v;
        EXPECT_EQ(icon[v].y, icon[0].y) << v;
    }
    const cTextIconPlacement& placement = text.GetIconPlacement(0);
    EXPECT_EQ(placement.icon, 3);
    EXPECT_FLOAT_EQ(placement.u0, 0.75f);
    EXPECT_FLOAT_EQ(placement.vBottom, 0.75f);
    EXPECT_FLOAT_EQ(placement.u1, 1.0f);
    EXPECT_FLOAT_EQ(placement.vTop, 1.0f);
    EXPECT_NEAR(placement.x, 100.0f + 6 * STEP * 640.0f, 1e-3f);
    EXPECT_NEAR(placement.y, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(placement.width, 24.0f);
    // The character after the icon starts 0.55 s after it.
    EXPECT_NEAR(Left(text, 7), 100.0f + (6 * STEP + 0.55f * S) * 640.0f + 1.0f / 20.0f * S * 640.0f, 1e-3f);
}

TEST_F(cUITextLayout, WhichPairsAreIconCodes) {
    struct Case {
        const char16_t* text;
        int32_t codes;
        bool swap;
        int32_t firstIcon;                      // of the first code, -1 for none
    };
    const Case cases[] = {
        {u"PRESS /T OR /O", 2, false, 0},         // a code in the last two characters counts
        {u"HELL", 0, false, -1},                  // a trailing L is a character
        {u"L", 0, false, -1},
        {u"L1 L2", 2, false, 8},
        {u"L1 L2", 2, true, 9},                   // a pad in use swaps the shoulder codes
        {u"L2", 1, true, 8},
        {u"R1#L#R", 3, true, 10},
        {u"//X", 1, false, 3},                    // "//" is no code; "/X" after it is
        {u"/X/X/X/X/X/X/X/X/X", 8, false, 3},    // the ninth is two characters
        {u"/x", 0, false, -1},                    // compared exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        environment.swap = c.swap;
        cUIText text;
        Make(text, c.text, cUIText::ALIGN_LEFT, 0.0f, 0.0f, 0.0f, true);
        EXPECT_EQ(text.GetIconCodeCount(), c.codes);
        EXPECT_EQ(text.GetItemCount(), (int32_t)std::char_traits<char16_t>::length(c.text) - c.codes);
        if (c.firstIcon >= 0) {
            EXPECT_EQ(text.GetIconPlacement(0).icon, c.firstIcon);
        }
    }
}

TEST_F(cUITextLayout, AlignmentPlacesTheLineStart) {
    struct Case {
        int32_t alignment;
        float start;                            // of the pen, virtual pixels
    };
    const float width = 5 * STEP * 640.0f;      // "HELLO"
    for (const Case& c : {Case{0, 320.0f}, Case{1, 320.0f - width}, Case{2, 320.0f - width / 2}, Case{5, 320.0f}}) {
        SCOPED_TRACE(c.alignment);
        cUIText text;
        Make(text, u"HELLO", c.alignment, 0.0f, 320.0f, 240.0f);
        EXPECT_NEAR(text.GetWidth() * 640.0f, width, 1e-3f);
        EXPECT_NEAR(Left(text, 0), c.start + 1.0f / 20.0f * S * 640.0f, 1e-3f);   // plus the glyph's x offset
        EXPECT_NEAR(Top(text, 0), 240.0f + 2.0f / 20.0f * S * 480.0f, 1e-3f);
    }
}

TEST_F(cUITextLayout, LineFeedsMoveThePenOnlyForTheThreeAlignments) {
    struct Case {
        int32_t alignment;
        bool icons;
        float secondLineTop;                    // of the pen, virtual pixels
    };
    const Case cases[] = {
        {0, false, 100.0f + 24.0f},
        {0, true, 100.0f + 36.0f},              // icon texts' line feeds are 1.5 taller
        {5, false, 100.0f},                     // no movement, though the line is counted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        cUIText text;
        Make(text, u"AB\nCD", c.alignment, 0.0f, 100.0f, 100.0f, c.icons);
        EXPECT_EQ(text.GetLineCount(), 2);
        EXPECT_NEAR(Top(text, 3), c.secondLineTop + 2.0f / 20.0f * S * 480.0f, 1e-3f);
        const float expectedLeft = c.alignment == 0 ? 100.0f : 100.0f + 2 * STEP * 640.0f;
        EXPECT_NEAR(Left(text, 3), expectedLeft + 1.0f / 20.0f * S * 640.0f, 1e-3f);
    }
}

TEST_F(cUITextLayout, WrapBreaksBeforeTheWordThatReachesTheWidth) {
    // Each word is 4 characters and a space: 5 x 19.2 = 96 pixels. The third word starts at 192, the fourth at
    // 288 (>= 200): it goes to the next line.
    cUIText text;
    Make(text, u"AAAA BBBB CCCC DDDD", cUIText::ALIGN_LEFT, 200.0f, 100.0f, 100.0f);
    EXPECT_EQ(text.GetLineCount(), 2);
    EXPECT_NEAR(Left(text, 14) - 1.0f / 20.0f * S * 640.0f, 100.0f + 14 * STEP * 640.0f, 1e-3f);
    EXPECT_NEAR(Left(text, 15) - 1.0f / 20.0f * S * 640.0f, 100.0f, 1e-3f);
    EXPECT_NEAR(Top(text, 15) - 2.0f / 20.0f * S * 480.0f, 100.0f + 24.0f, 1e-3f);
    // Icon texts wrap by one plain line height; a word that follows no space never breaks.
    cUIText icons;
    Make(icons, u"AAAA BBBB CCCC DDDD", cUIText::ALIGN_LEFT, 200.0f, 100.0f, 100.0f, true);
    EXPECT_NEAR(Top(icons, 15) - 2.0f / 20.0f * S * 480.0f, 100.0f + 24.0f, 1e-3f);
    cUIText long_;
    Make(long_, u"AAAAAAAAAAAAAAAAAAAA", cUIText::ALIGN_LEFT, 200.0f);
    EXPECT_EQ(long_.GetLineCount(), 1);
    // Line counting keeps the pen at the line start, so only the layout finds this break; alignment 5 ignores
    // the wrap.
    EXPECT_EQ(text.CountLines(), 1);
    cUIText none;
    Make(none, u"AAAA BBBB CCCC DDDD", cUIText::ALIGN_NONE, 200.0f);
    EXPECT_EQ(none.GetLineCount(), 1);
}

TEST_F(cUITextLayout, ColoursGradeFromLowerToUpperEdgeAndCarryTheAlpha) {
    style.SetColour(0, 76 / 255.0f, 76 / 255.0f, 76 / 255.0f, 1.0f);
    style.SetColour(1, 114 / 255.0f, 114 / 255.0f, 114 / 255.0f, 0.3f);
    cUIText text;
    Make(text, u"A", cUIText::ALIGN_LEFT);
    const std::vector<cTextVertex>& v = text.GetVertices();
    ASSERT_EQ(v.size(), 6u);
    for (int i = 0; i < 6; i++) {
        const bool bottom = v[i].y < v[2].y;
        EXPECT_NEAR(v[i].r, bottom ? 76 / 255.0f : 114 / 255.0f, 1e-6f) << i;
        EXPECT_EQ(v[i].a, 1.0f) << i;           // the element's alpha replaces the colours'
    }
    EXPECT_EQ(style.GetAlpha(), 1.0f);          // put back after the render
    EXPECT_EQ(style.PeekColour(1).w, 1.0f);
}

TEST_F(cUITextLayout, RebuiltOnlyWhenAnInputChanges) {
    cUIText text;
    Make(text, u"SCORE", cUIText::ALIGN_LEFT);
    const uint32_t first = text.GetLayoutCount();
    text.Render();
    EXPECT_EQ(text.GetLayoutCount(), first);
    text.SetStyle(&style);                      // lays out at once
    EXPECT_EQ(text.GetLayoutCount(), first + 1);

    struct Change {
        const char* what;
        void (*apply)(cUIText&, cTextStyle&);
    };
    static std::u16string other = u"SCORF";
    const Change changes[] = {
        {"element alpha", [](cUIText& t, cTextStyle&) { t.SetAlpha(0.5f); }},
        {"colour 0", [](cUIText&, cTextStyle& s) { s.SetColour(0, 0.5f, 0.5f, 0.5f, 1); }},
        {"colour 1", [](cUIText&, cTextStyle& s) { s.SetColour(1, 0.2f, 0.5f, 0.5f, 1); }},
        {"text", [](cUIText& t, cTextStyle&) { t.SetText(other.c_str()); }},
        {"same pointer, new characters", [](cUIText&, cTextStyle&) { other[4] = u'G'; }},
        {"position", [](cUIText& t, cTextStyle&) { t.SetPositionPixels(10.0f, 10.0f); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const uint32_t before = text.GetLayoutCount();
        change.apply(text, style);
        text.Render();
        EXPECT_EQ(text.GetLayoutCount(), before + 1);
        text.Render();
        EXPECT_EQ(text.GetLayoutCount(), before + 1);
    }
}

// A text made again (a page opened a second time makes its title anew off screen, then slides it back) is laid
// out at the next render where it stands then, even when that matches what an earlier opening's render laid
// out: Create's own layout is the last one.
TEST_F(cUITextLayout, AMadeAgainTextIsLaidOutWhereItStandsAtTheNextRender) {
    cUIText text;
    Make(text, u"MAIN MENU", cUIText::ALIGN_CENTRE, 0.0f, 320.0f, 36.0f);
    const std::vector<cTextVertex> firstOpening = text.GetVertices();
    ASSERT_FALSE(firstOpening.empty());
    text.ReleaseResources();

    text.Create(320.0f, -100.0f, u"MAIN MENU", &style, cUIText::ALIGN_CENTRE, 0.0f, true, false);
    EXPECT_LT(Top(text, 0), 0.0f) << "made above the screen";
    text.SetPositionPixels(320.0f, 36.0f);
    text.Render();
    ASSERT_EQ(text.GetVertices().size(), firstOpening.size());
    for (size_t i = 0; i < firstOpening.size(); ++i) {
        EXPECT_EQ(text.GetVertices()[i].x, firstOpening[i].x) << i;
        EXPECT_EQ(text.GetVertices()[i].y, firstOpening[i].y) << i;
    }
}

TEST_F(cUITextLayout, FlashRampsToWhiteAndRebuildsEveryFrame) {
    style.SetColour(0, 0.2f, 0.4f, 0.6f, 1.0f);
    cUIText text;
    Make(text, u"GO", cUIText::ALIGN_LEFT);
    text.SetAlpha(0.4f);
    text.StartFlash(1.0f);
    text.Update(0.5f);                          // the top of the ramp
    EXPECT_FLOAT_EQ(text.GetFlashAmount(), 1.0f);
    const uint32_t before = text.GetLayoutCount();
    text.Render();
    text.Render();
    EXPECT_EQ(text.GetLayoutCount(), before + 2);
    for (const cTextVertex& vertex : text.GetVertices()) {
        EXPECT_EQ(vertex.r, 1.0f);
        EXPECT_EQ(vertex.g, 1.0f);
        EXPECT_EQ(vertex.b, 1.0f);
        EXPECT_EQ(vertex.a, 1.0f);
    }
    EXPECT_EQ(text.GetLayoutOutlineColour().x, 1.0f);
    text.Update(0.6f);                          // past the duration: stops with amount 0
    EXPECT_FALSE(text.IsFlashing());
    EXPECT_EQ(text.GetFlashAmount(), 0.0f);
}

TEST_F(cUITextLayout, PulseRampsTheAlphaAndKeepsItWhenItStops) {
    cUIText text;
    Make(text, u"GO", cUIText::ALIGN_LEFT);
    text.StartFade(1.0f);
    const float expected[] = {0.5f, 1.0f, 0.5f};
    for (float alpha : expected) {
        text.Update(0.25f);
        EXPECT_NEAR(text.GetAlpha(), alpha, 1e-6f);
    }
    text.Update(0.3f);                          // 1.05 s: past the duration
    EXPECT_FALSE(text.IsPulsing());
    EXPECT_NEAR(text.GetAlpha(), -0.1f, 1e-5f);
}

TEST_F(cUITextLayout, AspectNarrowsGlyphsOnAWideViewport) {
    viewport.width = 1280;
    viewport.height = 720;
    cUIText text;
    Make(text, u"HELLO", cUIText::ALIGN_LEFT);
    EXPECT_NEAR(text.GetWidth(), 5 * STEP * 0.75f, 1e-6f);
    const cTextVertex* quad = &text.GetVertices()[0];
    EXPECT_NEAR((quad[1].x - quad[0].x) / 2.0f, 10.0f / 20.0f * S * 0.75f, 1e-6f);
    EXPECT_NEAR((quad[2].y - quad[0].y) / 2.0f, S, 1e-6f);
}

TEST_F(cUITextLayout, MeasureTakesTheLowByteAndLayoutSkipsCodesWithoutARecord) {
    // A font of 50 records has no record 95: codes past them draw nothing and leave the pen.
    cTestFontBytes bytes;
    bytes.records = 50;
    bytes.sameHeight = true;
    const std::string file = bytes.Build(false);
    cFont small;
    ASSERT_TRUE(small.Parse((const uint8_t*)file.data(), file.size(), false));
    style.SetFont(&small);
    cUIText sparse;
    Make(sparse, u"0Z1", cUIText::ALIGN_LEFT, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ(sparse.GetVertices().size(), 18u);
    EXPECT_EQ(sparse.GetVertices()[6].x, sparse.GetVertices()[7].x);   // no area
    EXPECT_NEAR(Left(sparse, 2) - Left(sparse, 0), STEP * 640.0f, 1e-3f);
    EXPECT_NEAR(sparse.GetWidth(), 2 * STEP, 1e-6f);

    const char16_t wide[] = {0x131, 0x15A, 0};  // measured as 0x31 (a record) and 0x5A (none)
    EXPECT_FLOAT_EQ(sparse.MeasureWidth(wide, 2), STEP);
    EXPECT_FLOAT_EQ(sparse.MeasureWidth(wide, 0), 0.0f);
}

TEST_F(cUITextLayout, GlyphCoordinatesComeFromTheRecordWithTheTopRowAtOne) {
    cUIText text;
    Make(text, u"A", cUIText::ALIGN_LEFT);
    const cTextVertex* quad = &text.GetVertices()[0];
    // Record 65: x 130, y 65, 10 x 20 on a 256 x 128 page.
    EXPECT_FLOAT_EQ(quad[0].u, 130.0f / 256.0f);
    EXPECT_FLOAT_EQ(quad[1].u, 140.0f / 256.0f);
    EXPECT_FLOAT_EQ(quad[0].v, 1.0f - 85.0f / 128.0f);
    EXPECT_FLOAT_EQ(quad[2].v, 1.0f - 65.0f / 128.0f);
}

TEST(cUIText, ResetKeepsWrapAndLayoutButClearsTheRest) {
    cUIText text;
    text.Reset();
    EXPECT_EQ(text.GetAlignment(), cUIText::ALIGN_NONE);
    EXPECT_EQ(text.GetId(), -1);
    EXPECT_EQ(text.GetStyle(), nullptr);
    EXPECT_EQ(text.GetText(), nullptr);
    EXPECT_EQ(text.GetAlpha(), 1.0f);
    // Without a style nothing is measured or laid out.
    text.Create(10.0f, 20.0f, u"HELLO", nullptr, 0, 0.0f, true, false);
    EXPECT_EQ(text.GetWidth(), 0.0f);
    text.Render();
    EXPECT_TRUE(text.GetVertices().empty());
    EXPECT_FLOAT_EQ(text.GetPositionPixels().x, 10.0f);
    EXPECT_FLOAT_EQ(text.GetPositionPixels().y, 20.0f);
}

TEST(InsertThousandsSeparators, GroupsFromTheRight) {
    struct Case {
        const char16_t* in;
        size_t capacity;
        int32_t group;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"1234567", 16, 3, u"1,234,567"}, {u"123456", 16, 3, u"123,456"},   {u"123", 16, 3, u"123"},
        {u"1234", 16, 3, u"1,234"},        {u"12", 16, 3, u"12"},            {u"", 16, 3, u""},
        {u"12345678", 16, 4, u"1234,5678"}, {u"1234567", 10, 3, u"1,234,567"},  // exactly fits
        {u"1234567", 9, 3, u"1234567"},    // would not fit: unchanged
        {u"1234567", 16, 0, u"1234567"},
    };
    for (const Case& c : cases) {
        char16_t buffer[16] = {};
        std::char_traits<char16_t>::copy(buffer, c.in, std::char_traits<char16_t>::length(c.in) + 1);
        buffer[15] = u'#';                      // a guard past every capacity used
        EXPECT_EQ(std::u16string(InsertThousandsSeparators(buffer, c.capacity, c.group)), std::u16string(c.out));
        EXPECT_EQ(buffer[15], u'#');
    }
    char16_t unterminated[4] = {u'1', u'2', u'3', u'4'};
    EXPECT_EQ(InsertThousandsSeparators(unterminated, 4, 3), unterminated);
    EXPECT_EQ(unterminated[3], u'4');
}
