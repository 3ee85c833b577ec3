#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"

namespace VRDX {
class PTexture;
}
struct cHudPanelContext;

/*
===============================================================================

    cHudButtonPrompt

    A push button with three lights that counts the steps towards arming
    the level's switch: each Advance lights one more light; the third
    turns the button on and arms the switch. Reset puts the lights and
    the button out and disarms the switch, but only in a level that has
    a switch. Both do nothing, and nothing is drawn, unless
    kbHUDButtonEnabled is set. Positions and sizes are the kfHUDSwitch
    and kfHUDCount tweakables, read at Init.

        prompt.Init(&context);
        prompt.Advance();                           // the gameplay group's message 13
        prompt.Reset();                             // its message 14
        prompt.Render();

    ResetImages is the HUD screen's reset: the four images, not the count.
    Main thread only.

===============================================================================
*/
class cHudButtonPrompt {
public:
    static constexpr int32_t LIGHTS = 3;

    cHudButtonPrompt();

    void Init(const cHudPanelContext* context);
    void Advance();
    void Reset();
    void Render();
    void ResetImages();
    void ReleaseResources();
    void Refresh();

    int32_t GetCount() const { return mCount; }
    cUIImage& GetButton() { return mButton; }
    cUIImage& GetLight(int32_t i) { return mLights[i]; }

private:
    // The lights and the button as the count shows them; the switch armed at 3.
    void Show();
    void ArmSwitch(bool armed);

    cUIImage mButton;
    cUIImage mLights[LIGHTS];
    VRDX::PTexture* mpButtonOn = nullptr;
    VRDX::PTexture* mpButtonOff = nullptr;
    VRDX::PTexture* mpLightOn = nullptr;
    VRDX::PTexture* mpLightOff = nullptr;
    int32_t mCount = 0;
    const cHudPanelContext* mpContext = nullptr;
};
