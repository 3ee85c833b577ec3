#pragma once

#include <cstdint>
#include <type_traits>

#include "game/core/screens/cScreenGroup.h"
#include "game/core/screens/cScreenManager.h"
#include "game/ui/frontend/cMenuDialog.h"

/*
===============================================================================

    cPageGroupOf, cPageGroup

    The page-group layer: what every row of the screen manager's table
    adds to the game core's group. Written once over its base, so the
    plain menu groups (cPageGroup, over cMenuScreenGroup) and the core's
    start-up, level-loading and gameplay groups (cStartupGroup,
    cFrontEndGroup, cGameplayGroup, which run their own steps around the
    standard one) share the same code:

      - the group's first screen, a seam pointer that the screen's own
        part of the game sets before the manager's Init (null: the group
        shows nothing); Init makes it the list and resets the dialog;
      - the embedded cMenuDialog, which any screen of the group opens
        through its owner: once the game's start-up step is past 1 the
        first standard step of an activation initialises it (hidden);
        while it is visible it alone takes input, the screens still
        update and transition; it is drawn above the screens;
      - while the save device reports a save or a load under way, a screen
        in its in-transition does not step it (it takes input instead), so
        no page arrives during a save;
      - Exit releases the screens, then the dialog.

    The change itself is the core's: allIdle starts as the pending flag,
    any out-transition still running keeps it false, and in the frame the
    last one ends the release queue is flushed, the flag cleared and the
    owner changes state.

        cPageGroup group;
        group.SetFirstScreen(&page);
        manager.BindGroup(cScreenManager::ROW_MAIN_MENU, group);
        manager.Init();                         // Init: the page is the list

===============================================================================
*/
template <class tGroup>
class cPageGroupOf : public tGroup {
    static_assert(std::is_base_of_v<cMenuScreenGroup, tGroup>, "a page group is a menu screen group");

public:
    static constexpr int32_t DIALOG_STARTUP_STEP = 1;   // the dialog is made once the start-up step is past it

    void Init() override {
        tGroup::Init();
        this->SetScreen(mpFirstPage);
        mDialog.Reset();
    }

    void Exit(cState* next, uintptr_t param) override {
        tGroup::Exit(next, param);
        mDialog.ReleaseResources();
    }

    void Render() override {
        tGroup::Render();
        if (mDialog.IsVisible()) {
            mDialog.Render();
        }
    }

    void ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) override {
        tGroup::ShowFirstScreen(manager, previous, param);     // the back row becomes the next group
        mDialogActive = 0;
        mDialogReady = 0;
    }

    void ShowDialog(const char16_t* text, int32_t mode) override { mDialog.Show(text, mode); }

    // The screen Init makes the list (the seam its page's part of the game sets).
    void SetFirstScreen(cUIScreenLink* screen) { mpFirstPage = screen; }
    cUIScreenLink* GetFirstPage() const { return mpFirstPage; }

    cMenuDialog& GetDialog() { return mDialog; }
    bool IsDialogActive() const { return mDialogActive != 0; }
    bool IsDialogReady() const { return mDialogReady != 0; }

protected:
    void StepScreens(float dt, cTkInputDevice* input) override {
        cScreenContext& context = *this->Home().GetBinding().context;
        if (mDialogReady == 0 && context.GetStartupStep() > DIALOG_STARTUP_STEP) {
            mDialog.Init(this->GetManager(), 0);
            mDialogReady = 1;
        }
        if (mDialog.IsVisible()) {
            mDialog.HandleInput(input);
            mDialogActive = 1;
        } else {
            mDialogActive = 0;
        }
        tGroup::StepScreens(dt, input);
    }

    bool HoldsTransitionsIn() override {
        cScreenContext& context = *this->Home().GetBinding().context;
        return context.GetSaveFlagA() || context.GetSaveFlagB();
    }

    bool AcceptsScreenInput() override { return mDialogActive == 0; }

    cUIScreenLink* mpFirstPage = nullptr;
    cMenuDialog mDialog;
    uint8_t mDialogActive = 0;
    uint8_t mDialogReady = 0;
};

using cPageGroup = cPageGroupOf<cMenuScreenGroup>;
