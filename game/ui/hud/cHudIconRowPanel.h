#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"

struct cHudPanelContext;

/*
===============================================================================

    cHudIconRowPanel

    A player's dynamite on the HUD: up to three icons in a row, and from
    four pieces on one icon with the count beside it. The screen hands
    the count over (SetValue) and the kind of explosive (SetKind: 0
    dynamite, 1 proximity mine, 2 remote dynamite, each with its icon).

        value   text        icons
        0       "x0"        none
        1..3    "x1".."x3"  one to three (no text)
        4       "x4"        one, and the text
        2.5     "x2.5"      two (the text is not drawn: it shows from
                            above 3.0 only)

    The count is cut to an int (clamped to the int range first) for the
    icons; a value without a fraction is written "x%d", else "x%.1f".

        panel.Setup(&context, 0);
        panel.SetValue(4.0f); panel.SetKind(1);
        panel.Update(dt); panel.Render();

    Main thread only.

===============================================================================
*/
class cHudIconRowPanel {
public:
    static constexpr int32_t ICONS = 3;
    static constexpr int32_t TEXT_UNITS = 64;

    cHudIconRowPanel();

    void Setup(const cHudPanelContext* context, int32_t player);
    void SetValue(float value);
    void SetKind(int32_t kind);
    void Update(float dt);
    void Render();
    void Reset();
    void ReleaseResources();
    void Refresh();

    // Whether the panel draws (its player is there with lives left), how many icons and whether the text.
    bool IsShown() const;
    int32_t GetIconCount() const { return mIconCount; }
    bool IsTextShown() const { return mBuffer[0] != 0 && mValue > 3.0f; }
    float GetValue() const { return mValue; }
    int32_t GetKind() const { return mKind; }
    const char16_t* GetTextBuffer() const { return mBuffer; }
    cUIText& GetText() { return mText; }
    cUIImage& GetIcon(int32_t i) { return mIcons[i]; }

private:
    void Format();
    void PlaceIcons(int32_t pieces);

    int32_t mIconCount = 0;
    float mValue = 0.0f;
    cUIText mText;
    cUIImage mIcons[ICONS];
    char16_t mBuffer[TEXT_UNITS] = {};
    int32_t mPlayer = 0;
    int32_t mKind = 0;
    const cHudPanelContext* mpContext = nullptr;
};
