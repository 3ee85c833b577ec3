// A player's power-ups: the rampage (untouchable, a particle cover on the body, the arena lit cyan, the body
// flashing between its normal and its rampage texture in the last part), the speed-up (a faster player under
// another particle cover, feeding the speed trail) and the colour flash between the two textures.

#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/cPlayer.h"
#include "game/player/binding/cPlayerBinding.h"
#include "game/player/cPlayerManager.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/character/cModelInstance.h"

using namespace VRDX;

namespace {

// The body's nodes that carry the two particle covers, in order (named nodes of the player's model).
constexpr int32_t POWERUP_BODY_NODES[cPlayer::BODY_EFFECT_SLOTS] = {32, 35, 36, 37, 1, 38, 39, 40, 41, 42, 43, 44, 45};
// Each cover's slot: released 0.3 s and emitting 0.01 s after its start once it is let go, 20 particles a
// second; kept running until then. The rampage cover points along x with a little spread, the speed cover
// along z.
struct cBodyCover {
    int32_t effect;
    float axis[3];
    float spread;
};
constexpr float POWERUP_COVER_TIMES[3] = {0.3f, 0.01f, 20.0f};
constexpr cBodyCover POWERUP_RAMPAGE_COVER = {19, {1.0f, 0.0f, 0.0f}, 0.01f};
constexpr cBodyCover POWERUP_SPEED_COVER = {23, {0.0f, 0.0f, 1.0f}, 0.0f};
// The arena's light during a rampage and after it.
constexpr float POWERUP_RAMPAGE_LIGHT[3] = {0.0f, 10.0f, 10.0f};
constexpr float POWERUP_NORMAL_LIGHT = 1.0f;
constexpr const char* POWERUP_COLOUR_SAMPLER = "ColorSampler";
// The rampage texture by player index, and the second player's normal one (the first player's is the model's).
constexpr const char* POWERUP_RAMPAGE_TEXTURES[2] = {"Main_Char_rampage.dds", "Second_Char_rampage.dds"};
constexpr const char* POWERUP_SECOND_NORMAL_TEXTURE = "Second_Char_Diffuse.dds";

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Rampage and speed-up

void cPlayer::SetPowerUpEffect(bool on, int32_t, float duration) {
    mState.powerUpTimeLeft = duration;
    mState.powerUp = on;
    mState.invulnerable = on;
    mPowerUpFlashThreshold = tweak::fRampageEffectTimeFactor.GetFloat() * duration / 100.0f;
    mState.powerUpDuration = duration;
    PVector3* light = cEntity::GetBinding().lightColour;
    if (on) {
        StartPickupEffect(true);
        if (light != nullptr) {
            *light = PVector3(POWERUP_RAMPAGE_LIGHT[0], POWERUP_RAMPAGE_LIGHT[1], POWERUP_RAMPAGE_LIGHT[2]);
        }
        return;
    }
    const cPlayerBinding* binding = Binding();
    if (binding != nullptr && binding->game != nullptr) {
        binding->game->PlaySfx("PickUpEffectEnd");
    }
    StartPickupEffect(false);
    if (light != nullptr) {
        *light = PVector3(POWERUP_NORMAL_LIGHT);
    }
}

void cPlayer::SetSpeedUpTime(float duration) {
    if (mState.powerUp) {
        return;
    }
    mSpeedUpDuration = duration;
    mSpeedUpTimer = duration;
}

// ---------------------------------------------------------------------------------------------------------
// The colour flash

void cPlayer::ColourFlash(bool rampageTexture) {
    if ((mRampageTextureShown != 0) == rampageTexture) {
        return;
    }
    // The shown weapon's model leaves the body while the body's samplers change, so it keeps its own colours.
    mInventory.DetachShown();
    mRampageTextureShown = rampageTexture ? 1 : 0;
    cModelInstance* model = mBody.HasPlacedModel() ? mBody.GetModel() : nullptr;
    const cPlayerBinding* binding = Binding();
    cImageSetsRole* images = binding != nullptr ? binding->roles.imageSets : nullptr;
    const int32_t index = mPlayerIndex == 1 ? 1 : 0;
    if (model != nullptr) {
        const char* name = rampageTexture ? POWERUP_RAMPAGE_TEXTURES[index]
                                          : (index == 1 ? POWERUP_SECOND_NORMAL_TEXTURE : nullptr);
        if (name == nullptr) {
            model->ApplyColourSamplers();
        } else if (PTexture* texture = images != nullptr ? images->GetPlayerTexture(name) : nullptr) {
            model->SetSamplerTexture(POWERUP_COLOUR_SAMPLER, nullptr, texture);
        }
    }
    mInventory.ReattachShown();
}

void cPlayer::UpdateColourFlash(float dt) {
    if (mFlashRunning == 0) {
        return;
    }
    mFlashClock += dt;
    if (mRampageTextureShown != 0 && mFlashClock > tweak::fRampageEffectNormalTime.GetFloat()) {
        ColourFlash(false);
        mFlashClock = 0.0f;
    } else if (mRampageTextureShown == 0 && mFlashClock > tweak::fRampageEffectRedTime.GetFloat()) {
        ColourFlash(true);
        mFlashClock = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The body's particle covers

// Without the body's model (the effect set's owner) nothing starts and every slot stays -1.
void cPlayer::StartBodyCover(int32_t* slots, bool rampage) {
    const cPlayerBinding* binding = Binding();
    cEffectsRole* effects = binding != nullptr ? binding->roles.effects : nullptr;
    const cBodyCover& cover = rampage ? POWERUP_RAMPAGE_COVER : POWERUP_SPEED_COVER;
    const PVector3 times(POWERUP_COVER_TIMES[0], POWERUP_COVER_TIMES[1], POWERUP_COVER_TIMES[2]);
    const PVector3 axis(cover.axis[0], cover.axis[1], cover.axis[2]);
    for (int32_t i = 0; i < BODY_EFFECT_SLOTS; ++i) {
        slots[i] = -1;
        if (effects != nullptr && mEffects.owner != nullptr) {
            slots[i] = effects->Start(&mEffects, cover.effect, times, POWERUP_BODY_NODES[i], nullptr, axis, true,
                                      cover.spread);
        }
    }
}

void cPlayer::StopBodyCover(int32_t* slots) {
    for (int32_t i = 0; i < BODY_EFFECT_SLOTS; ++i) {
        // Let go: the slot's own times end it.
        mEffects.StopSlot(slots[i]);
    }
}

void cPlayer::StartPickupEffect(bool on) {
    if ((mRampageEffectStarted != 0) == on) {
        return;
    }
    if (on) {
        StartBodyCover(mRampageEffectSlots, true);
        mRampageEffectStarted = 1;
    } else {
        StopBodyCover(mRampageEffectSlots);
        mRampageEffectStarted = 0;
    }
}

void cPlayer::UpdatePickupEffect() {
    mBody.SetSpeedTrailScale(mState.speedMultiplier);
    if (mState.speedMultiplier <= 1.0f) {
        if (mSpeedEffectStarted != 0) {
            StopBodyCover(mSpeedEffectSlots);
            mSpeedEffectStarted = 0;
        }
    } else if (mSpeedEffectStarted == 0) {
        StartBodyCover(mSpeedEffectSlots, false);
        mSpeedEffectStarted = 1;
    }
}
