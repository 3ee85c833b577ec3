#pragma once

#include <cstdint>

#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"

/*
===============================================================================

    cHudRow

    A row of HUD elements: two texts, three icons, a further text and a
    bar, in this order. The gameplay screens keep an array of ROW_COUNT
    rows as members beside their panels, so a layout can fill them
    without allocating during play. No screen lays them out or draws them
    today: they stay hidden and are reset, released and refreshed with
    the screen's other elements.

        cHudRow rows[cHudRow::ROW_COUNT];
        for (cHudRow& row : rows) row.Reset();
        rows[0].GetFirstText().Create(...);      // a layout filling a row
        for (cHudRow& row : rows) row.ReleaseResources();

    Main thread only.

===============================================================================
*/
class cHudRow {
public:
    static constexpr int32_t ROW_COUNT = 9;
    static constexpr int32_t ICON_COUNT = 3;

    cHudRow();
    cHudRow(const cHudRow&) = delete;
    cHudRow& operator=(const cHudRow&) = delete;

    // Every element hidden and unlinked.
    void Reset();
    void ReleaseResources();
    void Refresh();

    cUIText& GetFirstText() { return mFirstText; }
    cUIText& GetSecondText() { return mSecondText; }
    // Icon 0 to ICON_COUNT - 1.
    cUIImage& GetIcon(int32_t index) { return mIcons[index]; }
    cUIText& GetLastText() { return mLastText; }
    cUIBar& GetBar() { return mBar; }

private:
    cUIText mFirstText;
    cUIText mSecondText;
    cUIImage mIcons[ICON_COUNT];
    cUIText mLastText;
    cUIBar mBar;
};
