/*
 * Starts a timed splash of blood stains when the health falls, fades it along a cosine and draws
 * it with a full-screen overlay. SetHealth supplies the level, Update compares it with the shared
 * previous one, and Render draws what Update left. The first mSplatCount images are the live ones,
 * and mActive tells whether a splash runs.
 */
#include "game/ui/hud/cHudBloodSplats.h"

#include <cmath>

#include "engine/scene/math/PRandom.h"
#include "game/ui/cUIImageLists.h"

using VRDX::PVector4;

namespace {

constexpr int32_t SPLAT_OVERLAY = UIImageRow("player_hit.dds");
constexpr int32_t SPLAT_STAINS[4] = {UIImageRow("blood stain_01.dds"), UIImageRow("blood stain_02.dds"),
                                     UIImageRow("blood stain_03.dds"), UIImageRow("blood stain_04.dds")};

// Where the stains land, virtual pixels.
constexpr float SPLAT_PLACES[9][2] = {{32.0f, 48.0f},   {64.0f, 96.0f},   {480.0f, 48.0f},
                                      {544.0f, 144.0f}, {576.0f, 240.0f}, {448.0f, 384.0f},
                                      {192.0f, 360.0f}, {96.0f, 316.8f},  {128.0f, 336.0f}};

// IsOverlayShown in the header tests the same limit as a plain 3, so change both together.
constexpr int32_t SPLAT_LOW_HEALTH = 3;     // at or below it the overlay stays fully on
constexpr float SPLAT_QUARTER_TURN = 1.5707964f;

} // namespace

cHudBloodSplats::cHudBloodSplats() {
    mOverlay.Reset();
    for (cUIImage& splat : mSplats) {
        splat.Reset();
    }
}

void cHudBloodSplats::Setup(const cHudPanelContext* context) {
    mpContext = context;
    // Falls back to the panel's own record, so Update can use mpShared without a null test. The
    // context pointer is kept for later splashes and must outlive them.
    mpShared = context != nullptr && context->shared != nullptr ? context->shared : &mOwnShared;
    mOverlay.Create(PVector4(0.0f, 0.0f, 0.0f, 0.0f), PVector4(640.0f, 480.0f, 0.0f, 0.0f),
                    context != nullptr ? context->Texture(SPLAT_OVERLAY) : nullptr, 0, 0, 0);
}

void cHudBloodSplats::StartSplash() {
    mActive = 1;
    mTime = 0.0f;
    // At most 10 + 8 = 18, which has to stay within the 20 images of mSplats.
    mSplatCount = 10 + VRDX::random15() % 9;
    for (int32_t i = 0; i < mSplatCount; ++i) {
        // A draw of 0 gives 200 and 32767 gives 100.
        const float size = 200.0f - (float)VRDX::random15() / 32767.0f * 100.0f;
        const int32_t stain = SPLAT_STAINS[VRDX::random15() % 4];
        const float* place = SPLAT_PLACES[VRDX::random15() % 9];
        mSplats[i].Create(PVector4(place[0], place[1], 0.0f, 0.0f), PVector4(size, size, 0.0f, 0.0f),
                          mpContext != nullptr ? mpContext->Texture(stain) : nullptr, 1, 0, 1);
    }
}

void cHudBloodSplats::ClearSplats() {
    ReleaseSplats();
    mActive = 0;
    mTime = 0.0f;
}

void cHudBloodSplats::ReleaseSplats() {
    // Needs the old count, so it is zeroed only after the loop.
    for (int32_t i = 0; i < mSplatCount; ++i) {
        mSplats[i].ReleaseResources();
    }
    mSplatCount = 0;
}

void cHudBloodSplats::Update(float dt) {
    for (cUIImage& splat : mSplats) {
        splat.Update(dt);
    }
    // The first update takes its own health as the starting level, so it cannot count as a drop.
    if (mpShared->splatHealthTaken == 0) {
        mpShared->splatPreviousHealth = mHealth;
        mpShared->splatHealthTaken = 1;
    }
    // A drop during a splash neither restarts it nor triggers one later, as the previous health is
    // stored below regardless.
    if (mHealth < mpShared->splatPreviousHealth && mActive == 0) {
        StartSplash();
    }
    if (mActive != 0) {
        mTime += dt;
        // Falls from 1 to 0: halfway, at 1.5 seconds, it is about 0.71.
        const float alpha = std::cos(mTime / SPLASH_SECONDS * SPLAT_QUARTER_TURN);
        for (int32_t i = 0; i < mSplatCount; ++i) {
            mSplats[i].SetColour(1.0f, 1.0f, 1.0f, alpha);
        }
        // A splash ending at health 3 or less leaves the overlay at 1, which Render goes on
        // showing.
        mOverlay.SetAlpha(mHealth <= SPLAT_LOW_HEALTH ? 1.0f : alpha);
        // Past three seconds the cosine turns negative, but the stains are dropped before they can
        // be drawn with it.
        if (mTime > SPLASH_SECONDS) {
            ReleaseSplats();
            mTime = 0.0f;
            mActive = 0;
        }
    }
    mpShared->splatPreviousHealth = mHealth;
    mOverlay.Update(dt);
}

void cHudBloodSplats::Render() {
    if (mActive != 0) {
        for (int32_t i = 0; i < mSplatCount; ++i) {
            mSplats[i].Render();
        }
    }
    if (IsOverlayShown()) {
        mOverlay.Render();
    }
}

void cHudBloodSplats::Reset() {
    mOverlay.Reset();
    for (cUIImage& splat : mSplats) {
        splat.Reset();
    }
    mTime = 0.0f;
    mSplatCount = 0;
    mActive = 0;
    // Health 0 shows the overlay and can count as a drop, so call SetHealth before the next
    // update.
    mHealth = 0;
}

void cHudBloodSplats::ReleaseResources() {
    ReleaseSplats();
    mOverlay.ReleaseResources();
}

void cHudBloodSplats::Refresh() { mOverlay.Refresh(); }
