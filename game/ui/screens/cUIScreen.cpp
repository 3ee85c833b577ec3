/*
 * Walks a tree of screens and passes updates, drawing, messages, input and transitions down it,
 * children before elements except when drawing. Input runs through one shared dispatch, which
 * serves the children first and then turns stick, buttons and typed character into the virtual
 * On... handlers. The transition bytes tie the parts together: Begin sets them down the tree, the
 * steps clear them, and the base input handling stays shut while one is set. The slide screen
 * builds on the base step and adds a horizontal move whose speed doubles as its started flag.
 */
#include "game/ui/screens/cUIScreen.h"

#include <cmath>

#include "game/core/screens/cScreenManager.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUITransformStack.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

// ---------------------------------------------------------------------------------------------------------
// The container

void cUIScreen::Reset() {
    // Only the list heads are dropped: the elements and children keep their own links, and nothing
    // is released, so ReleaseResources has to run before this while the lists can still be walked.
    mActive = 0;
    mTransitionIn = 0;
    mTransitionOut = 0;
    mpElements = nullptr;
    mpChildren = nullptr;
    mpOwner = nullptr;
}

void cUIScreen::Update(float dt) {
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        child->Update(dt);
    }
    for (cUIElement* element = mpElements; element != nullptr; element = element->GetNext()) {
        element->Update(dt);
    }
}

void cUIScreen::Render() {
    cUIDrawScope batched;                       // the elements go to the GL in runs
    cUITransformStack& stack = cUITransformStack::Get();
    stack.Push();
    // Children are drawn inside this push as well, so their positions and those of the elements
    // are relative to this screen.
    stack.Translate(cUIElement::GetX(), cUIElement::GetY());
    stack.Apply();
    for (cUIElement* element = mpElements; element != nullptr; element = element->GetNext()) {
        if (element->IsVisible()) {
            element->Render();
        }
    }
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        if (child->IsVisible()) {
            child->Render();
        }
    }
    stack.Pop();
    stack.Apply();
}

void cUIScreen::ReleaseResources() {
    // The lists stay linked afterwards; only the resources go.
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        child->ReleaseResources();
    }
    for (cUIElement* element = mpElements; element != nullptr; element = element->GetNext()) {
        element->ReleaseResources();
    }
}

// Init empties both lists and cuts this screen's own links, so it comes before AddChild and
// AddElement, and before this screen is itself added to a parent. The active and transition bytes
// are left as they are; Reset clears those.
void cUIScreen::Init(cScreenManager* owner, uintptr_t) {
    mpOwner = owner;
    mSticks = cStickMemory();
    mpNext = nullptr;
    mpPrevious = nullptr;
    mpElements = nullptr;
    mpChildren = nullptr;
    mVisible = 1;
}

void cUIScreen::Notify(uint32_t message, uintptr_t parameter) {
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        child->Notify(message, parameter);
    }
}

void cUIScreen::HandleInput(cTkInputDevice* input) {
    if (mActive == 0 || mTransitionIn != 0 || mTransitionOut != 0) {
        return;
    }
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        if (child->IsActive()) {
            child->HandleInput(input);
        }
    }
}

// Marks the whole subtree at once. A child added after this call does not have its byte set, so
// StepChildren passes over it.
void cUIScreen::BeginTransitionIn() {
    mTransitionIn = 1;
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        child->BeginTransitionIn();
    }
}

void cUIScreen::BeginTransitionOut() {
    mTransitionOut = 1;
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        child->BeginTransitionOut();
    }
}

// Appends at the tail, so children update, draw and read input in the order they were added. The
// child's own next link is kept as it is, so it must come in unlinked and not already listed.
void cUIScreen::AddChild(cUIScreen* child) {
    if (child == nullptr) {
        return;
    }
    if (mpChildren == nullptr) {
        mpChildren = child;
        return;
    }
    cUIScreen* last = mpChildren;
    while (last->NextScreen() != nullptr) {
        last = last->NextScreen();
    }
    last->SetNext(child);
}

cUIElement* cUIScreen::AddElement(cUIElement* element) {
    if (element == nullptr) {
        return nullptr;
    }
    if (mpElements == nullptr) {
        mpElements = element;
        return element;
    }
    cUIElement* last = mpElements;
    while (last->GetNext() != nullptr) {
        last = last->GetNext();
    }
    last->SetNext(element);
    // Only elements get a back link; AddChild sets none.
    element->SetPrevious(last);
    return last;
}

// Walks with a trailing pointer because children have no usable back link. The removed child is
// only unlinked, neither reset nor released, and a null or unlisted child changes nothing.
cUIScreen* cUIScreen::RemoveChild(cUIScreen* child) {
    cUIScreen* previous = nullptr;
    for (cUIScreen* at = mpChildren; at != nullptr; previous = at, at = at->NextScreen()) {
        if (at != child) {
            continue;
        }
        if (previous == nullptr) {
            mpChildren = at->NextScreen();
        } else {
            previous->SetNext(at->GetNext());
        }
        child->SetNext(nullptr);
        child->SetPrevious(nullptr);
        return child;
    }
    return nullptr;
}

bool cUIScreen::StepChildren(float dt, bool in) {
    bool running = false;
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        if (in ? child->IsTransitioningIn() : child->IsTransitioningOut()) {
            (void)(in ? child->TransitionInStep(dt) : child->TransitionOutStep(dt));
        }
        // The byte is read again because the step may just have cleared it; the step's return
        // value is not used. With one child finishing now and another still moving, running
        // becomes true and the parent goes on.
        if (in ? child->IsTransitioningIn() : child->IsTransitioningOut()) {
            running = true;
        }
    }
    uint8_t& own = in ? mTransitionIn : mTransitionOut;
    if (running) {
        // While children run, the answer is this screen's own byte, so a screen that was never
        // started reports false even with a moving child.
        return own != 0;
    }
    own = 0;
    return false;
}

bool cUIScreen::TransitionInStep(float dt) { return StepChildren(dt, true); }

bool cUIScreen::TransitionOutStep(float dt) { return StepChildren(dt, false); }

bool cUIScreen::IsForward() const {
    // A screen without an owner slides as if going forward.
    return mpOwner == nullptr || mpOwner->IsMessagePassed();
}

cUIScreenContext cUIScreen::Context() const {
    cUIScreenContext context;
    if (mpOwner != nullptr) {
        context.environment = mpOwner->GetBinding().environment;
    }
    return context;
}

void cUIScreen::Send(uint32_t message, uintptr_t parameter) const {
    if (mpOwner != nullptr) {
        mpOwner->HandleMessage(message, parameter);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The dispatch

namespace {

// The buttons in the order they are read, with their handlers.
struct cButton {
    int32_t action;
    void (cUIScreen::*handler)();
};
// The order is a priority: with left and confirm both down, only left is handled. The pointers
// name virtual methods, so a derived screen's override is what runs.
const cButton BUTTONS[] = {
    {cTkInputDevice::ACTION_LEFT, &cUIScreen::OnLeft},   {cTkInputDevice::ACTION_RIGHT, &cUIScreen::OnRight},
    {cTkInputDevice::ACTION_UP, &cUIScreen::OnUp},       {cTkInputDevice::ACTION_DOWN, &cUIScreen::OnDown},
    {cTkInputDevice::ACTION_CONFIRM, &cUIScreen::OnConfirm}, {cTkInputDevice::ACTION_BACK, &cUIScreen::OnBack},
};

// One stick axis: v past the threshold with a sign the remembered value does not have fires once.
// Returns the sign fired (+1, -1) or 0.
int Stick(float v, float& remembered) {
    // Exactly 0.7 still counts as centred, and centring rearms the axis.
    if (std::fabs(v) <= cUIScreen::STICK_THRESHOLD) {
        remembered = 0.0f;
        return 0;
    }
    // A positive product means the same side as before. With 0.8 remembered, 0.9 gives 0.72 and
    // stays quiet, while -0.9 fires at once without passing the centre.
    if (remembered * v > 0.0f) {
        return 0;
    }
    remembered = v;
    return v > 0.0f ? 1 : -1;
}

// Forgets the last menu action once it is up. Only then: a screen that found nothing pressed may have left the
// held action unread (it does not take it), and its siblings must not fire it again.
void OpenMenuLatchWhenUp(cTkInputDevice* input) {
    const int32_t last = input->GetLastMenuAction();
    if (last >= 0 && input->GetActionValue(last, false) == 0.0f) {
        input->SetLastMenuAction(-1);
    }
}

// The dispatch, once for both kinds. Returns whether one of the six buttons read as pressed.
void Dispatch(cUIScreen& screen, cTkInputDevice* input, cStickMemory& sticks, bool characters) {
    // The qualified call runs the base version only; a virtual call would land in the override
    // that called this dispatch and never end. Its active and transition checks guard just the
    // children, since the code below reads input for this screen either way.
    screen.cUIScreen::HandleInput(input);
    const bool record = input != nullptr && input->GetPad(0) != nullptr;
    bool pressed = false;
    if (record) {
        // Maps the action value from 0..1 to -1..1: 0.5 is the centre, and 0.9 becomes 0.8, which
        // fires OnRight.
        const float x = 2.0f * input->GetActionValue(cTkInputDevice::ACTION_LEFT_X, false) - 1.0f;
        const int fx = Stick(x, sticks.x);
        if (fx > 0) {
            screen.OnRight();
        } else if (fx < 0) {
            screen.OnLeft();
        }
        // Negated so that positive means up: a raw 0.9 becomes -0.8 and fires OnDown.
        const float y = -(2.0f * input->GetActionValue(cTkInputDevice::ACTION_LEFT_Y, false) - 1.0f);
        const int fy = Stick(y, sticks.y);
        if (fy < 0) {
            screen.OnDown();
        } else if (fy > 0) {
            screen.OnUp();
        }
        for (const cButton& button : BUTTONS) {
            // TakesAction is asked first, so a refused action is never read here and stays
            // available to later screens.
            if (screen.TakesAction(button.action) && input->GetActionValue(button.action, true) != 0.0f) {
                pressed = true;
                if (input->GetLastMenuAction() != button.action) {
                    (screen.*button.handler)();
                    input->SetLastMenuAction(button.action);
                }
                // Leaves the loop even when the handler was held back, so a held button also
                // blocks the ones after it in the table.
                break;
            }
        }
        if (!pressed) {
            // No latch here: OnExtra runs at every dispatch in which this action reads non-zero.
            if (input->GetActionValue(cTkInputDevice::ACTION_START, true) != 0.0f) {
                screen.OnExtra();
            }
            if (!characters) {
                OpenMenuLatchWhenUp(input);
            }
        }
    } else if (!characters && input != nullptr) {
        OpenMenuLatchWhenUp(input);
    }
    if (!characters) {
        return;
    }
    char typed = 0;
    if (screen.Context().GetChar(&typed)) {
        screen.OnChar(typed);
    }
    // The character dispatch opens the latch only now, after OnChar, while the plain one has done
    // it above.
    if (!pressed && input != nullptr) {
        OpenMenuLatchWhenUp(input);
    }
}

} // namespace

void cUIScreen::DispatchPlain(cTkInputDevice* input, cStickMemory& sticks) { Dispatch(*this, input, sticks, false); }

void cUIScreen::DispatchCharacters(cTkInputDevice* input, cStickMemory& sticks) {
    Dispatch(*this, input, sticks, true);
}

// ---------------------------------------------------------------------------------------------------------
// The slide

void cUISlideScreen::Init(cScreenManager* owner, uintptr_t parameter) {
    // The targets are cleared below, so SetTargetX has to follow Init.
    cUIScreen::Init(owner, parameter);
    mSlideSpeed = 0.0f;
    mTargetX = 0.0f;
    mTargetY = 0.0f;
    SetPositionPixels(VRDX::PVector4(OFF_SCREEN, 0.0f, 0.0f, 0.0f));
}

bool cUISlideScreen::TransitionInStep(float dt) {
    (void)cUIScreen::TransitionInStep(dt);
    const bool forward = IsForward();
    float x = GetPositionPixels().x;
    // Zero speed marks the first step, which puts the screen on its entry side wherever it stood
    // before.
    if (mSlideSpeed == 0.0f) {
        mSlideSpeed = START_SPEED;
        x = forward ? OFF_SCREEN : -OFF_SCREEN;
    }
    // Tested before moving: the step that reaches the target still returns true, and the next call
    // ends the transition.
    const bool arrived = forward ? mTargetX >= x : mTargetX <= x;
    if (arrived) {
        SetPositionPixels(VRDX::PVector4(mTargetX, GetPositionPixels().y, 0.0f, 0.0f));
        mSlideSpeed = 0.0f;
        mTransitionIn = 0;
        return false;
    }
    // Braking uses the distance before this move. From 640 to 0 at 1/60 s, steps cover 33.3 px
    // until 173.3 is left; the next one runs at 2000 - 30 = 1970 px/s.
    mSlideSpeed = BrakeSlide(mSlideSpeed, forward ? x - mTargetX : mTargetX - x, BRAKING_DISTANCE, BRAKING, MIN_SPEED,
                             dt);
    x = MoveSlide(x, mTargetX, forward, mSlideSpeed * dt);
    SetPositionPixels(VRDX::PVector4(x, GetPositionPixels().y, 0.0f, 0.0f));
    mTransitionIn = 1;                          // still sliding: the children's step cleared it
    return true;
}

bool cUISlideScreen::TransitionOutStep(float dt) {
    (void)cUIScreen::TransitionOutStep(dt);
    const bool forward = IsForward();
    float x = GetPositionPixels().x;
    const float y = GetPositionPixels().y;
    if (mSlideSpeed == 0.0f) {
        mSlideSpeed = START_SPEED;
    }
    // The clamp below lands exactly on the limit, so this holds on the following call. From 0 at
    // 1/60 s, the twentieth step reaches the edge and the twenty-first parks the screen.
    if (forward ? x <= -OFF_SCREEN : x >= OFF_SCREEN) {
        SetPositionPixels(VRDX::PVector4(forward ? OFF_SCREEN : -OFF_SCREEN, y, 0.0f, 0.0f));
        mSlideSpeed = 0.0f;
        mTransitionOut = 0;
        return false;
    }
    if (forward) {
        x -= mSlideSpeed * dt;
        if (x < -OFF_SCREEN) {
            x = -OFF_SCREEN;
        }
    } else {
        x += mSlideSpeed * dt;
        if (x > OFF_SCREEN) {
            x = OFF_SCREEN;
        }
    }
    SetPositionPixels(VRDX::PVector4(x, y, 0.0f, 0.0f));
    mTransitionOut = 1;                         // still sliding: the children's step cleared it, and the group
    return true;                                // waits for this byte before it changes
}
