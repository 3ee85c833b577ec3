#pragma once

#include <cstdint>

#include "game/core/screens/cUIScreenEnvironment.h"
#include "game/core/services/cUIRoles.h"

class cScreenManager;
class cTkInputDevice;

// The slides' motion, shared by screens, lists and page texts. BrakeSlide: a slide's speed once it is within
// brakingDistance of its rest, lowered by braking a second and never below minSpeed (unchanged farther out).
// MoveSlide: x moved by step, leftwards or rightwards, never past target.
inline float BrakeSlide(float speed, float distanceToRest, float brakingDistance, float braking, float minSpeed,
                        float dt) {
    if (distanceToRest > brakingDistance) {
        return speed;
    }
    speed -= braking * dt;
    return speed < minSpeed ? minSpeed : speed;
}
inline float MoveSlide(float x, float target, bool leftwards, float step) {
    if (leftwards) {
        x -= step;
        return x < target ? target : x;
    }
    x += step;
    return x > target ? target : x;
}

// The last stick values that passed the threshold (0: none), one pair per dispatching screen.
struct cStickMemory {
    float x = 0.0f;
    float y = 0.0f;
};

/*
===============================================================================

    cUIScreen

    The unit of the user interface a screen group shows, steps and feeds
    with input: a container element with a list of plain elements
    (texts, images; doubly linked) and a list of child screens (menus,
    lists, panels; linked through next only), an owner that receives its
    messages (the screen manager, taken at Init, whose binding holds the
    program's environment: Context), and an in- and an out-transition.

    The virtual operations, after cUIElement's (Reset, SetPosition, Show,
    SetPositionPixels, GetPositionPixels, SetVisible, IsVisible, Update,
    Render, ReleaseResources, Refresh, SetDisabled) and the screen link's
    (Init, Notify, HandleInput, BeginTransitionIn, BeginTransitionOut,
    TransitionInStep, TransitionOutStep, GetPageState): Idle, AddChild, AddElement,
    RemoveChild, OnConfirm, OnBack, OnUp, OnDown, OnLeft, OnRight,
    OnExtra, OnChar, TakesAction. Derived screens add theirs after.
    The active and transition bytes are the link's.

    Input. The base HandleInput passes the call to every active child
    while this screen is active and in no transition. A screen that
    reacts to input overrides it with one of the two dispatches
    (DispatchPlain, DispatchCharacters), which run the children first,
    then read the input record 0: the left stick (fires when |2a - 1| >
    0.7 with a sign the remembered value does not have), then the first
    pressed of the actions 18, 19, 20, 21, 0, 1 that the screen takes
    (TakesAction; its handler once while the device's last menu action
    is another), else action 6 (OnExtra, no memory). A key press goes to
    the first screen that reads it, so a screen that does nothing with a
    direction leaves it unread for the screens after it (a vertical list
    leaves left and right to its page and its siblings). The character
    dispatch also hands the typed character to OnChar, with or without
    an input record.

    Transitions. The base steps the children whose byte is set and ends
    when none of them still runs (at the first step without children).
    The group steps the out-transition while its byte is set, else the
    in-transition, else the input while the screen is active.

        screen.Init(manager, 0);
        screen.BeginTransitionIn();
        screen.SetActive(true);
        while (screen.TransitionInStep(dt)) {}
        screen.HandleInput(&input);             // every update

    A screen's next link holds only screens (children, a group's chain).
    Main thread only.

===============================================================================
*/
class cUIScreen : public cUIScreenLink {
public:
    // Dispatch thresholds: a stick fires past 0.7 from the centre.
    static constexpr float STICK_THRESHOLD = 0.7f;

    cUIScreen() = default;

    // The element's.
    void Reset() override;
    void Update(float dt) override;             // every child, then every element
    void Render() override;                     // push, translate, visible elements, visible children, pop
    void ReleaseResources() override;           // every child, then every element

    // The screen link's and the screen's own.
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Notify(uint32_t message, uintptr_t parameter) override;   // to every child in order
    virtual void Idle() {}
    void HandleInput(cTkInputDevice* input) override;
    void BeginTransitionIn() override;
    void BeginTransitionOut() override;
    virtual void AddChild(cUIScreen* child);
    virtual cUIElement* AddElement(cUIElement* element);  // the old last element, or element into an empty list
    virtual cUIScreen* RemoveChild(cUIScreen* child);     // the child, null when it is not listed
    bool TransitionInStep(float dt) override;
    bool TransitionOutStep(float dt) override;
    virtual void OnConfirm() {}
    virtual void OnBack() {}
    virtual void OnUp() {}
    virtual void OnDown() {}
    virtual void OnLeft() {}
    virtual void OnRight() {}
    virtual void OnExtra() {}
    virtual void OnChar(char character) { (void)character; }
    // Whether the dispatch reads the button action (18 to 21, 0, 1) for this screen; every one by default.
    virtual bool TakesAction(int32_t action) const {
        (void)action;
        return true;
    }


    cScreenManager* GetOwner() const { return mpOwner; }
    // The program's environment as the owner's binding holds it (none without an owner).
    cUIScreenContext Context() const;
    cUIElement* GetFirstElement() const { return mpElements; }
    cUIScreen* GetFirstChild() const { return mpChildren; }
    cUIScreen* NextScreen() const { return static_cast<cUIScreen*>(mpNext); }
    const cStickMemory& GetSticks() const { return mSticks; }

    // The owner's forward flag (1 after any forwarded message, 0 after back); forward without an owner.
    bool IsForward() const;
    // Sends (message, parameter) to the owner; nothing without one.
    void Send(uint32_t message, uintptr_t parameter) const;

protected:
    // The two dispatches over this screen and a pair of remembered stick values.
    void DispatchPlain(cTkInputDevice* input, cStickMemory& sticks);
    void DispatchCharacters(cTkInputDevice* input, cStickMemory& sticks);
    // The base transition step over the children's bytes (in: true, out: false).
    bool StepChildren(float dt, bool in);

    cUIElement* mpElements = nullptr;
    cUIScreen* mpChildren = nullptr;
    cScreenManager* mpOwner = nullptr;
    cStickMemory mSticks;
};

/*
===============================================================================

    cUISlideScreen

    The full-screen screen that slides in and out horizontally: Init
    places it one screen width to the right (640, 0). The direction is the
    owner's forward flag. Coming in it starts at 2000 px/s from 640
    (forward) or -640 (back), brakes by 1800 px/s each second within 200
    px of its target x (never below 100 px/s) and stops at the target;
    going out it runs at a constant 2000 px/s to -640 (forward) or 640
    (back) and is then parked one width on the other side. The children
    are stepped but not waited for. Input: the plain dispatch.

===============================================================================
*/
class cUISlideScreen : public cUIScreen {
public:
    static constexpr float START_SPEED = 2000.0f;
    static constexpr float BRAKING = 1800.0f;
    static constexpr float BRAKING_DISTANCE = 200.0f;
    static constexpr float MIN_SPEED = 100.0f;
    static constexpr float OFF_SCREEN = 640.0f;

    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice* input) override { DispatchPlain(input, mSticks); }
    bool TransitionInStep(float dt) override;
    bool TransitionOutStep(float dt) override;

    float GetSlideSpeed() const { return mSlideSpeed; }
    float GetTargetX() const { return mTargetX; }
    void SetTargetX(float x) { mTargetX = x; }

protected:
    float mSlideSpeed = 0.0f;                   // px/s; 0: the transition has not started
    float mTargetX = 0.0f;                      // virtual pixels
    float mTargetY = 0.0f;                      // cleared at Init; the slide does not read it
};
