#pragma once

#include <cstdint>

#include "game/core/screens/cScreenGroups.h"
#include "game/core/services/cUIRoles.h"

struct cHudRecord;
class cEndOfLevelPage;
class cScreenManager;
struct cGameSettings;
struct cUIScreenGroups;

// The pages a level ends on, which the play page shows at game over as the HUD screen will: the results page, the
// tutorial result page and the versus game-over page, chosen by the settings of the game under way. Any may be null.
struct cStandinEndPages {
    cEndOfLevelPage* results = nullptr;
    cEndOfLevelPage* tutorial = nullptr;
    cEndOfLevelPage* versus = nullptr;
    const cGameSettings* settings = nullptr;
};

/*
===============================================================================

    cStandinScreen and the stand-in play page

    The page the program shows in the gameplay group until the HUD's own
    gameplay screen fills it: it sends the manager what the real page
    will send, so the game goes through a level and back.

      cStandinPlayPage     the gameplay group (row 5): message 1 on its
                           activation, so play begins; while it runs, the
                           game-over byte (BindGameOver) follows the rules'
                           HUD record, as the gameplay screen's display does,
                           and on its rising edge the end page of the game
                           under way (BindEndPages) slides in, prepared, with
                           "GameOverSting" ("MedalUnlock" for a tutorial
                           passed); the page leaves with the play page

    cStandinScreens holds it and puts it into the user interface's
    gameplay group as its first screen, before the game's Init starts the
    manager's table:

        cStandinScreens screens;
        screens.Install(groups);

===============================================================================
*/
class cStandinScreen : public cUIScreenLink {
public:
    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Notify(uint32_t, uintptr_t) override {}
    void HandleInput(cTkInputDevice*) override {}
    void BeginTransitionIn() override {}
    void BeginTransitionOut() override {}
    bool TransitionInStep(float) override { return false; }
    bool TransitionOutStep(float) override { return false; }
    void Update(float) override { ++mFrames; }
    void Render() override {}
    void ReleaseResources() override {}
    cUIScreenLink* GetNextScreen() const override { return nullptr; }
    bool IsActive() const override { return mActive; }
    void SetActive(bool active) override { mActive = active; }
    bool IsTransitioningIn() const override { return false; }
    bool IsTransitioningOut() const override { return false; }
    int32_t GetPageState() const override { return 0; }

    int32_t GetFrames() const { return mFrames; }

protected:
    cScreenManager* mpOwner = nullptr;
    int32_t mFrames = 0;                        // updates since the last Init
    bool mActive = false;
};

class cStandinPlayPage final : public cStandinScreen {
public:
    // The record whose game-over word the page shows, and the byte that says it is shown (either null: none).
    void BindGameOver(const cHudRecord* hud, uint8_t* shown) {
        mpHud = hud;
        mpGameOverShown = shown;
    }

    void BindEndPages(const cStandinEndPages& pages) { mEndPages = pages; }

    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Update(float dt) override;
    void Render() override;
    void ReleaseResources() override;
    // The shown end page takes the input, as a child of the HUD screen does.
    void HandleInput(cTkInputDevice* input) override;
    void BeginTransitionOut() override;
    bool TransitionOutStep(float dt) override;
    bool IsTransitioningOut() const override;

    // The end page on show (null before game over).
    cEndOfLevelPage* GetShownPage() const { return mpShown; }

private:
    void ShowGameOver();
    void ShowEndPage();

    const cHudRecord* mpHud = nullptr;
    uint8_t* mpGameOverShown = nullptr;
    cStandinEndPages mEndPages;
    cEndOfLevelPage* mpShown = nullptr;
    uint8_t mGameOver = 0;
};

struct cStandinScreens {
    void Install(cUIScreenGroups& groups);

    cStandinPlayPage play;
};
