#pragma once

#include "game/ui/elements/cUIImage.h"

/*
===============================================================================

    cUIBar

    A bordered, filled bar of three images drawn in order: the border (the
    bar grown by the border width on every side), the background and the
    fill, whose size follows the fill (0..1) by fill mode:

        0   grows from the left             (width x fill, height)
        1   grows from the right            (width x fill, height), moved to
                                            x + width - width x fill
        2   grows downward from the top     (width, height x fill)
        3   full                            (width, height)

    and whose corner colours follow the gradient mode: 0 the left edge the
    start colour and the right edge start + (end - start) x fill with the
    bar alpha; 1 the bottom edge the start colour and the top edge the end
    colour; 2 all the start colour; other values leave them alone.

    The bar keeps its position in virtual pixels (not normalised); its
    images are never queued, so their owner releases the bar. Colours take
    the bar alpha in place of their own.

        cUIBar health;
        health.Reset();
        health.Setup(PVector4(100, 20, 0, 0), PVector4(200, 12, 0, 0), 2.0f, 0, 0, nullptr);
        health.SetColour(cUIBar::FILL_START, 1, 0, 0, 1);
        health.SetFill(0.25f);

    The fill texture defaults to the draw context's white square. Main
    thread only.

===============================================================================
*/
class cUIBar : public cUIElement {
public:
    enum eColour : int32_t { BORDER = 0, BACKGROUND = 1, FILL_START = 2, FILL_END = 3 };

    struct cColour {
        float v[4];
    };

    void Reset() override;
    void SetPositionPixels(const VRDX::PVector4& pixels) override;
    void Update(float dt) override;
    void Render() override;
    void ReleaseResources() override;
    void Refresh() override;

    bool Setup(const VRDX::PVector4& pixels, const VRDX::PVector4& size, float border, int32_t fillMode,
               int32_t gradientMode, VRDX::PTexture* fillTexture);
    void CreateImages();
    void CreateFill();
    void ApplyGradient();
    void SetFill(float fill);
    // Width and height in virtual pixels; the fill image takes them whole.
    void SetBarSize(float width, float height);
    void SetBorder(float border);
    void SetColour(int32_t which, float r, float g, float b, float a);
    void SetAlpha(float a);

    const cColour& GetColour(int32_t which) const { return mColours[which & 3]; }
    float GetFill() const { return mFill; }
    float GetWidth() const { return mSize[0]; }
    float GetHeight() const { return mSize[1]; }
    float GetBarX() const { return mPixelX; }
    float GetBarY() const { return mPixelY; }
    float GetAlpha() const { return mAlpha; }
    int32_t GetFillMode() const { return mFillMode; }
    int32_t GetGradientMode() const { return mGradientMode; }
    VRDX::PTexture* GetFillTexture() const { return mpFillTexture; }
    cUIImage& GetBorderImage() { return mBorderImage; }
    cUIImage& GetBackgroundImage() { return mBackgroundImage; }
    cUIImage& GetFillImage() { return mFillImage; }

private:
    void PlaceBackground();

    int32_t mGradientMode = 0;
    int32_t mFillMode = 0;
    float mBorder = 0.0f;
    float mFill = 0.0f;
    float mAlpha = 1.0f;
    float mSize[3] = {};
    cColour mColours[4] = {};      // border, background, fill start, fill end
    cUIImage mBorderImage;
    cUIImage mBackgroundImage;
    cUIImage mFillImage;
    VRDX::PTexture* mpFillTexture = nullptr;
    float mPixelX = 0.0f;
    float mPixelY = 0.0f;
};
