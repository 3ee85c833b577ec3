#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"

struct cHudPanelContext;

/*
===============================================================================

    cHudLabelPanel

    The play clock on the HUD: on the single-player screen an alarm clock
    (mirrored) with the time beside it, on the two-player screens a
    "time" label (text 699) over the time, both centred. The screen hands
    the time over in seconds (SetTime) and the panel writes it as
    minutes and seconds ("%.2d:%.2d" of the whole seconds, clamped to
    the int range). In timed play the last 30 seconds show in the combo
    style, unless a timed tutorial has started; survival never switches.

    The panel draws while a timed tutorial has started and in timed,
    survival and zombie-pen play.

        panel.Setup(&context);
        panel.SetTime(75.0f);                       // "01:15"
        panel.Update(dt); panel.Render();

    Main thread only.

===============================================================================
*/
class cHudLabelPanel {
public:
    static constexpr int32_t TEXT_UNITS = 64;
    static constexpr uint32_t LABEL_TEXT = 699;

    cHudLabelPanel();

    void Setup(const cHudPanelContext* context);
    void SetTime(float seconds);
    void Update(float dt);
    void Render();
    void Reset();
    void ReleaseResources();
    void Refresh();

    // Whether the panel draws in this game.
    bool IsShown() const;
    const char16_t* GetTimerBuffer() const { return mBuffer; }
    cUIImage& GetClock() { return mClock; }
    cUIText& GetLabel() { return mLabel; }
    cUIText& GetTimer() { return mTimer; }

private:
    cUIImage mClock;
    cUIText mLabel;
    cUIText mTimer;
    char16_t mBuffer[TEXT_UNITS] = {};
    const cHudPanelContext* mpContext = nullptr;
    uint8_t mTwoPlayer = 0;
};
