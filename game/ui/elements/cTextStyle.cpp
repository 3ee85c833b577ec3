/*
 * Draws laid-out text as coloured quads and defines the styles shared by the user interface. A
 * style pairs a font with size, colours and outline, and owns one glyph image that is
 * repositioned, recoloured and rendered again for each character. DrawText and DrawGlyph both go
 * through Draw, which asks the text for its quads, draws the displaced outline copies and then the
 * fill. The shared styles are globals: InitSharedTextStyles resets a part of them, then step 1 and
 * step 2 fill them in that order, since step 2 copies styles that step 1 defines.
 */
#include "game/ui/elements/cTextStyle.h"

#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIText.h"

using VRDX::PVector4;

// A style starts out opaque black; Init is what turns the fill white.
cTextStyleBase::cTextStyleBase()
    : mColour0(0.0f, 0.0f, 0.0f, 1.0f), mColour1(0.0f, 0.0f, 0.0f, 1.0f), mOutlineColour(0.0f, 0.0f, 0.0f, 1.0f) {
    for (PVector4& offset : mOutlineOffsets) {
        offset = PVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// Drops the font, so SetFont has to follow before the style has a page to draw from. The outline
// offsets are not touched here.
void cTextStyleBase::Init() {
    mpText = nullptr;
    mpFont = nullptr;
    mColour0 = PVector4(1.0f, 1.0f, 1.0f, 1.0f);
    mColour1 = PVector4(1.0f, 1.0f, 1.0f, 1.0f);
    mSize = 32.0f;
    mAlpha = 1.0f;
    mGlyphImage.ReleaseResources();             // what a Reset alone would leave behind in the database
    mGlyphImage.Reset();
}

bool cTextStyleBase::ReleaseResources() {
    mGlyphImage.ReleaseResources();
    return true;
}

// Only the colour and width of the outline go back to their defaults; the offsets keep the values
// of the last SetOutlineWidth until it is called again.
void cTextStyle::Init() {
    cTextStyleBase::Init();
    mOutlineColour = PVector4(0.0f, 0.0f, 0.0f, 1.0f);
    mOutlineWidth = 0.0f;
}

// The font's page texture is read during this call, so it should be set on the font beforehand; a
// texture given to the font later does not reach the image through this style by itself.
bool cTextStyleBase::SetFont(cFont* font) {
    mpFont = font;
    MakeGlyphImage();
    return true;
}

void cTextStyleBase::MakeGlyphImage() {
    // A made image takes the new page in Create; one made in another database is let go first.
    if (mGlyphImage.GetSegmentSet() != nullptr && mGlyphImage.GetDatabaseKey() != cUIDrawContext::Get().Database()) {
        mGlyphImage.ReleaseResources();
    }
    // Without a font the image is still created, with a null texture.
    mGlyphImage.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(1.0f, 1.0f, 0.0f, 0.0f),
                       mpFont != nullptr ? mpFont->GetPageTexture() : nullptr, 1, 0, 1);
}

void cTextStyleBase::DrawText(cUIText* text) {
    // Item -1 selects the whole text, with no displacement.
    Draw(text, 0.0f, 0.0f, -1);
}

void cTextStyleBase::DrawGlyph(cUIText* text, const PVector4& pen, int32_t item) {
    // A negative item has to stop here, because Draw would take it as a request for the whole
    // text.
    if (text == nullptr || item < 0) {
        return;
    }
    // The layout starts at the text's position: the item moves with the pen.
    Draw(text, pen.x - text->GetX() * cUIElement::TO_NORMAL_X, pen.y - text->GetY() * cUIElement::TO_NORMAL_Y, item);
}

// Draws one item, or the whole text when only is negative, shifted by dx and dy in normalised
// screen units. mpText names the text just for the length of the call.
void cTextStyleBase::Draw(cUIText* text, float dx, float dy, int32_t only) {
    if (text == nullptr) {
        return;
    }
    mpText = text;
    const std::vector<cTextVertex>& quads = text->LayOutNow();
    if (HasOutline()) {
        const PVector4 outline = GetOutlineColour();
        // The outline is the text itself drawn once per offset in a single colour. It must come
        // before the fill, which then covers the middle; with eight offsets a ten-letter text
        // takes 90 renders, 80 of them for the outline.
        for (const PVector4& offset : mOutlineOffsets) {
            DrawItems(quads, dx + offset.x, dy + offset.y, only, outline, outline);
        }
        const PVector4 lower = GetColour(0);
        DrawItems(quads, dx, dy, only, lower, GetColour(1));
    } else {
        // Without an outline the text is flat: colour 0 serves both edges and colour 1 is not
        // used.
        const PVector4 lower = GetColour(0);
        DrawItems(quads, dx, dy, only, lower, lower);
    }
    mpText = nullptr;
}

void cTextStyleBase::DrawItems(const std::vector<cTextVertex>& quads, float dx, float dy, int32_t only,
                               const PVector4& lower, const PVector4& upper) {
    // Integer division leaves out a trailing group with too few vertices, so reading vertex 5
    // below stays within the quads.
    const size_t items = quads.size() / cUIText::VERTICES_PER_ITEM;
    for (size_t item = 0; item < items; ++item) {
        if (only >= 0 && item != (size_t)only) {
            continue;
        }
        // Vertex 0 is the left bottom corner, vertex 5 the right top one, in clip space.
        const cTextVertex& lb = quads[item * cUIText::VERTICES_PER_ITEM];
        const cTextVertex& rt = quads[item * cUIText::VERTICES_PER_ITEM + 5];
        // Clip space runs from -1 to 1 with y up, the image wants 0 to 1 with y down. A quad from
        // (-0.5, 0) to (0, 0.5) becomes left 0.25, right 0.5, top 0.25, bottom 0.5.
        const float left = (lb.x + 1.0f) * 0.5f, right = (rt.x + 1.0f) * 0.5f;
        const float top = (1.0f - rt.y) * 0.5f, bottom = (1.0f - lb.y) * 0.5f;
        // Written as negated comparisons so that a NaN coordinate is skipped as well as an empty
        // box.
        if (!(right > left) || !(bottom > top)) {
            continue;                           // a line feed or a character without a glyph
        }
        mGlyphImage.SetRectNormalised(left + dx, top + dy, right - left, bottom - top);
        // Corners run left bottom, left top, right bottom, right top, as the UVs below show. Even
        // corners therefore take the lower colour and odd ones the upper, giving a vertical
        // gradient.
        mGlyphImage.SetCornerColour(lower.x, lower.y, lower.z, lower.w, 0);
        mGlyphImage.SetCornerColour(upper.x, upper.y, upper.z, upper.w, 1);
        mGlyphImage.SetCornerColour(lower.x, lower.y, lower.z, lower.w, 2);
        mGlyphImage.SetCornerColour(upper.x, upper.y, upper.z, upper.w, 3);
        mGlyphImage.SetCornerUV(lb.u, lb.v, 0);
        mGlyphImage.SetCornerUV(lb.u, rt.v, 1);
        mGlyphImage.SetCornerUV(rt.u, lb.v, 2);
        mGlyphImage.SetCornerUV(rt.u, rt.v, 3);
        // Rendered inside the loop because the next item overwrites the rectangle, colours and UVs
        // of this same image.
        mGlyphImage.Render();
    }
}

// Colour 0 also overwrites colour 1, so one call gives a flat colour and a gradient must set 0
// before 1. Other indices are ignored.
void cTextStyleBase::SetColour(int32_t which, float r, float g, float b, float a) {
    if (which == 0) {
        mColour0 = PVector4(r, g, b, a);
        mColour1 = mColour0;
    } else if (which == 1) {
        mColour1 = PVector4(r, g, b, a);
    }
}

void cTextStyleBase::SetOutlineColour(float r, float g, float b, float a) {
    mOutlineColour = PVector4(r, g, b, a);
}

// The offsets are worked out from the size held at this moment, so the definitions below call
// SetSize first. Size 32 and width 5 give d = 0.32 x 5 / 640 = 0.0025.
void cTextStyleBase::SetOutlineWidth(float width) {
    mOutlineWidth = width;
    const float d = mSize / 100.0f * width / 640.0f;
    // The eight neighbours of the centre; the diagonal ones move by d on both axes.
    static constexpr float STEPS[OUTLINE_OFFSETS][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                                        {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
    for (int i = 0; i < OUTLINE_OFFSETS; i++) {
        mOutlineOffsets[i] = PVector4(STEPS[i][0] * d, STEPS[i][1] * d, 0.0f, 0.0f);
    }
}

// The style's alpha is written into the stored colour on each read, so the alpha passed to
// SetColour does not survive to the drawing. Any index but 0 answers colour 1.
const PVector4& cTextStyleBase::GetColour(int32_t which) {
    PVector4& colour = which == 0 ? mColour0 : mColour1;
    colour.w = mAlpha;
    return colour;
}

const PVector4& cTextStyleBase::GetOutlineColour() {
    // As with the fill, mAlpha replaces whatever alpha SetOutlineColour was given, so outline and
    // fill fade together.
    mOutlineColour.w = mAlpha;
    return mOutlineColour;
}

// Copies the settings but not the glyph image, which each style owns for itself. Later changes to
// the source do not reach the copy.
void cTextStyleBase::Assign(const cTextStyleBase& other) {
    mpText = other.mpText;
    mpFont = other.mpFont;
    mColour0 = other.mColour0;
    mColour1 = other.mColour1;
    mSize = other.mSize;
    mAlpha = other.mAlpha;
    for (int i = 0; i < OUTLINE_OFFSETS; i++) {
        mOutlineOffsets[i] = other.mOutlineOffsets[i];
    }
    mOutlineColour = other.mOutlineColour;
    mOutlineWidth = other.mOutlineWidth;
    // Has to follow the copy of mpFont, whose page the new image takes. A source without a made
    // image leaves this style's own image as it is.
    if (other.mGlyphImage.IsCreated()) {
        MakeGlyphImage();
    }
}

void cTextStyleBase::Clear() {
    mGlyphImage.ReleaseResources();
    mGlyphImage.Reset();
    // The image is let go first, since Assign does not release it. The temporary style has no made
    // image, so none is created here again.
    Assign(cTextStyleBase());
}

// ---------------------------------------------------------------------------
// The shared styles.

cTextStyle gTextStyleSmall;
cTextStyle gTextStyleTitle;
cTextStyle gTextStylePrompt;
cTextStyle gTextStyleExtras;
cTextStyle gTextStyleTiny;
// Defined in both steps; after step 2 the values of step 1 are gone.
cTextStyle gTextStyleMenuHighlight;
// Step 2 copies this style for the combo, HUD score and big styles, so a change to it spreads to
// them.
cTextStyle gTextStyleMenu;
cTextStyle gTextStylePopup;
cTextStyle gTextStyleDark;
cTextStyle gTextStyleCombo;
cTextStyle gTextStyleLabel;
cTextStyle gTextStyleHeading;
cTextStyle gTextStyleHeadingLarge;
cTextStyle gTextStyleCaption;
cTextStyle gTextStyleHudBlue;
cTextStyle gTextStyleHudScore;
cTextStyle gTextStyleHudPlayer;
cTextStyle gTextStyleMenuLocked;
cTextStyle gTextStyleMenuLockedHighlight;
cTextStyle gTextStyleBigHighlight;
cTextStyle gTextStyleBig;
cTextStyle gTextStyleSmallTeal;
// The base of the four score styles and the HUD timer.
cTextStyle gTextStyleFigure;
cTextStyle gTextStyleScoreBronze;
cTextStyle gTextStyleScoreSilver;
cTextStyle gTextStyleScoreGold;
cTextStyle gTextStyleScoreDev;
cTextStyle gTextStyleHudTimer;
cTextStyle gTextStyleGrey;
cTextStyle gTextStyleHudMedium;
cTextStyle gTextStyleHudLarge;

namespace {

// A colour of 0..255 channels, opaque.
void Colour(cTextStyle& style, int32_t which, int r, int g, int b) {
    style.SetColour(which, (float)r / 255.0f, (float)g / 255.0f, (float)b / 255.0f, 1.0f);
}

// The gradient: colour 0 (lower edge) then colour 1 (upper edge).
void Gradient(cTextStyle& style, int r0, int g0, int b0, int r1, int g1, int b1) {
    // This order matters: setting colour 0 second would wipe out the upper colour.
    Colour(style, 0, r0, g0, b0);
    Colour(style, 1, r1, g1, b1);
}

void Copy(cTextStyle& style, const cTextStyle& from) {
    style.Assign(from);
}

} // namespace

// Every shared style, in declaration order.
template <typename Visit> static void ForEachSharedTextStyle(Visit&& visit) {
    // A new shared style has to be added here too, or releasing and clearing would pass it by.
    cTextStyle* const styles[] = {
        &gTextStyleSmall,        &gTextStyleTitle,      &gTextStylePrompt,       &gTextStyleExtras,
        &gTextStyleTiny,         &gTextStyleMenuHighlight, &gTextStyleMenu,      &gTextStylePopup,
        &gTextStyleDark,         &gTextStyleCombo,      &gTextStyleLabel,        &gTextStyleHeading,
        &gTextStyleHeadingLarge, &gTextStyleCaption,    &gTextStyleHudBlue,      &gTextStyleHudScore,
        &gTextStyleHudPlayer,    &gTextStyleMenuLocked, &gTextStyleMenuLockedHighlight, &gTextStyleBigHighlight,
        &gTextStyleBig,          &gTextStyleSmallTeal,  &gTextStyleFigure,       &gTextStyleScoreBronze,
        &gTextStyleScoreSilver,  &gTextStyleScoreGold,  &gTextStyleScoreDev,     &gTextStyleHudTimer,
        &gTextStyleGrey,         &gTextStyleHudMedium,  &gTextStyleHudLarge,
    };
    for (cTextStyle* style : styles) {
        visit(*style);
    }
}

// Serves as the draw context's releaseShared hook, which the init and both define steps install.
void ReleaseSharedTextStyleImages() {
    ForEachSharedTextStyle([](cTextStyle& style) { style.ReleaseGlyphImage(); });
}

// Goes further than releasing the images: fonts, sizes and colours are lost too, so the styles
// must be defined again before use.
void ClearSharedTextStyles() {
    ForEachSharedTextStyle([](cTextStyle& style) { style.Clear(); });
}

void InitSharedTextStyles() {
    cUIDrawContext::Get().releaseShared = ReleaseSharedTextStyleImages;
    // Only 18 of the 31 shared styles are reset here. Init clears the font, so this belongs before
    // the define steps; run afterwards, it would strip these styles of their fonts and colours.
    cTextStyle* const styles[] = {
        &gTextStyleSmall,   &gTextStyleMenu,   &gTextStyleBig,     &gTextStyleBigHighlight, &gTextStyleCombo,
        &gTextStyleMenuHighlight, &gTextStyleFigure, &gTextStyleSmallTeal, &gTextStyleHudTimer, &gTextStyleGrey,
        &gTextStyleLabel,   &gTextStyleHeading, &gTextStyleCaption, &gTextStyleHudBlue,     &gTextStylePopup,
        &gTextStyleDark,    &gTextStylePrompt, &gTextStyleTiny,
    };
    for (cTextStyle* style : styles) {
        style->Init();
    }
}

void DefineTextStylesStep1(cFont* font1, cFont* font2) {
    cUIDrawContext::Get().releaseShared = ReleaseSharedTextStyleImages;
    // Only font and size are given; the white fill and zero outline width are those left by Init.
    gTextStyleSmall.SetFont(font2);
    gTextStyleSmall.SetSize(16.0f);

    gTextStyleTitle.SetFont(font2);
    gTextStyleTitle.SetSize(40.0f);
    gTextStyleTitle.SetOutlineWidth(5.0f);
    // The alpha of 0 does not hide the outline, because GetOutlineColour replaces it with the
    // style's own alpha.
    gTextStyleTitle.SetOutlineColour(0.0f, 0.0f, 0.0f, 0.0f);
    // Red at the lower edge, rising to yellow at the upper.
    Gradient(gTextStyleTitle, 254, 0, 0, 254, 206, 38);

    gTextStylePrompt.SetFont(font1);
    gTextStylePrompt.SetSize(16.0f);
    Gradient(gTextStylePrompt, 255, 255, 255, 255, 255, 255);
    gTextStylePrompt.SetOutlineWidth(7.0f);
    gTextStylePrompt.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);

    // Must follow the prompt's definition, from which it takes font, white fill and outline; only
    // the size differs.
    Copy(gTextStyleExtras, gTextStylePrompt);
    gTextStyleExtras.SetSize(20.0f);

    gTextStyleTiny.SetFont(font1);
    gTextStyleTiny.SetSize(9.0f);
    Gradient(gTextStyleTiny, 255, 255, 255, 255, 255, 255);
    gTextStyleTiny.SetOutlineWidth(7.0f);
    gTextStyleTiny.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);

    gTextStyleMenuHighlight.SetFont(font2);
    gTextStyleMenuHighlight.SetSize(32.0f);
    gTextStyleMenuHighlight.SetOutlineWidth(5.0f);
    // This dark red outline lasts until step 2 sets an orange one.
    gTextStyleMenuHighlight.SetOutlineColour(0.55f, 0.1f, 0.1f, 1.0f);
    Gradient(gTextStyleMenuHighlight, 60, 110, 65, 70, 255, 60);

    gTextStyleMenu.SetFont(font2);
    gTextStyleMenu.SetSize(24.0f);
    gTextStyleMenu.SetOutlineWidth(8.0f);
    gTextStyleMenu.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);
    Gradient(gTextStyleMenu, 10, 60, 15, 20, 255, 10);
}

void DefineTextStylesStep2(cFont* font1, cFont* font2) {
    cUIDrawContext::Get().releaseShared = ReleaseSharedTextStyleImages;
    gTextStylePopup.SetFont(font1);
    gTextStylePopup.SetSize(16.0f);
    Gradient(gTextStylePopup, 35, 145, 155, 65, 235, 245);
    gTextStylePopup.SetOutlineWidth(5.0f);
    gTextStylePopup.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);

    gTextStyleDark.SetFont(font1);
    gTextStyleDark.SetSize(14.0f);
    // Black at both edges. No outline width is set, so it stays at the 0 from Init.
    Gradient(gTextStyleDark, 0, 0, 0, 0, 0, 0);
    gTextStyleDark.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);

    // Keeps the font, size 24 and outline of the menu style from step 1; only the gradient is new.
    Copy(gTextStyleCombo, gTextStyleMenu);
    Gradient(gTextStyleCombo, 255, 94, 17, 180, 20, 20);

    gTextStyleLabel.SetFont(font2);
    gTextStyleLabel.SetSize(15.0f);
    Gradient(gTextStyleLabel, 254, 0, 0, 254, 206, 38);
    gTextStyleLabel.SetOutlineWidth(5.0f);
    gTextStyleLabel.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);

    // Label, heading and large heading form a chain of copies, so their order counts and a change
    // to the label's colours or outline reaches all three.
    Copy(gTextStyleHeading, gTextStyleLabel);
    gTextStyleHeading.SetSize(18.0f);

    Copy(gTextStyleHeadingLarge, gTextStyleHeading);
    gTextStyleHeadingLarge.SetSize(24.0f);

    gTextStyleCaption.SetFont(font2);
    gTextStyleCaption.SetSize(24.0f);
    Gradient(gTextStyleCaption, 254, 0, 0, 254, 206, 38);
    gTextStyleCaption.SetOutlineWidth(5.0f);
    gTextStyleCaption.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);

    gTextStyleHudBlue.SetFont(font2);
    gTextStyleHudBlue.SetSize(24.0f);
    Gradient(gTextStyleHudBlue, 0, 0, 255, 0, 185, 245);
    gTextStyleHudBlue.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);

    Copy(gTextStyleHudScore, gTextStyleMenu);
    gTextStyleHudScore.SetSize(30.0f);
    Gradient(gTextStyleHudScore, 255, 116, 21, 255, 209, 39);

    // Copied after the score's gradient is set, so the player style shares its orange and differs
    // only in size.
    Copy(gTextStyleHudPlayer, gTextStyleHudScore);
    gTextStyleHudPlayer.SetSize(18.0f);

    gTextStyleMenuLocked.SetFont(font2);
    gTextStyleMenuLocked.SetSize(24.0f);
    gTextStyleMenuLocked.SetOutlineWidth(8.0f);
    gTextStyleMenuLocked.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);
    Gradient(gTextStyleMenuLocked, 76, 76, 76, 114, 114, 114);

    gTextStyleMenuLockedHighlight.SetFont(font2);
    gTextStyleMenuLockedHighlight.SetSize(32.0f);
    gTextStyleMenuLockedHighlight.SetOutlineWidth(5.0f);
    gTextStyleMenuLockedHighlight.SetOutlineColour(60.0f / 255.0f, 60.0f / 255.0f, 100.0f / 255.0f, 1.0f);
    // The greys of the locked style turned over, so the lighter one is at the lower edge.
    Gradient(gTextStyleMenuLockedHighlight, 114, 114, 114, 76, 76, 76);

    // The highlight of step 1 again, its gradient turned over and its outline orange.
    gTextStyleMenuHighlight.SetFont(font2);
    gTextStyleMenuHighlight.SetSize(32.0f);
    gTextStyleMenuHighlight.SetOutlineWidth(5.0f);
    gTextStyleMenuHighlight.SetOutlineColour(1.0f, 60.0f / 255.0f, 0.0f, 1.0f);
    Gradient(gTextStyleMenuHighlight, 70, 255, 60, 60, 110, 65);

    // Copied only now, after the redefinition above; earlier it would pick up step 1's gradient
    // and red outline.
    Copy(gTextStyleBigHighlight, gTextStyleMenuHighlight);
    gTextStyleBigHighlight.SetSize(52.0f);

    Copy(gTextStyleBig, gTextStyleMenu);
    gTextStyleBig.SetSize(44.0f);

    gTextStyleSmallTeal.SetFont(font2);
    gTextStyleSmallTeal.SetSize(14.0f);
    gTextStyleSmallTeal.SetOutlineWidth(8.0f);
    gTextStyleSmallTeal.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);
    Gradient(gTextStyleSmallTeal, 35, 145, 155, 65, 235, 245);

    gTextStyleFigure.SetFont(font2);
    gTextStyleFigure.SetSize(14.0f);
    gTextStyleFigure.SetOutlineWidth(8.0f);
    gTextStyleFigure.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);
    Gradient(gTextStyleFigure, 10, 60, 15, 20, 255, 10);

    // The four score styles differ from the figure style only in their gradients, each with its
    // brighter colour at the lower edge.
    Copy(gTextStyleScoreBronze, gTextStyleFigure);
    Gradient(gTextStyleScoreBronze, 190, 125, 0, 103, 38, 0);
    Copy(gTextStyleScoreSilver, gTextStyleFigure);
    Gradient(gTextStyleScoreSilver, 222, 222, 222, 90, 90, 90);
    Copy(gTextStyleScoreGold, gTextStyleFigure);
    Gradient(gTextStyleScoreGold, 255, 202, 71, 255, 91, 6);
    Copy(gTextStyleScoreDev, gTextStyleFigure);
    Gradient(gTextStyleScoreDev, 137, 198, 253, 2, 75, 142);

    // Keeps the figure style's green gradient and size 14.
    Copy(gTextStyleHudTimer, gTextStyleFigure);
    gTextStyleHudTimer.SetOutlineColour(0.0f, 0.0f, 0.0f, 1.0f);

    gTextStyleGrey.SetFont(font2);
    gTextStyleGrey.SetSize(16.0f);
    // One call is enough for a flat grey, as colour 0 fills colour 1 too; 150 becomes about 0.588.
    Colour(gTextStyleGrey, 0, 150, 150, 150);

    // This style and the large one below are not reset by InitSharedTextStyles, so font, size,
    // outline and colours are all given here.
    gTextStyleHudMedium.SetSize(24.0f);
    gTextStyleHudMedium.SetOutlineWidth(5.0f);
    gTextStyleHudMedium.SetFont(font2);
    gTextStyleHudMedium.SetOutlineColour(0.4f, 0.1f, 0.1f, 1.0f);
    Gradient(gTextStyleHudMedium, 10, 60, 15, 20, 255, 10);

    gTextStyleHudLarge.SetSize(55.0f);
    // The same width 5 gives a wider outline on larger text: d is about 0.0043 at size 55 against
    // 0.0019 at size 24.
    gTextStyleHudLarge.SetOutlineWidth(5.0f);
    gTextStyleHudLarge.SetFont(font2);
    gTextStyleHudLarge.SetOutlineColour(0.4f, 0.1f, 0.1f, 1.0f);
    Gradient(gTextStyleHudLarge, 10, 60, 15, 20, 255, 10);
}
