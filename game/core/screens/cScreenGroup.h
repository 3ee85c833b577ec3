#pragma once

#include <cstdint>

#include "game/core/flow/cStateMachine.h"

class cScreenManager;
class cUIScreenLink;
class cTkInputDevice;

/*
===============================================================================

    cScreenGroup

    One state of the screen manager: the screens (pages) of one part of
    the game, a list chained through each screen's next pointer. The
    manager activates a group with ShowFirstScreen (cState::Enter is never
    used), runs its UpdateScreens every frame, and draws it with Render.

    A change of group is asked for with RequestChange: every screen starts
    its out-transition, and the group stays current, updating and
    drawing, until the frame in which no screen reports an out-transition
    still running; then the release queue is flushed and the owner
    changes state to the target with the stored parameter, which the new
    group's activation receives:

        group.RequestChange(titleId, 0);        // the manager's RequestGroup
        group.UpdateScreens(dt, input);         // ...until the transitions end
        // the old group's Exit, the new group's ShowFirstScreen

    A group without screens changes in the first UpdateScreens after the
    request.

    Groups live in a screen manager's table (the owner that Start writes
    is that manager); the screen seam (cUIScreenLink) is how the user
    interface puts screens into them: SetScreen in a group's Init, or
    SwitchToScreen while it is current.

===============================================================================
*/
class cScreenGroup : public cState {
public:
    void HandleMessage(uint32_t message, uintptr_t param) override;    // every screen's Notify
    void Exit(cState* next, uintptr_t param) override;                 // every screen's ReleaseResources
    void Render() override;                                            // every screen's Render

    // The screen becomes the list (Reset, unless null); manager, change, next and target are cleared.
    virtual void SetScreen(cUIScreenLink* screen);
    // The activation: stores the manager; the first screen's Init (manager, param), in-transition, active.
    virtual void ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param);
    // The per-frame step; by default the standard step (StepScreens) alone.
    virtual void UpdateScreens(float dt, cTkInputDevice* input) { StepScreens(dt, input); }
    // Every screen begins its out-transition; the change to id happens once they have ended.
    virtual void RequestChange(uint64_t id, uintptr_t param);
    // Opens the group's dialog with the message (kept by pointer) in a mode (0 one answer, 1 two choices); a
    // group without one shows nothing.
    virtual void ShowDialog(const char16_t* text, int32_t mode) {
        (void)text;
        (void)mode;
    }

    // The screen becomes the list and is started: Init (manager, param), in-transition, active.
    void SwitchToScreen(cUIScreenLink* screen, uintptr_t param);

    cUIScreenLink* GetFirstScreen() const { return mpFirstScreen; }
    cScreenManager* GetManager() const { return mpManager; }
    uint64_t GetTargetId() const { return mTargetId; }
    uint64_t GetNextGroupId() const { return mNextGroupId; }
    void SetNextGroupId(uint64_t id) { mNextGroupId = id; }
    uintptr_t GetChangeParam() const { return mChangeParam; }
    bool IsChangePending() const { return mChangePending != 0; }

protected:
    // The manager whose table holds this group.
    cScreenManager& Home() const;

    // The standard step: each screen's update, then its out-transition, else its in-transition (unless
    // HoldsTransitionsIn), else its input (when active, AcceptsScreenInput and the layout editor is not
    // editing); then, once every out-transition has ended, the pending change. Groups that add work of their
    // own around it (the page groups' dialog, the start-up sequence) override it or call it.
    virtual void StepScreens(float dt, cTkInputDevice* input);
    // While true, a screen in its in-transition does not step it and takes input in its place.
    virtual bool HoldsTransitionsIn() { return false; }
    // While false, no screen of the list takes input (they still update and transition).
    virtual bool AcceptsScreenInput() { return true; }

    uint64_t mTargetId = 0;                     // where the pending change goes
    uint64_t mNextGroupId = 0;                  // where message 21 (back) leads; 0: nowhere
    cUIScreenLink* mpFirstScreen = nullptr;
    cScreenManager* mpManager = nullptr;        // set by the activation; the screens' owner
    uintptr_t mChangeParam = 0;
    uint8_t mChangePending = 0;
};

/*
===============================================================================

    cMenuScreenGroup

    The group every row of the manager's table is made of: the common
    behaviour of cScreenGroup, and the back row of the table, which the
    activation makes the group's next group (message 21 leads there). The
    user interface derives its page groups from it and adds their screens
    and footer.

===============================================================================
*/
class cMenuScreenGroup : public cScreenGroup {
public:
    void ShowFirstScreen(cScreenManager* manager, cScreenGroup* previous, uintptr_t param) override;

    // The group that back leads to (0: none); the manager sets it from its table.
    void SetBackId(uint64_t id) { mBackId = id; }
    uint64_t GetBackId() const { return mBackId; }

private:
    uint64_t mBackId = 0;
};
