#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/math/PVector4.h"
#include "game/ui/elements/cUIImage.h"

class cFont;
class cUIText;
struct cTextVertex;

/*
===============================================================================

    cTextStyleBase, cTextStyleSimple, cTextStyle

    What a text looks like: its font, its size in virtual pixels (the
    height the font's tallest glyph is scaled to), a two-colour vertical
    gradient, an overall alpha that replaces every colour's own, and an
    outline (width and colour). Texts (cUIText) point to a style and read
    it at each layout, so a change of a shared style shows on every text
    that uses it at its next render.

    Colour 0 lies on the lower edge of every glyph, colour 1 on its upper
    edge. SetColour (0, ...) sets both, (1, ...) colour 1 only, any other
    index nothing. SetOutlineWidth fixes the eight outline offsets from
    the size current at that moment: d = (size / 100) x width / 640, in
    the order (-d, -d), (0, -d), (d, -d), (d, 0), (d, d), (0, d), (-d, d),
    (-d, 0); a later size keeps them. Assign copies every field.

    Only cTextStyle has an outline (HasOutline); the base and the simple
    style keep its fields unused. Constructed styles are black (both
    colours and the outline), size 32, alpha 1; Init makes both colours
    white and, for cTextStyle, the outline black and 0 wide.

    Immediate drawing: SetFont makes the style's glyph image (a 1 x 1
    image over the font's page, keeping aspect, never queued), and
    DrawText draws a text item by item through it, laid out by the text's
    own layout: for cTextStyle first the whole text at each of the eight
    outline offsets in the outline colour, then the text with colour 0 on
    the lower corners and colour 1 on the upper ones; the base and simple
    styles draw the text in colour 0 alone. Every colour carries the
    style's alpha. DrawGlyph draws one item of the text's layout moved so
    that the layout starts at the given pen. Texts normally draw in one
    batch and never come here.

    The glyph image lives in the draw context's database, while the
    shared styles live as long as the program: the draw context's Unbind
    lets their glyph images go (ReleaseSharedTextStyleImages, its release
    hook from InitSharedTextStyles on), and only the base and simple
    styles release theirs by ReleaseResources. Assign copies every field
    but the glyph image, for which the copy makes its own over the copied
    font's page when the source has one (two styles sharing one image's
    render objects would free them twice).

        cTextStyle style;
        style.Init();
        style.SetFont(&font);
        style.SetSize(24.0f);
        style.SetOutlineWidth(8.0f);
        style.SetColour(0, 10 / 255.0f, 60 / 255.0f, 15 / 255.0f, 1.0f);

    The game's shared styles are the gTextStyle... objects below, made
    in two start-up steps once the fonts are loaded (DefineTextStylesStep1
    and DefineTextStylesStep2, font 1 and font 2 as loaded from
    "GOODDOG.FNT" and "GRXFOO.FNT"); InitSharedTextStyles runs Init of the
    ones the game initialises before that. Main thread only.

===============================================================================
*/
class cTextStyleBase {
public:
    static constexpr int OUTLINE_OFFSETS = 8;

    cTextStyleBase();
    virtual ~cTextStyleBase() = default;

    virtual void Init();
    virtual void Refresh() { mGlyphImage.Refresh(); }
    virtual bool SetFont(cFont* font);
    virtual void Update(float dt) { mGlyphImage.Update(dt); }
    virtual void DrawText(cUIText* text);
    virtual void DrawGlyph(cUIText* text, const VRDX::PVector4& pen, int32_t item);
    virtual bool ReleaseResources();
    virtual bool HasOutline() const { return false; }

    void SetSize(float size) { mSize = size; }
    float GetSize() const { return mSize; }
    void SetAlpha(float alpha) { mAlpha = alpha; }
    float GetAlpha() const { return mAlpha; }
    cFont* GetFont() const { return mpFont; }

    void SetColour(int32_t which, float r, float g, float b, float a);
    void SetOutlineColour(float r, float g, float b, float a);
    void SetOutlineWidth(float width);
    float GetOutlineWidth() const { return mOutlineWidth; }
    // The colour with the style's alpha written into it first.
    const VRDX::PVector4& GetColour(int32_t which);
    const VRDX::PVector4& GetOutlineColour();
    // The colour as stored, alpha untouched.
    const VRDX::PVector4& PeekColour(int32_t which) const { return which == 0 ? mColour0 : mColour1; }
    const VRDX::PVector4& PeekOutlineColour() const { return mOutlineColour; }
    const VRDX::PVector4& GetOutlineOffset(int i) const { return mOutlineOffsets[i]; }

    void Assign(const cTextStyleBase& other);

    cUIImage& GetGlyphImage() { return mGlyphImage; }
    cUIText* GetDrawnText() const { return mpText; }
    // The glyph image's render objects let go (whatever the style's kind).
    void ReleaseGlyphImage() { mGlyphImage.ReleaseResources(); }
    // Back to a constructed style: the glyph image let go and forgotten, no font, every value as made.
    void Clear();

protected:
    void MakeGlyphImage();
    // Items of the text's layout (all, or only one), moved by (dx, dy) normalised, in the two colours.
    void DrawItems(const std::vector<cTextVertex>& quads, float dx, float dy, int32_t only,
                   const VRDX::PVector4& lower, const VRDX::PVector4& upper);
    void Draw(cUIText* text, float dx, float dy, int32_t only);

    cUIText* mpText = nullptr;                  // the text being drawn by the immediate operations
    cFont* mpFont = nullptr;
    cUIImage mGlyphImage;
    VRDX::PVector4 mColour0;                    // lower edge
    VRDX::PVector4 mColour1;                    // upper edge
    float mSize = 32.0f;
    float mAlpha = 1.0f;
    VRDX::PVector4 mOutlineOffsets[OUTLINE_OFFSETS];     // x, y normalised; z, w 0
    VRDX::PVector4 mOutlineColour;
    float mOutlineWidth = 0.0f;
};

class cTextStyleSimple : public cTextStyleBase {
public:
    void Refresh() override { (void)ReleaseResources(); }
};

class cTextStyle : public cTextStyleBase {
public:
    void Init() override;
    void Refresh() override {}
    void Update(float) override {}
    bool ReleaseResources() override { return true; }
    bool HasOutline() const override { return true; }
};

// The game's shared styles.
extern cTextStyle gTextStyleSmall;
extern cTextStyle gTextStyleTitle;
extern cTextStyle gTextStylePrompt;
extern cTextStyle gTextStyleExtras;
extern cTextStyle gTextStyleTiny;
extern cTextStyle gTextStyleMenuHighlight;
extern cTextStyle gTextStyleMenu;
extern cTextStyle gTextStylePopup;
extern cTextStyle gTextStyleDark;
extern cTextStyle gTextStyleCombo;
extern cTextStyle gTextStyleLabel;
extern cTextStyle gTextStyleHeading;
extern cTextStyle gTextStyleHeadingLarge;
extern cTextStyle gTextStyleCaption;
extern cTextStyle gTextStyleHudBlue;
extern cTextStyle gTextStyleHudScore;
extern cTextStyle gTextStyleHudPlayer;
extern cTextStyle gTextStyleMenuLocked;
extern cTextStyle gTextStyleMenuLockedHighlight;
extern cTextStyle gTextStyleBigHighlight;
extern cTextStyle gTextStyleBig;
extern cTextStyle gTextStyleSmallTeal;
extern cTextStyle gTextStyleFigure;
extern cTextStyle gTextStyleScoreBronze;
extern cTextStyle gTextStyleScoreSilver;
extern cTextStyle gTextStyleScoreGold;
extern cTextStyle gTextStyleScoreDev;
extern cTextStyle gTextStyleHudTimer;
extern cTextStyle gTextStyleGrey;
extern cTextStyle gTextStyleHudMedium;
extern cTextStyle gTextStyleHudLarge;

// Init of the shared styles the game initialises at start-up (the rest keep their constructed values); installs
// ReleaseSharedTextStyleImages as the draw context's release hook.
void InitSharedTextStyles();
// The glyph images of every shared style let go (their database is going).
void ReleaseSharedTextStyleImages();
// Every shared style cleared (Clear): what one run of the game gave them (its fonts, glyph images in its
// database) goes with the run, and the next starts them from nothing. The glyph images are freed while their
// database lives and forgotten once it has gone.
void ClearSharedTextStyles();
// The styles of the first start-up step (after the fonts load) and of the second.
void DefineTextStylesStep1(cFont* font1, cFont* font2);
void DefineTextStylesStep2(cFont* font1, cFont* font2);
