#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIScreen.h"

class cUIResources;

/*
===============================================================================

    cSplashScreen

    The start-up group's first page: two full-screen company splashes one
    after the other, then the title logo with a line of text (text 322),
    each on a fixed timetable of 5 seconds. The page state is the step;
    the start-up group moves on once it is STEP_DONE.

      step 0  first splash, full alpha; after 4 s alpha = 5 - timer
      step 1  second splash: alpha = timer below 1 s, 5 - timer above
              4 s; it also waits for the global resources' load state
              to pass 6 (a slow load keeps it, faded out, on screen)
      step 2  logo and text line, faded like the second splash
      step 3  nothing: finished

    Each step is tested before its timer moves, so a step ends on the
    first frame at which its timer already stands at 5 s or more (a
    frame of 6 s ends it at the next frame). Both transitions end at
    their first call.

    The pictures come from the start-up image list (SetResources); they
    load while the page runs, so an image takes its texture at the first
    update that finds it loaded.

        splash.SetResources(&ui.GetResources());
        startup.SetPages(&splash, &profile);    // the start-up group shows it first

===============================================================================
*/
class cSplashScreen final : public cUIScreen {
public:
    static constexpr const char* FIRST_SPLASH = "splash_screen_velostra.DDS";
    static constexpr const char* SECOND_SPLASH = "splash_screen_corvant.DDS";
    static constexpr const char* LOGO = "Title_logo.dds";
    static constexpr uint32_t TEXT_LINE = 322;
    static constexpr float STEP_TIME = 5.0f;
    static constexpr float FADE_TIME = 1.0f;
    static constexpr int32_t LOADED_STATE = 6;  // the global load state the second splash waits to pass
    static constexpr int32_t STEP_DONE = 3;

    void SetResources(const cUIResources* resources) { mpResources = resources; }

    void Reset() override;
    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice*) override {}
    bool TransitionInStep(float) override { return mTransitionIn = 0, false; }
    bool TransitionOutStep(float) override { return mTransitionOut = 0, false; }
    int32_t GetPageState() const override { return mStep; }

    int32_t GetStep() const { return mStep; }
    float GetTimer() const { return mTimer; }
    const cUIImage& GetFirstSplash() const { return mFirstSplash; }
    const cUIImage& GetSecondSplash() const { return mSecondSplash; }
    const cUIImage& GetLogo() const { return mLogo; }
    const cUIText& GetTextLine() const { return mTextLine; }

private:
    void FindTextures();
    void SetFadedAlpha(float alpha);            // the step's pictures and text (steps 1 and 2)
    bool GlobalResourcesLoaded() const;

    cUIImage mFirstSplash;
    cUIImage mSecondSplash;
    cUIImage mLogo;
    cUIText mTextLine;
    const cUIResources* mpResources = nullptr;
    int32_t mStep = 0;
    float mTimer = 0.0f;
};
