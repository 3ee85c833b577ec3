#pragma once

#include <cstdint>

#include "game/core/services/cUIRoles.h"

/*
===============================================================================

    cUIFader

    The screen fader: two colours, a colour scale and a level from 0
    (clear) to 1 (covered). SetLevel clamps to 0..1 (a level that is not
    above 0, or not a number, becomes 0) and does nothing while the hold
    flag is set, so a fade that must stay (a page that holds the screen
    covered) is not undone by the next caller. ResetFade clears the level
    and the hold. ScaleFaderColour stores the scale that both colours are
    drawn with (GetScaledColour), so asking it again with the same value
    changes nothing.

        fader.SetFaderColour(0, 1, 1, 1, 1);
        fader.SetHold(true);
        fader.SetFaderLevel(1.0f);

    The fader answers the game core's fader role. Main thread only.

===============================================================================
*/
class cUIFader : public cFaderRole {
public:
    struct cColour {
        float v[4];
    };

    void SetFaderColour(int32_t which, float r, float g, float b, float a) override;   // 0 or 1
    void ScaleFaderColour(float scale) override { mScale = scale; }
    void SetFaderLevel(float level) override { SetLevel(level); }
    void ResetFade() override;

    void SetLevel(float level);
    void SetHold(bool hold) { mHold = hold ? 1 : 0; }
    bool IsHeld() const { return mHold != 0; }
    float GetLevel() const { return mLevel; }
    float GetScale() const { return mScale; }
    const cColour& GetColour(int32_t which) const { return mColours[which & 1]; }
    cColour GetScaledColour(int32_t which) const;   // red, green and blue times the scale

private:
    cColour mColours[2] = {{{0.0f, 0.0f, 0.0f, 1.0f}}, {{0.0f, 0.0f, 0.0f, 1.0f}}};
    float mScale = 1.0f;
    float mLevel = 0.0f;
    uint8_t mHold = 0;
};
