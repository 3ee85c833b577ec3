/*
 * Keeps a count from 0 to 3 and mirrors it in two places: the textures of four images and the
 * switchArmed flag of the level's switch prop. Init stores the context and takes the textures, so
 * it has to come before the rest. Advance and Reset change the count, then call Show for the
 * images and ArmSwitch for the prop.
 */
#include "game/ui/hud/cHudButtonPrompt.h"

#include "game/core/services/cWorldRoles.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUITweakables.h"
#include "game/ui/hud/cHudPanelContext.h"

using VRDX::PVector4;

namespace {

constexpr int32_t PROMPT_BUTTON_ON = UIImageRow("PushButton_ON.dds");
constexpr int32_t PROMPT_BUTTON_OFF = UIImageRow("PushButton_OFF.dds");
constexpr int32_t PROMPT_LIGHT_ON = UIImageRow("PushButton_light_ON.dds");
constexpr int32_t PROMPT_LIGHT_OFF = UIImageRow("PushButton_light_OFF.dds");

} // namespace

cHudButtonPrompt::cHudButtonPrompt() {
    mButton.Reset();
    for (cUIImage& light : mLights) {
        light.Reset();
    }
}

void cHudButtonPrompt::Init(const cHudPanelContext* context) {
    mpContext = context;
    mpButtonOn = context != nullptr ? context->Texture(PROMPT_BUTTON_ON) : nullptr;
    mpButtonOff = context != nullptr ? context->Texture(PROMPT_BUTTON_OFF) : nullptr;
    mpLightOn = context != nullptr ? context->Texture(PROMPT_LIGHT_ON) : nullptr;
    mpLightOff = context != nullptr ? context->Texture(PROMPT_LIGHT_OFF) : nullptr;
    mButton.Create(PVector4(tweak::kfHUDSwitchPosX.GetFloat(), tweak::kfHUDSwitchPosY.GetFloat(), 0.0f, 0.0f),
                   PVector4(tweak::kfHUDSwitchSizeX.GetFloat(), tweak::kfHUDSwitchSizeY.GetFloat(), 0.0f, 0.0f),
                   mpButtonOff, 1, 1, 0);
    // Each row holds position x, position y, size x and size y, the order in which the loop below
    // reads indices 0 to 3.
    const cTweakable* places[LIGHTS][4] = {
        {&tweak::kfHUDCount1PosX, &tweak::kfHUDCount1PosY, &tweak::kfHUDCount1SizeX, &tweak::kfHUDCount1SizeY},
        {&tweak::kfHUDCount2PosX, &tweak::kfHUDCount2PosY, &tweak::kfHUDCount2SizeX, &tweak::kfHUDCount2SizeY},
        {&tweak::kfHUDCount3PosX, &tweak::kfHUDCount3PosY, &tweak::kfHUDCount3SizeX, &tweak::kfHUDCount3SizeY},
    };
    for (int32_t i = 0; i < LIGHTS; ++i) {
        mLights[i].Create(PVector4(places[i][0]->GetFloat(), places[i][1]->GetFloat(), 0.0f, 0.0f),
                          PVector4(places[i][2]->GetFloat(), places[i][3]->GetFloat(), 0.0f, 0.0f), mpLightOff, 1, 1, 0);
    }
    // Count 0 matches the unlit textures given to Create above, so no Show is needed. The switch
    // prop itself is not touched here.
    mCount = 0;
}

void cHudButtonPrompt::Show() {
    for (int32_t i = 0; i < LIGHTS; ++i) {
        // Light i needs a count of at least i + 1: at count 2, lights 0 and 1 are lit, light 2
        // stays out and the button keeps its off texture.
        mLights[i].SetTexture(mCount >= i + 1 ? mpLightOn : mpLightOff, 1.0f, 1.0f);
    }
    mButton.SetTexture(mCount == LIGHTS ? mpButtonOn : mpButtonOff, 1.0f, 1.0f);
}

void cHudButtonPrompt::ArmSwitch(bool armed) {
    cPropsRole* props = mpContext != nullptr ? mpContext->props : nullptr;
    const cPropsState* manager = props != nullptr ? props->GetPropsState() : nullptr;
    if (manager == nullptr) {
        return;
    }
    const cPoolHandle<cProp> button = manager->switchProp;
    // The manager may still hold the handle of a prop that is gone, so it is checked before the
    // state is written.
    if (props->IsPropAlive(button)) {
        props->GetPropState(button)->switchArmed = armed ? 1 : 0;
    }
}

void cHudButtonPrompt::Advance() {
    // A fourth call stops here, so the count does not pass 3 and the flag is not written again.
    if (!tweak::kbHUDButtonEnabled.GetBool() || mCount >= LIGHTS) {
        return;
    }
    ++mCount;
    Show();
    // Steps 1 and 2 write 0 to the flag, step 3 writes 1.
    ArmSwitch(mCount == LIGHTS);
}

void cHudButtonPrompt::Reset() {
    cPropsRole* props = mpContext != nullptr ? mpContext->props : nullptr;
    const cPropsState* manager = props != nullptr ? props->GetPropsState() : nullptr;
    // Advance has no such test for a switch: in a level without one the count still climbs, and
    // then stays until Init.
    if (!tweak::kbHUDButtonEnabled.GetBool() || manager == nullptr || manager->switchPresent == 0) {
        return;
    }
    mCount = 0;
    Show();
    ArmSwitch(false);
}

void cHudButtonPrompt::Render() {
    if (!tweak::kbHUDButtonEnabled.GetBool()) {
        return;
    }
    mButton.Render();
    for (cUIImage& light : mLights) {
        light.Render();
    }
}

void cHudButtonPrompt::ResetImages() {
    mButton.Reset();
    for (cUIImage& light : mLights) {
        light.Reset();
    }
}

void cHudButtonPrompt::ReleaseResources() {
    mButton.ReleaseResources();
    for (cUIImage& light : mLights) {
        light.ReleaseResources();
    }
}

void cHudButtonPrompt::Refresh() {
    mButton.Refresh();
    for (cUIImage& light : mLights) {
        light.Refresh();
    }
}
