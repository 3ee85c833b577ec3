/*
 * Validates fader state as it is stored and applies the scale only on reading, so the stored
 * colours stay unscaled.
 */
#include "game/ui/cUIFader.h"

void cUIFader::SetFaderColour(int32_t which, float r, float g, float b, float a) {
    if (which != 0 && which != 1) {
        return;
    }
    mColours[which] = {{r, g, b, a}};
}

void cUIFader::SetLevel(float level) {
    if (mHold != 0) {
        return;
    }
    if (!(level > 0.0f)) {
        mLevel = 0.0f;      // not above 0, or not a number
    } else {
        mLevel = level > 1.0f ? 1.0f : level;
    }
}

void cUIFader::ResetFade() {
    // Written directly, because SetLevel would return early while the hold is set.
    mLevel = 0.0f;
    mHold = 0;
}

cUIFader::cColour cUIFader::GetScaledColour(int32_t which) const {
    // The mask wraps the index, so 2 reads colour 0, though SetFaderColour ignores 2.
    const cColour& colour = mColours[which & 1];
    return {{colour.v[0] * mScale, colour.v[1] * mScale, colour.v[2] * mScale, colour.v[3]}};
}
