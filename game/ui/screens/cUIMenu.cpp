/*
 * Lays out, draws and steps through lists of menu texts, and turns a confirmed row into a message
 * to the list's owner. Items are chained in the element list: AddItem places each one relative to
 * the item before it, and Render draws them relative to the menu's own position. The scroll list
 * keeps a current index and restyles items around it, while the list screen maps input to moves,
 * sounds and messages. Setup or InitList has to run before SetItem, because it empties the list
 * and fixes spacing, direction and styles.
 */
#include "game/ui/screens/cUIMenu.h"

#include "game/core/vocabulary/cScreenMessages.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUITransformStack.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

using VRDX::PVector4;

namespace {

const char* const SOUND_MOVE = "MenuMove";
const char* const SOUND_CONFIRM = "MenuConfirm";
const char* const SOUND_LOCK = "MenuLock";
const char* const SOUND_BACK = "MenuBack";

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Items

void cUIMenuItem::Setup(const cUIMenuItemDesc* descriptor) {
    if (descriptor == nullptr) {
        return;
    }
    // The position and null style hold only until the item joins a list: AddItem places it and
    // gives it the list's normal style, if there is one.
    Create(0.0f, 0.0f, descriptor->text, nullptr, ALIGN_LEFT, 0.0f, false, false);
    mMessageId = descriptor->messageId;
    mMessageParam = descriptor->messageParam;
    mLocked = descriptor->locked;
}

// ---------------------------------------------------------------------------------------------------------
// The menu

void cUIMenu::Reset() {
    // The locked styles, the window rows and the element list keep their values here; InitList
    // resets the window and empties the list.
    mSpacing = 0.0f;
    mHorizontal = 0;
    mpNormalStyle = nullptr;
    mpHighlightStyle = nullptr;
    mAlignment = ALIGN_KEEP;
}

void cUIMenu::Render() {
    cUIDrawScope batched;                       // the items go to the GL in runs
    cUITransformStack& stack = cUITransformStack::Get();
    // The menu's position becomes the origin for items and children, which is why the first item
    // can sit at (0, 0). The matching Pop below keeps the offset from reaching later drawing.
    stack.Push();
    stack.Translate(cUIElement::GetX(), cUIElement::GetY());
    stack.Apply();
    int32_t row = 0;
    for (cUIElement* item = mpElements; item != nullptr; item = item->GetNext(), ++row) {
        // Skipped items are counted too, so row stays equal to the item's index, which is what the
        // window bounds are kept in.
        if (mWindowed != 0 && (row < mFirstVisibleRow || row > mLastVisibleRow)) {
            continue;
        }
        item->Render();
    }
    for (cUIScreen* child = mpChildren; child != nullptr; child = child->NextScreen()) {
        child->Render();
    }
    stack.Pop();
    // Applied again so that the restored transform, not the menu's, is in force for whatever is
    // drawn next.
    stack.Apply();
}

// Empties the element and child lists without touching what was on them, and clears the menu's own
// links, so it belongs before both SetItem and AddChild.
void cUIMenu::InitList(cScreenManager* owner, const PVector4& position, float spacing, bool horizontal,
                       int32_t alignment, cTextStyleBase* normal, cTextStyleBase* highlight) {
    mpOwner = owner;
    mSticks = cStickMemory();
    mpNext = nullptr;
    mpPrevious = nullptr;
    mpElements = nullptr;
    mpChildren = nullptr;
    mVisible = 1;
    SetPositionPixels(position);
    mSpacing = spacing;
    mHorizontal = horizontal ? 1 : 0;
    mAlignment = alignment;
    mpNormalStyle = normal;
    mpHighlightStyle = highlight;
    mItemAlpha = 1.0f;
    mFirstVisibleRow = 0;
    // Both bounds are inclusive: 0 to 5 makes six rows.
    mLastVisibleRow = VISIBLE_ROWS - 1;
    // Windowing is switched off here, so SetWindowed(true) has to come after InitList or Setup.
    mWindowed = 0;
    mItemCount = 0;
}

// The position is worked out once, from the item added before, so a later change to that item's
// width or to the spacing does not move this one. The list's style and alpha of this moment are
// applied as well. A null item is ignored and not counted.
void cUIMenu::AddItem(cUIMenuItem* item) {
    if (item == nullptr) {
        return;
    }
    // The last item before this one is appended.
    cUIMenuItem* last = nullptr;
    for (cUIElement* at = mpElements; at != nullptr; at = at->GetNext()) {
        last = static_cast<cUIMenuItem*>(at);
    }
    (void)AddElement(item);
    if (last == nullptr) {
        item->SetPositionPixels(PVector4(0.0f, 0.0f, 0.0f, 0.0f));
    } else {
        const PVector4 p = last->GetPositionPixels();
        if (mHorizontal != 0) {
            // The width times VIRTUAL_WIDTH gives pixels. After an item at x 0 that covers 100 px,
            // spacing 70 puts this one at x 170.
            item->SetPositionPixels(PVector4(p.x + last->GetWidth() * VIRTUAL_WIDTH + mSpacing, p.y, 0.0f, 0.0f));
        } else {
            // With spacing 50 the items land at y 0, 50, 100 and so on.
            item->SetPositionPixels(PVector4(p.x, p.y + mSpacing, 0.0f, 0.0f));
        }
    }
    if (mAlignment != ALIGN_KEEP) {
        item->SetAlignment(mAlignment);
    }
    if (mpNormalStyle != nullptr) {
        item->SetStyle(mpNormalStyle);
    }
    item->SetAlpha(mItemAlpha);
    ++mItemCount;
}

// Walks from the head of the list on each call. The cast relies on every element being a
// cUIMenuItem, so no other kind of element may be added to a menu.
cUIMenuItem* cUIMenu::GetItem(int32_t index) const {
    if (index < 0) {
        return nullptr;
    }
    cUIElement* at = mpElements;
    for (int32_t i = 0; at != nullptr && i < index; ++i) {
        at = at->GetNext();
    }
    return static_cast<cUIMenuItem*>(at);
}

void cUIMenu::HighlightItem(int32_t index) {
    if (cUIMenuItem* item = GetItem(index)) {
        item->SetStyle(mpHighlightStyle);
    }
}

void cUIMenu::UnhighlightItem(int32_t index) {
    if (cUIMenuItem* item = GetItem(index)) {
        item->SetStyle(mpNormalStyle);
    }
}

// Locks are not looked at: a locked item gets the plain highlight style here too.
void cUIMenu::HighlightAll() {
    for (cUIElement* at = mpElements; at != nullptr; at = at->GetNext()) {
        static_cast<cUIMenuItem*>(at)->SetStyle(mpHighlightStyle);
    }
}

void cUIMenu::UnhighlightAll() {
    for (cUIElement* at = mpElements; at != nullptr; at = at->GetNext()) {
        static_cast<cUIMenuItem*>(at)->SetStyle(mpNormalStyle);
    }
}

void cUIMenu::SetAlignment(int32_t mode) {
    int32_t row = 0;
    for (cUIElement* at = mpElements; at != nullptr; at = at->GetNext(), ++row) {
        const int32_t alignment =
            mode == ALIGN_ALTERNATE ? (row % 2 == 0 ? cUIText::ALIGN_RIGHT : cUIText::ALIGN_LEFT) : mode;
        static_cast<cUIMenuItem*>(at)->SetAlignment(alignment);
    }
    mAlignment = mode;
}

// Moves hidden rows along with the visible ones, so the gaps hold and a row that scrolls into view
// is already in its place.
void cUIMenu::ShiftItems(float dy) {
    for (cUIElement* at = mpElements; at != nullptr; at = at->GetNext()) {
        const PVector4 p = at->GetPositionPixels();
        at->SetPositionPixels(PVector4(p.x, p.y + dy, 0.0f, 0.0f));
    }
}

void cUIMenu::ShiftItemsUp() { ShiftItems(-mSpacing); }

void cUIMenu::ShiftItemsDown() { ShiftItems(mSpacing); }

// ---------------------------------------------------------------------------------------------------------
// The scroll list

void cUIScrollList::Reset() {
    cUIMenu::Reset();
    mCurrentItem = 0;
    mItemCount = 0;
}

void cUIScrollList::InitList(cScreenManager* owner, const PVector4& position, float spacing, bool horizontal,
                             int32_t alignment, cTextStyleBase* normal, cTextStyleBase* highlight) {
    cUIMenu::InitList(owner, position, spacing, horizontal, alignment, normal, highlight);
    mCurrentItem = 0;
}

// The lock test looks at the current item, not at index, so a move must set mCurrentItem before
// calling this. It comes after the plain restyle so that the locked highlight wins when both are
// the same item.
void cUIScrollList::HighlightItem(int32_t index) {
    if (cUIMenuItem* item = GetItem(index)) {
        item->SetStyle(mpHighlightStyle);
    }
    cUIMenuItem* current = GetCurrentItem();
    if (current != nullptr && current->IsLocked()) {
        current->SetStyle(mpLockedHighlightStyle);
    }
}

// Call this while mCurrentItem is still the item being left; a locked item that is no longer
// current would end up in the plain normal style.
void cUIScrollList::UnhighlightItem(int32_t index) {
    if (cUIMenuItem* item = GetItem(index)) {
        item->SetStyle(mpNormalStyle);
    }
    cUIMenuItem* current = GetCurrentItem();
    if (current != nullptr && current->IsLocked()) {
        current->SetStyle(mpLockedStyle);
    }
}

void cUIScrollList::SetItem(cUIMenuItem* item, const cUIMenuItemDesc* descriptor) {
    if (item == nullptr || descriptor == nullptr) {
        return;
    }
    item->Setup(descriptor);
    AddItem(item);
    // AddItem may just have applied the normal style, so the locked style has to follow it.
    if (item->IsLocked()) {
        item->SetStyle(mpLockedStyle);
    }
    // Only the first item added is highlighted, matching the current index 0 set by InitList. If
    // it is locked, it ends in the locked highlight style.
    if (mItemCount == 1) {
        HighlightItem(0);
    }
}

cUIMenuItem* cUIScrollList::GetCurrentItem() const { return GetItem(mCurrentItem); }

// ---------------------------------------------------------------------------------------------------------
// The list screen

void cUIListScreen::Reset() {
    cUIMenu::Reset();
    mCurrentItem = 0;
    mItemCount = 0;
}

void cUIListScreen::Setup(cScreenManager* owner, bool horizontal) {
    if (horizontal) {
        InitList(owner, PVector4(-100.0f, 240.0f, 0.0f, 0.0f), 70.0f, true, cUIText::ALIGN_LEFT, nullptr, nullptr);
    } else {
        InitList(owner, PVector4(RIGHT_X, 100.0f, 0.0f, 0.0f), 50.0f, false, cUIText::ALIGN_CENTRE, nullptr, nullptr);
    }
    // InitList has just stored null for the normal and highlight styles, so they are set after it.
    // They must also be in place before the first SetItem, which hands them to the items.
    SetHighlightStyle(&gTextStyleMenuHighlight);
    SetNormalStyle(&gTextStyleMenu);
    SetLockedStyle(&gTextStyleMenuLocked);
    SetLockedHighlightStyle(&gTextStyleMenuLockedHighlight);
    mSticks = cStickMemory();
    mTargetX = REST_X;
    mSlideSpeed = 0.0f;
}

// A locked item can still be the current one; it is refused only here, before any message is sent.
void cUIListScreen::OnConfirm() {
    cUIMenuItem* item = GetCurrentItem();
    if (item == nullptr) {
        return;                                 // an empty list has nothing to confirm
    }
    if (item->IsLocked()) {
        Context().PlaySound(SOUND_LOCK);
        return;
    }
    Context().PlaySound(SOUND_CONFIRM);
    Send(item->GetMessageId(), item->GetMessageParam());
}

void cUIListScreen::OnBack() {
    Context().PlaySound(SOUND_BACK);
    Send(cScreenMessages::MSG_MENU_BACK, 0);
}

void cUIListScreen::OnUp() {
    if (mHorizontal == 0) {
        SelectPrevious();
        Context().PlaySound(SOUND_MOVE);
    }
}

void cUIListScreen::OnDown() {
    if (mHorizontal == 0) {
        SelectNext();
        Context().PlaySound(SOUND_MOVE);
    }
}

// Has to agree with the direction tests in OnUp, OnDown, OnLeft and OnRight: the actions refused
// here are those whose handlers would do nothing.
bool cUIListScreen::TakesAction(int32_t action) const {
    switch (action) {
    case cTkInputDevice::ACTION_UP:
    case cTkInputDevice::ACTION_DOWN:
        return mHorizontal == 0;
    case cTkInputDevice::ACTION_LEFT:
    case cTkInputDevice::ACTION_RIGHT:
        return mHorizontal != 0;
    default:
        return true;
    }
}

void cUIListScreen::OnLeft() {
    if (mHorizontal != 0) {
        Context().PlaySound(SOUND_MOVE);
        SelectPrevious();
    }
}

void cUIListScreen::OnRight() {
    if (mHorizontal != 0) {
        Context().PlaySound(SOUND_MOVE);
        SelectNext();
    }
}

void cUIListScreen::SelectNext() {
    if (mItemCount <= 0) {
        return;                                 // nothing to select (and no count to wrap by)
    }
    // The order matters: the old item is restyled before the index changes and the new one after,
    // because both calls pick the locked styles by the current item.
    UnhighlightItem(mCurrentItem);
    if (mWindowed == 0) {
        // With 3 items, index 2 goes to (2 + 1) % 3 = 0.
        mCurrentItem = (mCurrentItem + 1) % mItemCount;
    } else if (mCurrentItem + 1 < mItemCount) {
        ++mCurrentItem;
        // With 8 items and window 0 to 5, moving from 5 to 6 shifts all items up one spacing and
        // makes the window 1 to 6. Item 6 then stands where item 5 stood.
        if (mCurrentItem > mLastVisibleRow) {
            ShiftItemsUp();
            ++mFirstVisibleRow;
            ++mLastVisibleRow;
        }
    }
    HighlightItem(mCurrentItem);
}

void cUIListScreen::SelectPrevious() {
    if (mItemCount <= 0) {
        return;
    }
    UnhighlightItem(mCurrentItem);
    if (mWindowed == 0) {
        // Index 0 is handled apart because a remainder would not wrap it: with 3 items, (0 - 1) %
        // 3 is -1 in C++.
        mCurrentItem = mCurrentItem == 0 ? mItemCount - 1 : mCurrentItem - 1;
    } else if (mCurrentItem - 1 >= 0) {
        --mCurrentItem;
        // The reverse of the scroll in SelectNext: with window 1 to 6, moving from 1 to 0 shifts
        // the items down and makes the window 0 to 5.
        if (mCurrentItem < mFirstVisibleRow) {
            ShiftItemsDown();
            --mFirstVisibleRow;
            --mLastVisibleRow;
        }
    }
    HighlightItem(mCurrentItem);
}

// The zero speed marks the next slide as not yet begun. The result means "still running", the
// opposite sense of childrenDone.
bool cUIListScreen::Arrive(bool childrenDone, uint8_t& transition) {
    SetPositionPixels(PVector4(mTargetX, GetPositionPixels().y, 0.0f, 0.0f));
    mSlideSpeed = 0.0f;
    transition = childrenDone ? 0 : 1;
    return !childrenDone;
}

bool cUIListScreen::TransitionInStep(float dt) {
    // The base step returns true while it is running, hence the negation. It is called ahead of
    // the early return so that it runs on every step.
    const bool childrenDone = !cUIScreen::TransitionInStep(dt);
    const bool forward = IsForward();
    const float y = GetPositionPixels().y;
    float x = GetPositionPixels().x;
    // Zero speed means the slide starts now, so the list is first put at the edge it enters from,
    // wherever it stood.
    if (mSlideSpeed == 0.0f) {
        mSlideSpeed = START_SPEED;
        x = forward ? RIGHT_X : LEFT_X;
    }
    // This tests the position left by the previous step, so the step that reaches the target still
    // returns true.
    if (forward ? mTargetX >= x : mTargetX <= x) {
        return Arrive(childrenDone, mTransitionIn);
    }
    mTransitionIn = 1;
    // The subtraction turns round with the direction to keep the remaining distance positive: 100
    // for x 420 going forward and for x 220 going back.
    mSlideSpeed = BrakeSlide(mSlideSpeed, forward ? x - REST_X : REST_X - x, BRAKING_DISTANCE, BRAKING, MIN_SPEED, dt);
    x = MoveSlide(x, mTargetX, forward, mSlideSpeed * dt);
    SetPositionPixels(PVector4(x, y, 0.0f, 0.0f));
    return true;
}

bool cUIListScreen::TransitionOutStep(float dt) {
    const bool childrenDone = !cUIScreen::TransitionOutStep(dt);
    const bool forward = IsForward();
    const float y = GetPositionPixels().y;
    float x = GetPositionPixels().x;
    if (mSlideSpeed == 0.0f) {
        // Unlike on the way in, x is not reset, so the list leaves from where it stands.
        mSlideSpeed = START_SPEED;
    }
    if (forward ? x <= LEFT_X : x >= RIGHT_X) {
        // Parked at the edge where a slide in of the same direction begins.
        SetPositionPixels(PVector4(forward ? RIGHT_X : LEFT_X, y, 0.0f, 0.0f));
        mSlideSpeed = 0.0f;
        mTransitionOut = childrenDone ? 0 : 1;
        return !childrenDone;
    }
    mTransitionOut = 1;
    if (forward) {
        // There is no braking on the way out. From 320 with dt 0.1 at 2000 px/s, x goes 120, -80,
        // then -280 held at -200; the fourth step parks the list.
        x -= mSlideSpeed * dt;
        if (x < LEFT_X) {
            x = LEFT_X;
        }
    } else {
        x += mSlideSpeed * dt;
        if (x > RIGHT_X) {
            x = RIGHT_X;
        }
    }
    SetPositionPixels(PVector4(x, y, 0.0f, 0.0f));
    return true;
}
