#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/scene/math/PVector4.h"
#include "game/core/services/cUIRoles.h"
#include "game/ui/elements/cUIImage.h"

class cFont;
class cTextStyleBase;
namespace VRDX {
class PRenderDataSource;
class PRenderStreamInstance;
class PSegmentSet;
class PShaderGroup;
class PShaderInstance;
class PTexture;
}

// What a text asks of the program (the draw context's textEnvironment): whether "L1" and "L2" show swapped (a pad active
// in its pad mode, control type 4) and the icon atlas of its icon codes (the menu-button atlas when asked for,
// else the pad's or the keyboard's; null: icons draw nothing).
class cUITextEnvironment {
public:
    virtual bool SwapShoulderCodes() = 0;
    virtual VRDX::PTexture* GetIconAtlas(bool menuAtlas) = 0;

    virtual ~cUITextEnvironment() = default;
};

// One vertex of a text's glyph quads: clip-space position, page coordinate, colour.
struct cTextVertex {
    float x, y;
    float u, v;
    float r, g, b, a;
};

// Where the layout put an icon image: virtual pixels, and the icon's atlas cell.
struct cTextIconPlacement {
    float x, y, width, height;
    float u0, vBottom, u1, vTop;
    int32_t icon;
};

/*
===============================================================================

    cUIText

    One UTF-16 string drawn in a text style with the style's bitmap font:
    laid out into glyph quads of the 640 x 480 virtual screen, with
    alignment (0 left, 1 right, 2 centred; any other value neither moves
    the pen at a line feed nor wraps), line feeds, word wrap and
    two-character button-icon codes ("/X", "L1", "#R", ...) drawn from a
    4 x 4 icon atlas, all in one batch.

    The text is the caller's: the pointer is kept, not the characters, and
    must outlive the element or be replaced. Layout reads the style each
    time, so a change of a shared style shows at the next render. The
    geometry is rebuilt at render when the style's colours (with the
    element's alpha in place of theirs), the text, the position or the
    flash amount differ from the last layout, and every frame while a
    flash runs. SetStyle lays out at once.

    Each item (a character, or an icon code counted once) is 6 vertices:
    (l, b), (r, b), (l, t), (l, t), (r, b), (r, t), colour 0 on the lower
    edge and colour 1 on the upper one. A line feed's item draws nothing.

    A text made with icons makes its icon images (with the icon atlas in
    force at Create) when its text first holds an icon code, not before:
    most such texts never show one. Icon k draws with image k, and image
    k is made once the text holds k + 1 codes (all 8 when one is asked
    for): few texts show more than two.

    Mended: at most 8 icon codes are recognised (the text holds 8 icon
    images); later pairs are plain characters. A code without a record in
    the font (no own record and no record 95) draws nothing and does not
    advance the pen.

        cUIText text;
        text.Reset();
        text.Create(VRDX::PVector4(320, 240, 0, 0), u"PRESS /X", &gTextStyleMenu, 2, 0.0f, false, true);
        ... each frame: text.Update(dt); text.Render();

    Main thread only.

===============================================================================
*/
class cUIText : public cUITextLink {
public:
    static constexpr int32_t ICON_IMAGES = 8;
    static constexpr int32_t ALIGN_LEFT = 0;
    static constexpr int32_t ALIGN_RIGHT = 1;
    static constexpr int32_t ALIGN_CENTRE = 2;
    static constexpr int32_t ALIGN_NONE = 5;
    static constexpr int32_t VERTICES_PER_ITEM = 6;
    static constexpr const char* VERTEX_PROGRAM = "TEXT_VERT.CGV";
    static constexpr const char* FRAGMENT_PROGRAM = "TEXT_FRAG.CGF";

    cUIText();
    ~cUIText() override;

    // cUIElement and the core's face.
    void Reset() override;
    using cUIElement::SetPositionPixels;
    void SetPositionPixels(const VRDX::PVector4& pixels) override;
    void SetPositionPixels(float x, float y) { SetPositionPixels(VRDX::PVector4(x, y, 0.0f, 0.0f)); }
    VRDX::PVector4 GetPositionPixels() const override;
    void Update(float dt) override;
    void Render() override;
    void ReleaseResources() override;
    void Refresh() override;
    void SetText(const char16_t* text) override;
    void SetAlpha(float alpha) override { mAlpha = alpha; }

    // Position in virtual pixels, wrap width in virtual pixels (0: none).
    void Create(const VRDX::PVector4& pixels, const char16_t* text, cTextStyleBase* style, int32_t alignment,
                float wrapWidth, bool doNotQueue, bool icons, bool flag = false, bool largeIcons = false,
                bool menuAtlas = false);
    void Create(float x, float y, const char16_t* text, cTextStyleBase* style, int32_t alignment, float wrapWidth,
                bool doNotQueue, bool icons, bool flag = false, bool largeIcons = false, bool menuAtlas = false);
    void SetStyle(cTextStyleBase* style);
    void SetAlignment(int32_t alignment);
    virtual void OnLayoutChanged() {}

    void StartFade(float duration);
    void StartFlash(float duration);
    float GetAlpha() const { return mAlpha; }
    float GetWidth() const { return mWidth; }
    float GetX() const { return mPosition.x * VIRTUAL_WIDTH; }
    float GetY() const { return mPosition.y * VIRTUAL_HEIGHT; }
    float GetStyleSize() const;
    int32_t GetItemCount() const { return mItemCount; }
    int32_t GetIconCodeCount() const { return mIconCodeCount; }
    int32_t GetLineCount() const { return mLineCount; }
    int32_t GetAlignment() const { return mAlignment; }
    bool IsPulsing() const { return mPulseActive; }
    bool IsFlashing() const { return mFlashActive; }
    float GetFlashAmount() const { return mFlashAmount; }
    const char16_t* GetText() const { return mpText; }
    cTextStyleBase* GetStyle() const { return mpStyle; }

    // Layout. The icon of a code starting at position i (-1 for none); codes past the eighth are not codes.
    int32_t ParseButtonCode(int32_t i, int32_t codesBefore) const;
    // Items and icon codes of a string, as the layout counts them.
    static void CountItems(const char16_t* text, int32_t* items, int32_t* iconCodes);
    float MeasureWidth(const char16_t* text, int32_t count) const;
    float GetLineWidth(int32_t from) const;
    int32_t CountLines() const;
    // Lays the text out into the vertex array (and the engine's streams when it has them). False when
    // there is nothing to lay out.
    bool BuildGlyphs();
    // Lays the text out now, without counting it as a render's layout, and answers the vertices (the immediate
    // drawing of the text styles).
    const std::vector<cTextVertex>& LayOutNow();
    // The last layout: item count x 6 vertices and one placement per icon code.
    const std::vector<cTextVertex>& GetVertices() const { return mVertices; }
    const cTextIconPlacement& GetIconPlacement(int32_t index) const { return mIconPlacements[index]; }
    const VRDX::PVector4& GetLayoutColour(int32_t which) const { return which == 0 ? mLayoutColour0 : mLayoutColour1; }
    const VRDX::PVector4& GetLayoutOutlineColour() const { return mLayoutOutline; }
    // Layouts made so far (render-time rebuilds and SetStyle's).
    uint32_t GetLayoutCount() const { return mLayoutCount; }
    // The icon atlas cell of an icon: (u0, v bottom, u1, v top).
    static void GetIconUV(int32_t icon, float uv[4]);
    // An icon image (made first if the last Create still owes them).
    cUIImage& GetIconImage(int32_t index);
    VRDX::PShaderInstance* GetShaderInstance() const { return mpShaderInstance; }
    VRDX::PRenderStreamInstance* GetRenderInstance() const { return mpRenderInstance; }

protected:
    bool MakeRenderObjects();
    bool MakeGeometry(VRDX::PDatabase* database, uint32_t vertices);
    void ReleaseGeometry();
    void Upload();
    void ApplyRenderState();
    void SetPageTexture();
    bool AddToBatch();
    static int32_t CodeAt(const char16_t* text, int32_t i, int32_t codesBefore);
    void CreateGeometry();
    void MakeIconImagesIfUsed();
    void MakeIconImages(int32_t count);         // the images of the first count icon slots, those not made yet
    void LayOut(bool counted);                  // counted: a render's layout (GetLayoutCount)
    float Aspect() const;
    int32_t Length() const;                     // of the string, 0 without one
    float Advance(char16_t c, char16_t next, bool hasNext, bool lowByte) const;
    float LineStart(int32_t from) const;        // the pen x an alignment gives a line starting at from
    bool WrapsAt(int32_t i, float penX) const;
    bool NeedsLayout() const;
    void WriteQuad(cTextVertex* out, float left, float right, float top, float bottom, const float uv[4],
                   const VRDX::PVector4& colour0, const VRDX::PVector4& colour1) const;

    uint8_t mIcons = 0;
    cTextStyleBase* mpStyle = nullptr;
    float mWidth = 0.0f;
    float mAnchorX = 0.0f;
    float mAnchorY = 0.0f;
    int32_t mItemCount = 0;
    const char16_t* mpText = nullptr;
    int32_t mAlignment = ALIGN_NONE;
    float mAlpha = 1.0f;
    float mPulseDuration = 0.0f;
    float mPulseElapsed = 0.0f;
    bool mPulseActive = false;
    uint8_t mLargeIcons = 0;
    int32_t mLineCount = 0;
    float mWrapWidth = 0.0f;
    bool mCreated = false;                      // the geometry exists: the next layouts fill it
    VRDX::PVector4 mLayoutColour0 = VRDX::PVector4(0.0f, 0.0f, 0.0f, 0.0f);
    VRDX::PVector4 mLayoutColour1 = VRDX::PVector4(0.0f, 0.0f, 0.0f, 0.0f);
    VRDX::PVector4 mLayoutOutline = VRDX::PVector4(0.0f, 0.0f, 0.0f, 0.0f);
    std::u16string mLayoutText;
    float mLayoutX = 0.0f;
    float mLayoutY = 0.0f;
    uint8_t mFlag = 0;
    uint8_t mMenuAtlas = 0;
    int32_t mIconCodeCount = 0;
    cTextIconPlacement mIconPlacements[ICON_IMAGES] = {};
    bool mFlashActive = false;
    float mFlashAmount = 0.0f;
    float mLayoutFlashAmount = 0.0f;
    float mFlashElapsed = 0.0f;
    float mFlashDuration = 0.0f;
    std::vector<cTextVertex> mVertices;
    uint32_t mLayoutCount = 0;
    cUIImage mIconImages[ICON_IMAGES];
    VRDX::PTexture* mpIconAtlas = nullptr;      // the icon atlas in force at the last Create
    float mIconAlpha = 1.0f;                    // what a fade set on the icon images since that Create
    bool mIconsOwed = false;                    // that Create's icon images are not all made
    int32_t mIconImagesMade = 0;                // that Create's icon images made: the slots below this
    // The render objects, in the draw context's database.
    VRDX::PDatabaseKey mDatabase = 0;
    VRDX::PSegmentSet* mpSegmentSet = nullptr;
    VRDX::PRenderDataSource* mpDataSource = nullptr;
    VRDX::PShaderGroup* mpShaderGroup = nullptr;
    VRDX::PShaderInstance* mpShaderInstance = nullptr;
    VRDX::PTexture* mpPageTexture = nullptr;        // the font page the shader instance holds
    VRDX::PRenderStreamInstance* mpRenderInstance = nullptr;
    uint32_t mVertexCapacity = 0;               // of the streams; the vertices past the layout's are degenerate
    bool mQueued = false;
};

// Inserts "," between groups of group characters counted from the right of a digit string, in place. capacity
// counts the buffer's characters with the terminator; a text that would not fit stays as it was.
char16_t* InsertThousandsSeparators(char16_t* text, size_t capacity, int32_t group);
