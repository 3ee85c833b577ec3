#pragma once

#include <cstdint>

#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIPage.h"

class cSaveGame;

/*
===============================================================================

    cStartupProfilePage, cStartupNoticePage

    cStartupProfilePage is the start-up group's second page, over the
    black backdrop with a status line (text 395). One step a frame, its
    load state (the page state the start-up group waits to reach
    STATE_DONE) goes

      0  waits until the page has been shown 5 s and the start-up group
         has its menu background loaded; then the status line hides and
         the save device loads the progress record
      1  waits while the device reports the load under way
      2  judges the record (cSaveGame::ValidateLoaded): kept -> 6; a
         damaged file replaced by a new record -> 3, the new one saved
      3  waits while the device reports the save under way; then 5 when
         the device is disabled, else 6
      5  a new record it could not keep: the status line shows text 451,
         and the page stays (start-up does not go on)
      6  -> 8
      8  once the game's start-up step is past 6: the record's volumes
         and mouse sensitivity come into force, the front-end music
         starts -> 4
      4  done; every frame the record's control type is the one in force

    Game state goes through the screen context (the game object's
    binding). Both transitions end at once.

    cStartupNoticePage is the group's third page, which the start-up
    sequence never shows: a plain titled page, reset and released with
    the group.

        profile.SetSaveGame(&game.GetSaveGame());
        startup.SetPages(&splash, &profile);

===============================================================================
*/
class cStartupProfilePage final : public cUIPage {
public:
    enum eLoadState : int32_t {
        STATE_WAIT = 0,
        STATE_LOADING = 1,
        STATE_CHECK = 2,
        STATE_SAVING = 3,
        STATE_DONE = 4,
        STATE_DISABLED = 5,
        STATE_LOADED = 6,
        STATE_AWAIT_STARTUP = 8,
    };
    static constexpr uint32_t STATUS_TEXT = 395;
    static constexpr uint32_t DISABLED_TEXT = 451;
    static constexpr float MIN_SHOWN = 5.0f;    // seconds
    static constexpr int32_t SOUND_STARTUP_STEP = 6;   // state 8 waits for the start-up step to pass it
    static constexpr int32_t STATUS_CAPACITY = 1028;

    // The save device with the progress record (null: none; the record's steps pass at once).
    void SetSaveGame(cSaveGame* save) { mpSave = save; }

    void Reset() override { cUIScreen::Reset(); }
    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice*) override {}
    bool TransitionInStep(float) override { return mTransitionIn = 0, false; }
    bool TransitionOutStep(float) override { return mTransitionOut = 0, false; }
    int32_t GetPageState() const override { return mState; }

    int32_t GetState() const { return mState; }
    float GetTimer() const { return mTimer; }
    const cUIText& GetStatus() const { return mStatus; }

private:
    void SetStatus(uint32_t text);
    bool IsBackgroundLoaded() const;

    cUIText mStatus;
    char16_t mStatusBuffer[STATUS_CAPACITY] = {};
    int32_t mState = STATE_WAIT;
    float mTimer = 0.0f;
    cSaveGame* mpSave = nullptr;
};

class cStartupNoticePage final : public cUIPage {};
