#pragma once

#include <cstdint>

#include "game/ui/screens/cUIScreen.h"

namespace VRDX {
class PTexture;
}
class cProfile;
class cRosterRole;
class cSteamAchievements;
class cUIResources;
struct cGameSettings;

// What the end-of-level pages reach beyond their owner; either may be null (images then draw no texture, the
// tutorial achievement is not checked).
struct cEndOfLevelLinks {
    const cUIResources* resources = nullptr;    // the HUD and menu images
    cSteamAchievements* achievements = nullptr; // the "Tutorial" achievement's check
};

/*
===============================================================================

    cEndOfLevelPage

    The base of the pages a level ends on (the results page, the versus
    game-over page and the tutorial result page): a full-screen slide
    page, a member of the HUD screen, initialised with it at the level's
    start and shown at game over. Its leaving step is the slide's, whose
    result is kept as the page's out-transition byte; on the call on which
    the slide has finished the post-processing chain is asked to capture
    the next frame's final image, which the loading page shows.

    What the pages read of the game goes through their owner, the screen
    manager (the settings of the game under way, the progress record, the
    players' roster, the strings, the level and difficulty in force); the
    images and the achievements through the links:

        page.SetLinks({&ui.GetResources(), &game.GetAchievements()});
        page.Reset();
        page.Init(manager, 0);                  // hidden by its HUD screen
        ... at game over:
        page.SetVisible(true);
        page.BeginTransitionIn();
        page.PrepareAtGameOver(waves, passed);

    Main thread only.

===============================================================================
*/
class cEndOfLevelPage : public cUISlideScreen {
public:
    static constexpr int32_t BUFFER_UNITS = 128;
    static constexpr const char* TICK_SOUND = "GameOverTick";
    static constexpr const char* MEDAL_SOUND = "MedalUnlock";
    static constexpr float COUNT_DELAY = 2.0f;          // seconds before the figures move
    static constexpr float FLASH_SECONDS = 1.0f;
    static constexpr double SCORE_PER_SECOND = 1000000.0;

    bool TransitionOutStep(float dt) override;
    // What the HUD screen's game over does to its page once shown: the waves announced in the level and whether
    // a tutorial was passed, each page taking what it shows.
    virtual void PrepareAtGameOver(int32_t waves, bool passed) = 0;

    void SetLinks(const cEndOfLevelLinks& links) { mLinks = links; }
    const cEndOfLevelLinks& GetLinks() const { return mLinks; }
    bool IsCounting() const { return mCounting != 0; }

protected:
    const char16_t* String(uint32_t number) const;
    // The texture of a file of the image tables (null without the resources or the file).
    VRDX::PTexture* Texture(const char* file) const;
    const cGameSettings* Settings() const;
    cProfile* Profile() const;
    cRosterRole* Roster() const;
    int32_t LevelNumber() const;
    int32_t Difficulty() const;
    // A player's 64-bit score, 0 when the player is not live.
    uint64_t PlayerScore(int32_t player) const;
    void PlaySound(const char* event) const;
    // The figures' count gate of an update: false while the page is not counting or within COUNT_DELAY of the
    // count's start (mDelay 0, mCounting 1); past it the count stops unless the update's step starts it again.
    bool CountStep(float dt) {
        if (mCounting == 0) {
            return false;
        }
        mDelay += dt;
        if (mDelay < COUNT_DELAY) {
            return false;
        }
        mCounting = 0;
        return true;
    }

    cEndOfLevelLinks mLinks;
    float mDelay = 0.0f;                        // seconds since the count started
    uint8_t mCounting = 0;
};
