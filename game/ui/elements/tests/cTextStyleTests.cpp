/*
 * Checks the rules of a single text style first, then the global styles that the game shares. A
 * style's outline offsets are worked out when its width is set, as size / 100 x width / 640, and
 * later size changes leave them alone, so the order of the setters shows in the results. The
 * shared styles are reset by InitSharedTextStyles and then defined in two steps, the second
 * overriding part of the first. They outlive each test, so a guard object detaches them from the
 * test's fonts at the end.
 */
#include <gtest/gtest.h>

#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"

using VRDX::PVector4;

namespace {

// Takes red, green, blue and alpha, held in x, y, z and w. The tolerance absorbs the rounding of
// values such as 60 / 255.
void ExpectColour(const PVector4& colour, float r, float g, float b, float a) {
    EXPECT_NEAR(colour.x, r, 1e-6f);
    EXPECT_NEAR(colour.y, g, 1e-6f);
    EXPECT_NEAR(colour.z, b, 1e-6f);
    EXPECT_NEAR(colour.w, a, 1e-6f);
}

// The eight offsets of outline distance d, in their fixed order.
void ExpectOffsets(const cTextStyleBase& style, double d) {
    // Goes once round the square from the corner (-1, -1). Corners move by d on both axes, so they
    // lie further out than the sides. The offsets are around a thousandth in size, hence the much
    // finer tolerance than for colours.
    const int steps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    for (int i = 0; i < 8; i++) {
        EXPECT_NEAR(style.GetOutlineOffset(i).x, steps[i][0] * d, 1e-8) << "offset " << i;
        EXPECT_NEAR(style.GetOutlineOffset(i).y, steps[i][1] * d, 1e-8) << "offset " << i;
    }
}

// Two test fonts for the shared styles, which forget them again before they go.
struct cSharedStyleFonts {
    // The body of a destructor runs before the members are destroyed, so the styles let go of both
    // fonts while these still exist. It also runs when a test leaves early, which keeps a later
    // test from finding pointers to dead fonts.
    ~cSharedStyleFonts() {
        DefineTextStylesStep1(nullptr, nullptr);
        DefineTextStylesStep2(nullptr, nullptr);
        InitSharedTextStyles();
    }
    cFont font1, font2;
};

} // namespace

TEST(cTextStyle, ConstructedBlackInitialisedWhite) {
    cTextStyle style;
    ExpectColour(style.PeekColour(0), 0, 0, 0, 1);
    ExpectColour(style.PeekColour(1), 0, 0, 0, 1);
    ExpectColour(style.PeekOutlineColour(), 0, 0, 0, 1);
    // Moves the outline away from its defaults, so that the checks after Init prove a reset and
    // not just untouched values.
    style.SetOutlineColour(1, 1, 1, 0.5f);
    style.SetOutlineWidth(3);
    style.Init();
    ExpectColour(style.PeekColour(0), 1, 1, 1, 1);
    ExpectColour(style.PeekColour(1), 1, 1, 1, 1);
    ExpectColour(style.PeekOutlineColour(), 0, 0, 0, 1);
    EXPECT_EQ(style.GetOutlineWidth(), 0.0f);
    EXPECT_EQ(style.GetSize(), 32.0f);
    EXPECT_EQ(style.GetAlpha(), 1.0f);
    EXPECT_EQ(style.GetFont(), nullptr);
    // The width is 0 at this point, so HasOutline tells what kind of style this is, not whether an
    // outline would show.
    EXPECT_TRUE(style.HasOutline());
    EXPECT_FALSE(cTextStyleSimple().HasOutline());
    EXPECT_FALSE(cTextStyleBase().HasOutline());
}

TEST(cTextStyle, ColourZeroSetsBothOneOnlyTheUpperEdge) {
    cTextStyle style;
    style.Init();
    // Index 0 writes both colours, so a gradient must set 0 first and 1 second; the other way
    // round the upper colour would be lost.
    style.SetColour(0, 0.1f, 0.2f, 0.3f, 1);
    ExpectColour(style.PeekColour(1), 0.1f, 0.2f, 0.3f, 1);
    style.SetColour(1, 0.7f, 0.8f, 0.9f, 1);
    ExpectColour(style.PeekColour(0), 0.1f, 0.2f, 0.3f, 1);
    ExpectColour(style.PeekColour(1), 0.7f, 0.8f, 0.9f, 1);
    // Indices other than 0 and 1 are ignored and must leave both colours alone.
    style.SetColour(2, 0.5f, 0.5f, 0.5f, 1);
    style.SetColour(-1, 0.5f, 0.5f, 0.5f, 1);
    ExpectColour(style.PeekColour(0), 0.1f, 0.2f, 0.3f, 1);
    ExpectColour(style.PeekColour(1), 0.7f, 0.8f, 0.9f, 1);
    // The getters carry the style's alpha in place of the colour's own.
    style.SetColour(1, 0.7f, 0.8f, 0.9f, 0.25f);
    // The colour's own alpha is 0.25 here. A product would give 0.125, so 0.5 shows that it is
    // replaced.
    style.SetAlpha(0.5f);
    ExpectColour(style.GetColour(1), 0.7f, 0.8f, 0.9f, 0.5f);
    ExpectColour(style.GetOutlineColour(), 0, 0, 0, 0.5f);
}

TEST(cTextStyle, OutlineOffsetsAreFixedAtSetOutlineWidth) {
    cTextStyle style;
    style.Init();
    style.SetSize(24);
    style.SetOutlineWidth(5);
    // 24 / 100 x 5 / 640 = 0.001875.
    ExpectOffsets(style, 0.001875);
    style.SetSize(32);
    ExpectOffsets(style, 0.001875);             // a later size keeps them
    // The width is already 5, but setting it again must still recompute: 32 / 100 x 5 / 640 =
    // 0.0025.
    style.SetOutlineWidth(5);
    ExpectOffsets(style, 0.0025);

    cTextStyle copy;
    // Assign takes over the finished offsets. Working them out again at size 60 would give
    // 0.0046875.
    copy.Assign(style);
    copy.SetSize(60);
    ExpectOffsets(copy, 0.0025);
    EXPECT_EQ(copy.GetOutlineWidth(), 5.0f);
}

TEST(cTextStyle, AssignCopiesEveryField) {
    cFont font;
    cTextStyle from;
    // Font, size, alpha, colours and outline all get values that Init does not give, so a field
    // that Assign missed would still show the default in the target.
    from.Init();
    from.SetFont(&font);
    from.SetSize(18);
    from.SetAlpha(0.75f);
    from.SetColour(0, 0.1f, 0.2f, 0.3f, 1);
    from.SetColour(1, 0.4f, 0.5f, 0.6f, 1);
    from.SetOutlineColour(0.7f, 0.8f, 0.9f, 1);
    from.SetOutlineWidth(4);
    cTextStyle to;
    to.Init();
    to.Assign(from);
    EXPECT_EQ(to.GetFont(), &font);
    EXPECT_EQ(to.GetSize(), 18.0f);
    EXPECT_EQ(to.GetAlpha(), 0.75f);
    ExpectColour(to.PeekColour(0), 0.1f, 0.2f, 0.3f, 1);
    ExpectColour(to.PeekColour(1), 0.4f, 0.5f, 0.6f, 1);
    ExpectColour(to.PeekOutlineColour(), 0.7f, 0.8f, 0.9f, 1);
    ExpectOffsets(to, 0.18 * 4 / 640);
}

// Every shared style after both start-up steps, against the values the game defines them with.
TEST(cTextStyle, SharedStylesAfterBothSteps) {
    // Declared before the styles are defined, so that its destructor undoes the definitions
    // however the test ends.
    cSharedStyleFonts fonts;
    cFont& font1 = fonts.font1;
    cFont& font2 = fonts.font2;
    InitSharedTextStyles();
    // The steps must run in this order, because the second redefines styles that the first has
    // set, the menu highlight among them.
    DefineTextStylesStep1(&font1, &font2);
    DefineTextStylesStep2(&font1, &font2);

    struct Rgb {
        int r, g, b;
    };
    // The gradient is given in 0..255 and the outline colour in 0..1. The offset distance has its
    // own field because it cannot always be derived from the final size: it belongs to the size
    // the style had when its width was set.
    struct Case {
        const char* name;
        cTextStyle* style;
        int font;
        float size;
        Rgb colour0, colour1;                   // lower edge, upper edge
        float outlineWidth;
        PVector4 outline;
        double d;                               // outline offset distance
    };
    const PVector4 black(0, 0, 0, 1);
    const PVector4 red(0.4f, 0.1f, 0.1f, 1);
    // Heading and HeadingLarge, at sizes 18 and 24, both carry the offsets of size 15, as Label
    // does. Likewise Big is 44 but keeps 24 / 100 x 8 / 640 = 0.003. Title has real offsets with
    // an outline alpha of 0. Where the width is 0, all eight offsets fall on the same point.
    const Case cases[] = {
        {"Small", &gTextStyleSmall, 2, 16, {255, 255, 255}, {255, 255, 255}, 0, black, 0},
        {"Title", &gTextStyleTitle, 2, 40, {254, 0, 0}, {254, 206, 38}, 5, PVector4(0, 0, 0, 0), 0.4 * 5 / 640},
        {"Prompt", &gTextStylePrompt, 1, 16, {255, 255, 255}, {255, 255, 255}, 7, black, 0.16 * 7 / 640},
        {"Extras", &gTextStyleExtras, 1, 20, {255, 255, 255}, {255, 255, 255}, 7, black, 0.16 * 7 / 640},
        {"Tiny", &gTextStyleTiny, 1, 9, {255, 255, 255}, {255, 255, 255}, 7, black, 0.09 * 7 / 640},
        {"MenuHighlight", &gTextStyleMenuHighlight, 2, 32, {70, 255, 60}, {60, 110, 65}, 5,
         PVector4(1, 60 / 255.0f, 0, 1), 0.0025},
        {"Menu", &gTextStyleMenu, 2, 24, {10, 60, 15}, {20, 255, 10}, 8, black, 0.003},
        {"Popup", &gTextStylePopup, 1, 16, {35, 145, 155}, {65, 235, 245}, 5, black, 0.16 * 5 / 640},
        {"Dark", &gTextStyleDark, 1, 14, {0, 0, 0}, {0, 0, 0}, 0, black, 0},
        {"Combo", &gTextStyleCombo, 2, 24, {255, 94, 17}, {180, 20, 20}, 8, black, 0.003},
        {"Label", &gTextStyleLabel, 2, 15, {254, 0, 0}, {254, 206, 38}, 5, black, 0.15 * 5 / 640},
        {"Heading", &gTextStyleHeading, 2, 18, {254, 0, 0}, {254, 206, 38}, 5, black, 0.15 * 5 / 640},
        {"HeadingLarge", &gTextStyleHeadingLarge, 2, 24, {254, 0, 0}, {254, 206, 38}, 5, black, 0.15 * 5 / 640},
        {"Caption", &gTextStyleCaption, 2, 24, {254, 0, 0}, {254, 206, 38}, 5, black, 0.001875},
        {"HudBlue", &gTextStyleHudBlue, 2, 24, {0, 0, 255}, {0, 185, 245}, 0, black, 0},
        {"HudScore", &gTextStyleHudScore, 2, 30, {255, 116, 21}, {255, 209, 39}, 8, black, 0.003},
        {"HudPlayer", &gTextStyleHudPlayer, 2, 18, {255, 116, 21}, {255, 209, 39}, 8, black, 0.003},
        {"MenuLocked", &gTextStyleMenuLocked, 2, 24, {76, 76, 76}, {114, 114, 114}, 8, black, 0.003},
        {"MenuLockedHighlight", &gTextStyleMenuLockedHighlight, 2, 32, {114, 114, 114}, {76, 76, 76}, 5,
         PVector4(60 / 255.0f, 60 / 255.0f, 100 / 255.0f, 1), 0.0025},
        {"BigHighlight", &gTextStyleBigHighlight, 2, 52, {70, 255, 60}, {60, 110, 65}, 5,
         PVector4(1, 60 / 255.0f, 0, 1), 0.0025},
        {"Big", &gTextStyleBig, 2, 44, {10, 60, 15}, {20, 255, 10}, 8, black, 0.003},
        {"SmallTeal", &gTextStyleSmallTeal, 2, 14, {35, 145, 155}, {65, 235, 245}, 8, black, 0.14 * 8 / 640},
        {"Figure", &gTextStyleFigure, 2, 14, {10, 60, 15}, {20, 255, 10}, 8, black, 0.14 * 8 / 640},
        {"ScoreBronze", &gTextStyleScoreBronze, 2, 14, {190, 125, 0}, {103, 38, 0}, 8, black, 0.14 * 8 / 640},
        {"ScoreSilver", &gTextStyleScoreSilver, 2, 14, {222, 222, 222}, {90, 90, 90}, 8, black, 0.14 * 8 / 640},
        {"ScoreGold", &gTextStyleScoreGold, 2, 14, {255, 202, 71}, {255, 91, 6}, 8, black, 0.14 * 8 / 640},
        {"ScoreDev", &gTextStyleScoreDev, 2, 14, {137, 198, 253}, {2, 75, 142}, 8, black, 0.14 * 8 / 640},
        {"HudTimer", &gTextStyleHudTimer, 2, 14, {10, 60, 15}, {20, 255, 10}, 8, black, 0.14 * 8 / 640},
        {"Grey", &gTextStyleGrey, 2, 16, {150, 150, 150}, {150, 150, 150}, 0, black, 0},
        {"HudMedium", &gTextStyleHudMedium, 2, 24, {10, 60, 15}, {20, 255, 10}, 5, red, 0.001875},
        {"HudLarge", &gTextStyleHudLarge, 2, 55, {10, 60, 15}, {20, 255, 10}, 5, red, 0.55 * 5 / 640},
    };
    for (const Case& c : cases) {
        // The helpers report their own lines, so the style's name is what tells which row failed.
        SCOPED_TRACE(c.name);
        const cTextStyle& style = *c.style;
        EXPECT_EQ(style.GetFont(), c.font == 1 ? &font1 : &font2);
        EXPECT_EQ(style.GetSize(), c.size);
        EXPECT_EQ(style.GetAlpha(), 1.0f);
        // Brought to the 0..1 range of the style, where 254 becomes about 0.996.
        ExpectColour(style.PeekColour(0), c.colour0.r / 255.0f, c.colour0.g / 255.0f, c.colour0.b / 255.0f, 1);
        ExpectColour(style.PeekColour(1), c.colour1.r / 255.0f, c.colour1.g / 255.0f, c.colour1.b / 255.0f, 1);
        EXPECT_EQ(style.GetOutlineWidth(), c.outlineWidth);
        ExpectColour(style.PeekOutlineColour(), c.outline.x, c.outline.y, c.outline.z, c.outline.w);
        ExpectOffsets(style, c.d);
    }
}

// Step 1 alone gives the first highlight: its own gradient and a dark red outline.
TEST(cTextStyle, FirstStepHighlightBeforeTheSecondRedefinesIt) {
    cSharedStyleFonts fonts;
    cFont& font1 = fonts.font1;
    cFont& font2 = fonts.font2;
    // Starts from the reset state, so nothing an earlier test defined can stand in for what step 1
    // sets.
    InitSharedTextStyles();
    DefineTextStylesStep1(&font1, &font2);
    // The gradient runs the other way from the final one: after step 2 the lower edge is 70, 255,
    // 60 and the upper 60, 110, 65.
    ExpectColour(gTextStyleMenuHighlight.PeekColour(0), 60 / 255.0f, 110 / 255.0f, 65 / 255.0f, 1);
    ExpectColour(gTextStyleMenuHighlight.PeekColour(1), 70 / 255.0f, 1, 60 / 255.0f, 1);
    ExpectColour(gTextStyleMenuHighlight.PeekOutlineColour(), 0.55f, 0.1f, 0.1f, 1);
}
