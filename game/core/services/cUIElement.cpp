/*
 * Stores positions as fractions of the virtual screen, converting pixels on the way in and out;
 * resetting, showing or normalised positioning also drops the list links.
 */
#include "game/core/services/cUIElement.h"

void cUIElement::Reset() {
    mDisabled = 0;
    mpNext = nullptr;
    mpPrevious = nullptr;
    mPosition.x = 0.0f;
    mPosition.y = 0.0f;
    mId = -1;
}

void cUIElement::SetPosition(const VRDX::PVector4& normalised) {
    mPosition.x = normalised.x;
    mPosition.y = normalised.y;
    mVisible = 1;
    mpNext = nullptr;
    mpPrevious = nullptr;
}

void cUIElement::Show() {
    mpNext = nullptr;
    mpPrevious = nullptr;
    mVisible = 1;
}

// Unlike SetPosition, this leaves links and visibility alone, so a linked element can move without
// cutting its list.
void cUIElement::SetPositionPixels(const VRDX::PVector4& pixels) {
    mPosition.x = pixels.x * TO_NORMAL_X;
    mPosition.y = pixels.y * TO_NORMAL_Y;
}

VRDX::PVector4 cUIElement::GetPositionPixels() const {
    return VRDX::PVector4(mPosition.x * VIRTUAL_WIDTH, mPosition.y * VIRTUAL_HEIGHT, 0.0f, 0.0f);
}

float cUIElement::AspectFactor(int32_t viewportWidth, int32_t viewportHeight) {
    if (viewportWidth <= 0 || viewportHeight <= 0) {
        return 1.0f;    // no viewport yet: lay out as on a 4:3 screen
    }
    // The casts keep the fraction: 1280 / 720 in integers would give 1, not 1.78.
    return (4.0f / 3.0f) / ((float)viewportWidth / (float)viewportHeight);
}
