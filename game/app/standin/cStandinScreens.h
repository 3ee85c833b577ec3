#pragma once

#include <cstdint>

#include "game/core/screens/cScreenGroups.h"
#include "game/core/services/cUIRoles.h"

class cScreenManager;
struct cUIScreenGroups;

/*
===============================================================================

    cStandinScreen and the stand-in pages

    The pages the program shows until the user interface's own pages fill
    the screen groups: each sends the manager what the real page of its
    group will send, or answers the page state its group waits for, so
    the game goes through a level and back.

      cStandinPostGamePage the post-game group's upload page (row 14): its
                           page state is 3 (finished) after one update
      cStandinNoticePage   the post-game group's notice page: done (1)
                           after one update

    cStandinScreens holds one of each and puts them into the user
    interface's groups as their first screens, before the game's Init
    starts the manager's table:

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

class cStandinPostGamePage final : public cStandinScreen {
public:
    static constexpr int32_t FINISHED = 3;
    int32_t GetPageState() const override { return mFrames >= 1 ? FINISHED : 0; }
};

class cStandinNoticePage final : public cStandinScreen {
public:
    static constexpr int32_t DONE = 1;
    int32_t GetPageState() const override { return mFrames >= 1 ? DONE : 0; }
};

struct cStandinScreens {
    void Install(cUIScreenGroups& groups);

    cStandinPostGamePage postGame;
    cStandinNoticePage notice;
};
