#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/services/cRecordStates.h"

namespace VRDX {
class PDatabase;
class PRenderInterface;
class PRenderInstance;
class PShaderInstance;
class PTexture;
class PVisibleRenderNode;
class PRenderDataSource;
}

/*
===============================================================================

    cPostEffects

    The post-processing chain: the game scene is drawn into an off-screen
    colour target (BindTarget from the global resources' BeginSceneRender)
    and Render composes it onto the back buffer through a fixed chain of
    full-screen passes:

        1 clamp         the bright pass of the scene       -> blur B
        2 bloom blur 1  blur B blurred                     -> blur C
        3 feedback      the scene over the haze buffer     -> feedback
        4, 5 blur 1, 2  the haze blurred, shifted up       -> blur A -> feedback
        6 composite     bloom (or blur) over the scene     -> scene
        7 final         scene, haze, fire look-up, vignette and the
                        colour look of `variant`           -> back buffer
                        (the plain looks' final at the chain's size
                        adds the bloom itself in place of 6)
        (8 capture      the back buffer copied, when asked -> capture)

    The passes after the scene are drawn without a depth target (none
    tests depth) into colour targets stored blue first, which the
    rasteriser draws by a faster path.

    Variants of the final pass: 0 plain (with the sepia tone), 1 comic,
    2 sketch, 3 plain with a bright-pass subtractor of (1, 0, 1, 0),
    4 black and white. The feedback target is cleared once, on the first
    Render of the program's life, and accumulates from then on. On that
    Render the small vignette is also drawn once, filtered, into a target
    of the chain's size: a final at that size reads it texel for texel
    (the same values, without a filtered read per pixel each frame). When
    nothing in the scene lies above the subtractor, 2 and 6 are left out
    (the clamp counts its glowing pixels through the render interface's
    sample count: every frame while none glow, every eighth otherwise).

        post.Load(database, 1280, 720);         // targets, look-ups, quad, ten groups
        post.ResetParams();
        ...each frame:
        post.Update(dt);                        // time, the subtractor 5 % towards 0.5
        post.SetRenderInterface(ri);  post.BindScene();  ...draw the scene...
        post.Render();

    Load answers false only when there is no database; a program, target
    or texture that cannot be made leaves its field null and its passes
    are skipped (one message each). Every pass is a render instance of
    its own over one full-screen quad, drawn at once
    (VRDX::Extra::renderRenderInstance).

    Main thread only; Load under the database's writer lock.

===============================================================================
*/
class cPostEffects {
public:
    static constexpr int32_t VARIANT_COUNT = 5;
    static constexpr int32_t BLUR_MODE_BLOOM = 0;
    static constexpr int32_t BLUR_MODE_BLUR = 1;

    cPostEffects() = default;
    cPostEffects(const cPostEffects&) = delete;
    cPostEffects& operator=(const cPostEffects&) = delete;

    bool Load(VRDX::PDatabase* database, int32_t width, int32_t height);
    void ResetParams();
    void Update(float dt);
    void SetRenderInterface(VRDX::PRenderInterface* renderInterface);
    // The scene target with its depth target: what BeginSceneRender draws the scene into.
    void BindScene();
    // Colour target 0 (null: the back buffer) and the depth target (null: none); a width re-formats the depth
    // target to width x height first.
    void BindTarget(VRDX::PTexture* colour, VRDX::PTexture* depth, int32_t width, int32_t height);
    void Render();
    bool IsLoaded() const { return mpDatabase != nullptr; }
    // Loaded, with the final composite of the current variant: the scene is then drawn into the chain's scene
    // target; otherwise straight into the back buffer, with no effects (rather than a white screen).
    bool CanCompose() const { return IsLoaded() && mpInstances[PASS_FINAL_0 + Variant()] != nullptr; }

    // The controls, written by the colour filter, the menus, explosions and the play screens; the variant in
    // use (an unknown one draws as 0).
    cPostControls& GetControls() { return mControls; }
    const cPostControls& GetControls() const { return mControls; }
    int32_t Variant() const {
        return mControls.variant >= 0 && mControls.variant < VARIANT_COUNT ? mControls.variant : 0;
    }
    void SetBlurMode(int32_t mode) { mBlurMode = mode == BLUR_MODE_BLUR ? mode : BLUR_MODE_BLOOM; }
    float GetTime() const { return mTime; }
    VRDX::PTexture* GetSceneTarget() const { return mpSceneTarget; }
    VRDX::PTexture* GetFeedbackTarget() const { return mpFeedbackTarget; }
    VRDX::PTexture* GetCaptureTarget() const { return mpCaptureTarget; }
    // Told after each pass is drawn, with the pass's name ("bright pass", "haze blur 1", ...): what times the
    // passes one by one. None by default.
    using PassObserver = void (*)(void* context, const char* pass);
    void SetPassObserver(PassObserver observer, void* context) {
        mPassObserver = observer;
        mpPassObserverContext = context;
    }

private:
    // The passes, in load order.
    enum Pass : int32_t {
        PASS_FEEDBACK,
        PASS_BLOOM_1,
        PASS_BLOOM_2,
        PASS_FINAL_0,                           // five finals, by variant
        PASS_CLAMP = PASS_FINAL_0 + VARIANT_COUNT,
        PASS_BLOOM_COMPOSITE,
        PASS_BLUR_COMPOSITE,
        PASS_FINAL_BLOOMED,                     // the plain final with the bloom composite in it
        PASS_COUNT
    };

    VRDX::PTexture* MakeTarget(const char* name, uint32_t format);
    VRDX::PTexture* LoadTexture(const char* path);
    bool MakeQuad();
    bool MakePass(int32_t pass, const char* vertex, const char* fragment);
    void DrawInstance(int32_t pass, const char* name);
    void SetVector(int32_t pass, const char* name, float x, float y, float z, float w);
    void SetFloat(int32_t pass, const char* name, float value);
    void SetTexture(int32_t pass, const char* name, VRDX::PTexture* texture);
    void BakeVignette();
    void DrawComposite(int32_t composite);
    void DrawFinal(VRDX::PTexture* colour, VRDX::PTexture* depth);
    void Capture();

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    VRDX::PDatabase* mpDatabase = nullptr;
    VRDX::PRenderDataSource* mpQuad = nullptr;
    VRDX::PVisibleRenderNode* mpPassNode = nullptr;  // holds the passes' render instances, never in a scene
    VRDX::PTexture* mpTurbulence = nullptr;
    VRDX::PTexture* mpFireLookup = nullptr;
    VRDX::PTexture* mpVignette = nullptr;
    cPostControls mControls;
    int32_t mBlurMode = BLUR_MODE_BLOOM;
    float mTime = 0.0f;
    VRDX::PTexture* mpFeedbackTarget = nullptr;
    VRDX::PTexture* mpSceneTarget = nullptr;
    VRDX::PTexture* mpDepthTarget = nullptr;
    VRDX::PTexture* mpBlurTargetA = nullptr;
    VRDX::PTexture* mpBlurTargetB = nullptr;
    VRDX::PTexture* mpBlurTargetC = nullptr;
    VRDX::PTexture* mpCaptureTarget = nullptr;
    VRDX::PTexture* mpVignetteTarget = nullptr;  // the vignette as the finals read it at the chain's size
    VRDX::PTexture* mpFinalVignette[VARIANT_COUNT] = {};  // what each final reads as its vignette
    bool mVignetteBaked = false;
    VRDX::PRenderInstance* mpInstances[PASS_COUNT] = {};
    VRDX::PShaderInstance* mpShaders[PASS_COUNT] = {};
    bool mFeedbackCleared = false;
    bool mBloomPending = false;                 // this frame's bloom is in blur C, not yet in the scene target
    bool mGlowing = true;                       // the last count found glowing pixels
    int32_t mFramesToCount = 0;                 // frames to the next count while it glows
    VRDX::PRenderInterface* mpRenderInterface = nullptr;
    PassObserver mPassObserver = nullptr;
    void* mpPassObserverContext = nullptr;
};
