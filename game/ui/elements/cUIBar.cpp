/*
 * Holds a bar's position, size, fill and colours as plain values and pushes them into the three
 * images that draw it. Setup stores the values and creates the images with the fill at whole size,
 * so SetFill has to follow it to cut the fill to its share. The same holds after SetBarSize, whose
 * new size reaches the border and background through SetBorder. ApplyGradient sets the fill's
 * corner colours from the stored colours, fill and alpha, so the setters store their value before
 * they call it.
 */
#include "game/ui/elements/cUIBar.h"

#include "game/ui/elements/cUIDrawContext.h"

using VRDX::PVector4;

namespace {

float Clamp01(float value) {
    // The test is negated because every ordered comparison with a NaN is false: value <= 0 would
    // let one through to the sizes.
    if (!(value > 0.0f)) {
        return 0.0f;    // below 0, or not a number
    }
    return value > 1.0f ? 1.0f : value;
}

} // namespace

void cUIBar::Reset() {
    cUIElement::Reset();
    mpFillTexture = nullptr;
    mFill = 0.0f;
    mFillMode = 0;
    mGradientMode = 0;
    mBorder = 0.0f;
    mAlpha = 1.0f;
    mColours[BACKGROUND] = {{0.1f, 0.1f, 0.1f, 1.0f}};
    mColours[BORDER] = {{0.0f, 0.0f, 0.0f, 1.0f}};
    mBorderImage.Reset();
    mBackgroundImage.Reset();
    mFillImage.Reset();
}

void cUIBar::SetPositionPixels(const PVector4& pixels) {
    mPixelX = pixels.x;
    mPixelY = pixels.y;
    mFillImage.SetPositionPixels(PVector4(mPixelX, mPixelY, 0.0f, 0.0f));
    mBorderImage.SetPositionPixels(PVector4(mPixelX - mBorder, mPixelY - mBorder, 0.0f, 0.0f));
    mBackgroundImage.SetPositionPixels(PVector4(mPixelX, mPixelY, 0.0f, 0.0f));
}

void cUIBar::Update(float dt) {
    cUIElement::Update(dt);
    mBorderImage.Update(dt);
    mBackgroundImage.Update(dt);
    mFillImage.Update(dt);
}

void cUIBar::Render() {
    cUIElement::Render();
    // Each image paints over the one before, so with opaque colours the border shows only as a rim
    // around the background.
    mBorderImage.Render();
    mBackgroundImage.Render();
    mFillImage.Render();
}

void cUIBar::ReleaseResources() {
    cUIElement::ReleaseResources();
    mBorderImage.ReleaseResources();
    mBackgroundImage.ReleaseResources();
    mFillImage.ReleaseResources();
}

void cUIBar::Refresh() {
    cUIElement::Refresh();
    mBorderImage.Refresh();
    mBackgroundImage.Refresh();
    mFillImage.Refresh();
}

bool cUIBar::Setup(const PVector4& pixels, const PVector4& size, float border, int32_t fillMode, int32_t gradientMode,
                   VRDX::PTexture* fillTexture) {
    SetPosition(pixels);
    mPixelX = pixels.x;
    mPixelY = pixels.y;
    mAlpha = 1.0f;
    mSize[0] = size.x;
    mSize[1] = size.y;
    mSize[2] = size.z;
    mFillMode = fillMode;
    mGradientMode = gradientMode;
    mBorder = border;
    mpFillTexture = fillTexture != nullptr ? fillTexture : cUIDrawContext::Get().whiteSquare;
    CreateImages();
    CreateFill();
    return true;
}

void cUIBar::CreateImages() {
    VRDX::PTexture* white = cUIDrawContext::Get().whiteSquare;
    // A bar at (100, 20) of 200 x 12 with a border of 2 gives an image at (98, 18) of 204 x 16.
    // The last argument keeps it out of the queue, so the bar's own Render draws it.
    mBorderImage.Create(PVector4(mPixelX - mBorder, mPixelY - mBorder, 0.0f, 0.0f),
                        PVector4(mSize[0] + 2.0f * mBorder, mSize[1] + 2.0f * mBorder, 0.0f, 0.0f), white, 0, 0, 1);
    mBackgroundImage.Create(PVector4(mPixelX, mPixelY, 0.0f, 0.0f), PVector4(mSize[0], mSize[1], 0.0f, 0.0f), white,
                            0, 0, 1);
    const cColour& border = mColours[BORDER];
    const cColour& background = mColours[BACKGROUND];
    mBorderImage.SetColour(border.v[0], border.v[1], border.v[2], border.v[3]);
    mBackgroundImage.SetColour(background.v[0], background.v[1], background.v[2], background.v[3]);
}

void cUIBar::CreateFill() {
    mFillImage.Create(PVector4(mPixelX, mPixelY, 0.0f, 0.0f), PVector4(mSize[0], mSize[1], 0.0f, 0.0f), mpFillTexture,
                      0, 0, 1);
    ApplyGradient();
}

void cUIBar::ApplyGradient() {
    const cColour& start = mColours[FILL_START];
    const cColour& end = mColours[FILL_END];
    switch (mGradientMode) {
    case 0: {
        // The right edge takes the colour that a full-width gradient has at the fill point. Start
        // red 1, end red 0 and fill 0.25 give 1 + (0 - 1) x 0.25 = 0.75, so a bar growing from the
        // left uncovers the gradient instead of squeezing it.
        const float r = start.v[0] + (end.v[0] - start.v[0]) * mFill;
        const float g = start.v[1] + (end.v[1] - start.v[1]) * mFill;
        const float b = start.v[2] + (end.v[2] - start.v[2]) * mFill;
        mFillImage.SetCornerColour(start.v[0], start.v[1], start.v[2], start.v[3], 0);
        mFillImage.SetCornerColour(start.v[0], start.v[1], start.v[2], start.v[3], 1);
        mFillImage.SetCornerColour(r, g, b, mAlpha, 2);
        mFillImage.SetCornerColour(r, g, b, mAlpha, 3);
        break;
    }
    case 1:
        mFillImage.SetCornerColour(start.v[0], start.v[1], start.v[2], start.v[3], 0);
        mFillImage.SetCornerColour(start.v[0], start.v[1], start.v[2], start.v[3], 2);
        mFillImage.SetCornerColour(end.v[0], end.v[1], end.v[2], end.v[3], 1);
        mFillImage.SetCornerColour(end.v[0], end.v[1], end.v[2], end.v[3], 3);
        break;
    case 2:
        mFillImage.SetColour(start.v[0], start.v[1], start.v[2], start.v[3]);
        break;
    default:
        break;
    }
}

void cUIBar::SetBarSize(float width, float height) {
    mSize[0] = width;
    mSize[1] = height;
    mFillImage.SetSizePixels(width, height);
}

void cUIBar::SetFill(float fill) {
    mFill = Clamp01(fill);
    // Needed on each change of the fill, because gradient mode 0 computes its right-hand colour
    // from mFill.
    ApplyGradient();
    const float width = mSize[0];
    const float height = mSize[1];
    switch (mFillMode) {
    case 0:
        mFillImage.SetSizePixels(width * mFill, height);
        break;
    case 1:
        mFillImage.SetSizePixels(width * mFill, height);
        // The left edge moves so that the right one stays put: x 100, width 200 and fill 0.25 give
        // an image 50 wide at 100 + 200 - 50 = 250, ending at 300. The other modes leave the
        // position as it is.
        mFillImage.SetPositionPixels(PVector4(mPixelX + width - width * mFill, mPixelY, 0.0f, 0.0f));
        break;
    case 2:
        mFillImage.SetSizePixels(width, height * mFill);
        break;
    case 3:
        mFillImage.SetSizePixels(width, height);
        break;
    default:
        break;
    }
}

void cUIBar::PlaceBackground() {
    mBackgroundImage.SetSizePixels(mSize[0], mSize[1]);
    mBackgroundImage.SetPositionPixels(PVector4(mPixelX, mPixelY, 0.0f, 0.0f));
}

void cUIBar::SetBorder(float border) {
    mBorder = border;
    mBorderImage.SetSizePixels(mSize[0] + 2.0f * border, mSize[1] + 2.0f * border);
    mBorderImage.SetPositionPixels(PVector4(mPixelX - border, mPixelY - border, 0.0f, 0.0f));
    PlaceBackground();
}

void cUIBar::SetColour(int32_t which, float r, float g, float b, float a) {
    (void)a;    // the bar's alpha holds for every colour
    if (which < 0 || which > 3) {
        return;
    }
    // Border and background are stored as well as sent, because SetAlpha later sends them again
    // from here.
    mColours[which] = {{r, g, b, mAlpha}};
    if (which == BORDER) {
        mBorderImage.SetColour(r, g, b, mAlpha);
    } else if (which == BACKGROUND) {
        mBackgroundImage.SetColour(r, g, b, mAlpha);
    }
    ApplyGradient();
}

void cUIBar::SetAlpha(float a) {
    mAlpha = a;
    // The alpha goes into all four stored colours before ApplyGradient runs, since modes 1 and 2
    // and the left edge of mode 0 read it from there.
    for (cColour& colour : mColours) {
        colour.v[3] = a;
    }
    ApplyGradient();
    const cColour& border = mColours[BORDER];
    const cColour& background = mColours[BACKGROUND];
    mBorderImage.SetColour(border.v[0], border.v[1], border.v[2], border.v[3]);
    mBackgroundImage.SetColour(background.v[0], background.v[1], background.v[2], background.v[3]);
}
