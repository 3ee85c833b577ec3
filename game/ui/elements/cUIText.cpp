#include "game/ui/elements/cUIText.h"

#include <cstring>

#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"

using VRDX::PVector4;

namespace {

cUITextEnvironment* gpEnvironment = nullptr;

// The icon codes in icon order; "L1" and "L2" swap with a pad in use.
const char16_t ICON_CODES[16][3] = {u"/T", u"/O", u"/S", u"/X", u"/D", u"/U", u"/L", u"/R",
                                    u"L1", u"L2", u"R1", u"R2", u"L3", u"R3", u"#L", u"#R"};

// The atlas cell of each icon: u0, v bottom, u1, v top (v = 1 at the top).
const float ICON_CELLS[16][4] = {
    {0.0f, 0.75f, 0.25f, 1.0f},  {0.25f, 0.75f, 0.5f, 1.0f},  {0.5f, 0.75f, 0.75f, 1.0f}, {0.75f, 0.75f, 1.0f, 1.0f},
    {0.0f, 0.5f, 0.25f, 0.75f},  {0.25f, 0.5f, 0.5f, 0.75f},  {0.75f, 0.5f, 1.0f, 0.75f}, {0.5f, 0.5f, 0.75f, 0.75f},
    {0.0f, 0.25f, 0.25f, 0.5f},  {0.25f, 0.25f, 0.5f, 0.5f},  {0.5f, 0.25f, 0.75f, 0.5f}, {0.75f, 0.25f, 1.0f, 0.5f},
    {0.75f, 0.0f, 1.0f, 0.25f},  {0.25f, 0.0f, 0.5f, 0.25f},  {0.5f, 0.0f, 0.75f, 0.25f}, {0.0f, 0.0f, 0.25f, 0.25f},
};

constexpr char16_t LINE_FEED = 10;
constexpr char16_t SPACE = 32;

// Pulse and flash share one ramp: up to 1 at half the duration, down again after.
float Ramp(float elapsed, float duration) {
    const float half = duration * 0.5f;
    return half >= elapsed ? elapsed / half : 1.0f - (elapsed - half) / half;
}

} // namespace

cUIText::cUIText() = default;

cUIText::~cUIText() = default;

void cUIText::SetEnvironment(cUITextEnvironment* environment) {
    gpEnvironment = environment;
}

void cUIText::Reset() {
    mDisabled = 0;
    mpNext = mpPrevious = nullptr;
    mPosition.x = mPosition.y = 0.0f;
    mWidth = 0.0f;
    mId = -1;
    mIcons = 0;
    mAlpha = 1.0f;
    mpStyle = nullptr;
    mpText = nullptr;
    mItemCount = 0;
    mAlignment = ALIGN_NONE;
    mLineCount = 0;
    mIconCodeCount = 0;
    mLargeIcons = 0;
    mFlag = 0;
    mCreated = false;
}

void cUIText::SetPositionPixels(const PVector4& pixels) {
    mPosition.x = pixels.x * TO_NORMAL_X;
    mPosition.y = pixels.y * TO_NORMAL_Y;
    mAnchorX = mPosition.x;
    mAnchorY = mPosition.y;
    OnLayoutChanged();
}

PVector4 cUIText::GetPositionPixels() const {
    return PVector4(mAnchorX * VIRTUAL_WIDTH, mAnchorY * VIRTUAL_HEIGHT, 0.0f, 0.0f);
}

float cUIText::GetStyleSize() const {
    return mpStyle != nullptr ? mpStyle->GetSize() : 0.0f;
}

void cUIText::Create(float x, float y, const char16_t* text, cTextStyleBase* style, int32_t alignment, float wrapWidth,
                     bool doNotQueue, bool icons, bool flag, bool largeIcons, bool menuAtlas) {
    Create(PVector4(x, y, 0.0f, 0.0f), text, style, alignment, wrapWidth, doNotQueue, icons, flag, largeIcons,
           menuAtlas);
}

void cUIText::Create(const PVector4& pixels, const char16_t* text, cTextStyleBase* style, int32_t alignment,
                     float wrapWidth, bool doNotQueue, bool icons, bool flag, bool largeIcons, bool menuAtlas) {
    mpNext = mpPrevious = nullptr;
    mPosition.x = pixels.x * TO_NORMAL_X;
    mPosition.y = pixels.y * TO_NORMAL_Y;
    mVisible = 1;
    mAnchorX = mPosition.x;
    mAnchorY = mPosition.y;
    mpText = text;
    mpStyle = style;
    mAlignment = alignment;
    mAlpha = 1.0f;
    mWrapWidth = wrapWidth * TO_NORMAL_X;
    mIcons = icons ? 1 : 0;
    mFlag = flag ? 1 : 0;
    mLargeIcons = largeIcons ? 1 : 0;
    mMenuAtlas = menuAtlas ? 1 : 0;
    mPulseActive = mFlashActive = false;
    mPulseDuration = mPulseElapsed = 0.0f;
    mFlashAmount = mFlashElapsed = mFlashDuration = mLayoutFlashAmount = 0.0f;
    (void)doNotQueue;
    CountItems(mpText, &mItemCount, &mIconCodeCount);
    mCreated = false;
    if (mpStyle == nullptr) {
        mWidth = 0.0f;
        OnLayoutChanged();
    } else {
        mWidth = MeasureWidth(mpText, Length());
        mLineCount = CountLines();
        OnLayoutChanged();
        if (mItemCount != 0) {
            CreateGeometry();
        }
    }
}

void cUIText::SetText(const char16_t* text) {
    mpText = text;
    CountItems(mpText, &mItemCount, &mIconCodeCount);
    if (mpStyle == nullptr) {
        mWidth = 0.0f;
    } else {
        mWidth = MeasureWidth(mpText, Length());
        mLineCount = CountLines();
    }
    OnLayoutChanged();
}

void cUIText::SetStyle(cTextStyleBase* style) {
    mpStyle = style;
    if (mpText == nullptr) {
        return;
    }
    CountItems(mpText, &mItemCount, &mIconCodeCount);
    mWidth = mpStyle != nullptr ? MeasureWidth(mpText, Length()) : 0.0f;
    mLineCount = mpStyle != nullptr ? CountLines() : mLineCount;
    OnLayoutChanged();
    (void)BuildGlyphs();
}

void cUIText::SetAlignment(int32_t alignment) {
    mAlignment = alignment;
    OnLayoutChanged();
}

void cUIText::StartFade(float duration) {
    mPulseDuration = duration;
    mPulseElapsed = 0.0f;
    mPulseActive = true;
}

void cUIText::StartFlash(float duration) {
    mFlashDuration = duration;
    mFlashElapsed = 0.0f;
    mFlashActive = true;
}

void cUIText::Update(float dt) {
    if (mPulseActive) {
        mPulseElapsed += dt;
        mAlpha = Ramp(mPulseElapsed, mPulseDuration);
        if (mPulseDuration < mPulseElapsed) {
            mPulseActive = false;
            mPulseElapsed = 0.0f;
        }
    }
    if (mFlashActive) {
        mFlashElapsed += dt;
        mFlashAmount = Ramp(mFlashElapsed, mFlashDuration);
        if (mFlashDuration < mFlashElapsed) {
            mFlashActive = false;
            mFlashElapsed = 0.0f;
            mFlashAmount = 0.0f;
        }
    }
}

bool cUIText::NeedsLayout() const {
    if (mFlashActive || mpStyle == nullptr) {
        return mFlashActive;
    }
    const float alpha = mpStyle->GetAlpha();
    auto differs = [alpha](const PVector4& style, const PVector4& laid) {
        return style.x != laid.x || style.y != laid.y || style.z != laid.z || alpha != laid.w;
    };
    if (differs(mpStyle->PeekColour(0), mLayoutColour0) || differs(mpStyle->PeekColour(1), mLayoutColour1)) {
        return true;
    }
    if (mpText == nullptr ? !mLayoutText.empty() : mLayoutText != mpText) {
        return true;
    }
    return mPosition.x != mLayoutX || mPosition.y != mLayoutY || mFlashAmount != mLayoutFlashAmount;
}

void cUIText::Render() {
    if (mpStyle == nullptr) {
        return;
    }
    const float styleAlpha = mpStyle->GetAlpha();
    mpStyle->SetAlpha(mAlpha);
    if (NeedsLayout()) {
        (void)BuildGlyphs();
    }
    mpStyle->SetAlpha(styleAlpha);
}

void cUIText::ReleaseResources() {
    mCreated = false;
}

void cUIText::Refresh() {}

// ---------------------------------------------------------------------------
// Layout

float cUIText::Aspect() const {
    int32_t width = 0, height = 0;
    if (gpEnvironment != nullptr) {
        gpEnvironment->GetViewportSize(&width, &height);
    }
    return AspectFactor(width, height);
}

int32_t cUIText::Length() const {
    int32_t length = 0;
    while (mpText != nullptr && mpText[length] != 0) {
        length++;
    }
    return length;
}

int32_t cUIText::CodeAt(const char16_t* text, int32_t i, int32_t codesBefore) {
    if (text == nullptr || codesBefore >= ICON_IMAGES || text[i] == 0 || text[i + 1] == 0) {
        return -1;
    }
    for (int32_t icon = 0; icon < 16; icon++) {
        if (text[i] == ICON_CODES[icon][0] && text[i + 1] == ICON_CODES[icon][1]) {
            const bool swap = (icon == 8 || icon == 9) && gpEnvironment != nullptr && gpEnvironment->SwapShoulderCodes();
            return swap ? 17 - icon : icon;
        }
    }
    return -1;
}

int32_t cUIText::ParseButtonCode(int32_t i, int32_t codesBefore) const {
    return CodeAt(mpText, i, codesBefore);
}

void cUIText::CountItems(const char16_t* text, int32_t* items, int32_t* iconCodes) {
    int32_t length = 0;
    while (text != nullptr && text[length] != 0) {
        length++;
    }
    int32_t codes = 0;
    for (int32_t i = 0; i + 1 < length; i++) {
        if (CodeAt(text, i, codes) >= 0) {
            codes++;
            i++;
        }
    }
    *iconCodes = codes;
    *items = length - codes;
}

float cUIText::Advance(char16_t c, char16_t next, bool hasNext, bool lowByte) const {
    const cFont* font = mpStyle != nullptr ? mpStyle->GetFont() : nullptr;
    cFontChar glyph;
    if (font == nullptr || font->IsEmpty() || !font->GetChar(lowByte ? (c & 0xff) : c, &glyph)) {
        return 0.0f;
    }
    const float s = mpStyle->GetSize() * TO_NORMAL_Y;
    const float k = hasNext ? font->GetKerning(c, next) : 0.0f;
    return s / font->GetLineHeight() * Aspect() * ((float)glyph.xAdvance + k);
}

float cUIText::MeasureWidth(const char16_t* text, int32_t count) const {
    float width = 0.0f;
    for (int32_t i = 0; text != nullptr && i < count && text[i] != 0; i++) {
        const bool hasNext = i + 1 < count && text[i + 1] != 0;
        width += Advance(text[i], hasNext ? text[i + 1] : 0, hasNext, true);
    }
    return width;
}

float cUIText::GetLineWidth(int32_t from) const {
    float width = 0.0f;
    const int32_t length = Length();
    for (int32_t i = from; i < length && mpText[i] != LINE_FEED; i++) {
        const bool hasNext = i + 1 < length;
        width += Advance(mpText[i], hasNext ? mpText[i + 1] : 0, hasNext, true);
    }
    return width;
}

float cUIText::LineStart(int32_t from) const {
    switch (mAlignment) {
    case ALIGN_LEFT:
        return mPosition.x;
    case ALIGN_CENTRE:
        return mPosition.x - GetLineWidth(from) * 0.5f;
    case ALIGN_RIGHT:
        return mPosition.x - GetLineWidth(from);
    default:
        return mPosition.x;
    }
}

// A word that follows a space breaks the line when the pen's distance from x plus the word's estimate reaches
// the wrap width.
bool cUIText::WrapsAt(int32_t i, float penX) const {
    if (mWrapWidth == 0.0f || i == 0 || mpText[i - 1] != SPACE) {
        return false;
    }
    int32_t characters = 0;
    for (int32_t j = i + 1; j < mItemCount && mpText[j] != 0 && mpText[j] != SPACE; j++) {
        characters++;
    }
    const float estimate = (float)characters * (mWidth * TO_NORMAL_X);
    return mWrapWidth <= (penX - mPosition.x) + estimate;
}

int32_t cUIText::CountLines() const {
    int32_t lines = 1;
    const int32_t length = Length();
    const bool aligned = mAlignment == ALIGN_LEFT || mAlignment == ALIGN_RIGHT || mAlignment == ALIGN_CENTRE;
    float penX = aligned ? LineStart(0) : mPosition.x;
    for (int32_t i = 0; i < length; i++) {
        if (mpText[i] == LINE_FEED) {
            lines++;
            if (aligned) {
                penX = LineStart(i + 1);
            }
        } else if (aligned && WrapsAt(i, penX)) {
            lines++;
            penX = LineStart(i + 1);
        }
    }
    return lines;
}

void cUIText::GetIconUV(int32_t icon, float uv[4]) {
    std::memcpy(uv, ICON_CELLS[icon & 15], sizeof(ICON_CELLS[0]));
}

void cUIText::WriteQuad(cTextVertex* out, float left, float right, float top, float bottom, const float uv[4],
                        const PVector4& colour0, const PVector4& colour1) const {
    const float l = 2.0f * left - 1.0f, r = 2.0f * right - 1.0f;
    const float t = 1.0f - 2.0f * top, b = 1.0f - 2.0f * bottom;
    const float u0 = uv[0], vb = uv[1], u1 = uv[2], vt = uv[3];
    const PVector4& c0 = colour0;
    const PVector4& c1 = colour1;
    out[0] = {l, b, u0, vb, c0.x, c0.y, c0.z, c0.w};
    out[1] = {r, b, u1, vb, c0.x, c0.y, c0.z, c0.w};
    out[2] = {l, t, u0, vt, c1.x, c1.y, c1.z, c1.w};
    out[3] = {l, t, u0, vt, c1.x, c1.y, c1.z, c1.w};
    out[4] = {r, b, u1, vb, c0.x, c0.y, c0.z, c0.w};
    out[5] = {r, t, u1, vt, c1.x, c1.y, c1.z, c1.w};
}

bool cUIText::BuildGlyphs() {
    if (!mCreated) {
        CreateGeometry();                       // the first call makes the geometry; the next render lays out
        return false;
    }
    LayOut(true);
    return true;
}

void cUIText::CreateGeometry() {
    mCreated = true;
    LayOut(false);
}

void cUIText::LayOut(bool record) {
    mVertices.resize((size_t)mItemCount * VERTICES_PER_ITEM);
    if (record) {
        mLayoutCount++;
    }

    float penX = mPosition.x, penY = mPosition.y;
    PVector4 colour0(1.0f, 1.0f, 1.0f, 1.0f), colour1(1.0f, 1.0f, 1.0f, 1.0f), outline(0.0f, 0.0f, 0.0f, 0.0f);
    if (mpStyle != nullptr) {
        colour0 = mpStyle->GetColour(0);
        colour1 = mpStyle->GetColour(1);
        if (mpStyle->HasOutline()) {
            outline = mpStyle->GetOutlineColour();
        }
    }
    if (record) {
        mLayoutColour0 = colour0;
        mLayoutColour1 = colour1;
        mLayoutText.assign(mpText != nullptr ? mpText : u"");
        mLayoutX = mPosition.x;
        mLayoutY = mPosition.y;
    }
    if (mFlashActive) {
        for (PVector4* colour : {&colour0, &colour1, &outline}) {
            colour->x += (1.0f - colour->x) * mFlashAmount;
            colour->y += (1.0f - colour->y) * mFlashAmount;
            colour->z += (1.0f - colour->z) * mFlashAmount;
            colour->w = 1.0f;
        }
    }
    if (record) {
        mLayoutFlashAmount = mFlashAmount;
    }
    mLayoutOutline = outline;

    mLineCount = 1;
    const cFont* font = mpStyle != nullptr ? mpStyle->GetFont() : nullptr;
    const float size = mpStyle != nullptr ? mpStyle->GetSize() : 0.0f;
    const float s = size * TO_NORMAL_Y;
    const float a = Aspect();
    const bool aligned = mAlignment == ALIGN_LEFT || mAlignment == ALIGN_RIGHT || mAlignment == ALIGN_CENTRE;
    const int32_t total = mItemCount + mIconCodeCount;
    size_t item = 0;
    int32_t icons = 0;
    bool skip = false;
    static const float NO_UV[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < total && item < (size_t)mItemCount; i++) {
        if (skip) {
            skip = false;                       // the second character of an icon code
            continue;
        }
        cTextVertex* out = &mVertices[item * VERTICES_PER_ITEM];
        const char16_t c = mpText[i];
        if (c == LINE_FEED) {
            const float step = size * (mIcons != 0 ? 1.5f : 1.0f) * TO_NORMAL_Y;
            if (aligned) {
                penX = LineStart(i + 1);
                penY += step;
            }
            mLineCount++;
            WriteQuad(out, penX, penX, penY, penY, NO_UV, colour0, colour1);
            item++;
            continue;
        }
        if (aligned && WrapsAt(i, penX)) {
            penX = LineStart(i + 1);
            penY += s;
            mLineCount++;
        } else if (i == 0 && aligned) {
            penX = LineStart(0);
        }

        const int32_t icon = i != total - 1 ? ParseButtonCode(i, icons) : -1;
        if (icon >= 0) {
            const float q = mLargeIcons != 0 ? 1.5f * s : s;
            float uv[4];
            GetIconUV(icon, uv);
            WriteQuad(out, penX, penX + q, penY, penY + q, uv, colour0, colour1);
            cTextIconPlacement& placement = mIconPlacements[icons];
            placement.x = penX * VIRTUAL_WIDTH;
            placement.y = penY * VIRTUAL_HEIGHT - (mLargeIcons != 0 ? size * 0.25f : 0.0f);
            placement.width = placement.height = mLargeIcons != 0 ? 1.5f * size : size;
            placement.u0 = uv[0], placement.vBottom = uv[1], placement.u1 = uv[2], placement.vTop = uv[3];
            placement.icon = icon;
            icons++;
            penX += 0.55f * q;
            skip = true;
        } else {
            cFontChar glyph;
            if (font == nullptr || font->IsEmpty() || !font->GetChar(c, &glyph)) {
                WriteQuad(out, penX, penX, penY, penY, NO_UV, colour0, colour1);
            } else {
                const float lh = font->GetLineHeight();
                const bool hasNext = i + 1 < total;
                const float k = hasNext ? font->GetKerning(c, mpText[i + 1]) : 0.0f;
                const float w = (float)glyph.width / lh * s * a;
                const float h = (float)glyph.height / lh * s;
                const float xo = (float)glyph.xOffset / lh * s * a;
                const float yo = (float)glyph.yOffset / lh * s;
                const float sw = font->GetScaleWidth(), sh = font->GetScaleHeight();
                const float uv[4] = {(float)glyph.x / sw, 1.0f - (float)(glyph.y + glyph.height) / sh,
                                     (float)(glyph.x + glyph.width) / sw, 1.0f - (float)glyph.y / sh};
                WriteQuad(out, penX + xo, penX + xo + w, penY + yo, penY + yo + h, uv, colour0, colour1);
                penX += s / lh * a * ((float)glyph.xAdvance + k);
            }
        }
        item++;
    }
}

// ---------------------------------------------------------------------------

char16_t* InsertThousandsSeparators(char16_t* text, size_t capacity, int32_t group) {
    if (text == nullptr || group <= 0) {
        return text;
    }
    size_t length = 0;
    while (length < capacity && text[length] != 0) {
        length++;
    }
    if (length == capacity || length <= (size_t)group) {
        return text;                            // no terminator within the buffer, or nothing to group
    }
    const size_t separators = length / group - (length % group == 0 ? 1 : 0);
    if (length + separators + 1 > capacity) {
        return text;
    }
    size_t from = length, to = length + separators;
    text[to] = 0;
    size_t inGroup = 0;
    while (from > 0) {
        text[--to] = text[--from];
        if (++inGroup == (size_t)group && from > 0) {
            text[--to] = u',';
            inGroup = 0;
        }
    }
    return text;
}
