#pragma once

#include <cstdint>

#include "engine/scene/math/PVector4.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIScreen.h"

class cTextStyleBase;

/*
===============================================================================

    cUIMenuItemDesc, cUIMenuItem

    One row of a list: a text with the message it sends to the list's
    owner when it is confirmed, and a locked mark (drawn with the locked
    styles, refused on confirm). The descriptor's text is kept by the
    item, not copied. The parameter is pointer-sized: rows carry records
    (a level record, a group record).

        static const cUIMenuItemDesc rows[] = {{u"PLAY", 5, (uintptr_t)&record, 0}};
        item.Setup(&rows[0]);                   // created at (0, 0), no style, left aligned

===============================================================================
*/
struct cUIMenuItemDesc {
    const char16_t* text = nullptr;
    uint32_t messageId = 0;
    uintptr_t messageParam = 0;
    uint8_t locked = 0;
};

class cUIMenuItem : public cUIText {
public:
    virtual void Setup(const cUIMenuItemDesc* descriptor);

    uint32_t GetMessageId() const { return mMessageId; }
    uintptr_t GetMessageParam() const { return mMessageParam; }
    bool IsLocked() const { return mLocked != 0; }
    void SetLocked(bool locked) { mLocked = locked ? 1 : 0; }

protected:
    uint32_t mMessageId = 0;
    uintptr_t mMessageParam = 0;
    uint8_t mLocked = 0;
};

/*
===============================================================================

    cUIMenu, cUIScrollList

    The layout of a list of items (cUIMenuItem texts in the screen's
    element list, in display order): vertical menus stack them one
    spacing apart, horizontal ones put each one spacing after the end of
    the one before. Alignment 0 left, 1 right, 2 centre, 3 keeps each
    item's own, 4 alternates right, left, right, ... The four styles are
    shared text styles. Windowed menus draw rows first..last only (0..5
    after InitList).

    cUIScrollList adds the current item: highlighting restyles the item
    at the index and then, when the current item is locked, gives the
    current item the locked (highlight) style.

    Both are layers: every concrete list is a cUIListScreen.

===============================================================================
*/
class cUIMenu : public cUIScreen {
public:
    static constexpr int32_t ALIGN_KEEP = 3;
    static constexpr int32_t ALIGN_ALTERNATE = 4;
    static constexpr int32_t VISIBLE_ROWS = 6;

    void Reset() override;                      // spacing, horizontal, normal and highlight style; alignment 3
    void Render() override;                     // items (windowed: the visible rows), then children

    // 32 to 44.
    virtual void InitList(cScreenManager* owner, const VRDX::PVector4& position, float spacing, bool horizontal,
                          int32_t alignment, cTextStyleBase* normal, cTextStyleBase* highlight);
    virtual void AddItem(cUIMenuItem* item);
    virtual void HighlightItem(int32_t index);
    virtual void HighlightAll();
    virtual void UnhighlightItem(int32_t index);
    virtual void UnhighlightAll();
    virtual void SetAlignment(int32_t mode);
    virtual void SetNormalStyle(cTextStyleBase* style) { mpNormalStyle = style; }
    virtual void SetHighlightStyle(cTextStyleBase* style) { mpHighlightStyle = style; }
    virtual void SetLockedStyle(cTextStyleBase* style) { mpLockedStyle = style; }
    virtual void SetLockedHighlightStyle(cTextStyleBase* style) { mpLockedHighlightStyle = style; }
    virtual void ShiftItemsUp();
    virtual void ShiftItemsDown();

    // The item at an index of the list, null past the end.
    cUIMenuItem* GetItem(int32_t index) const;
    int32_t GetItemCount() const { return mItemCount; }
    float GetSpacing() const { return mSpacing; }
    int32_t GetAlignment() const { return mAlignment; }
    bool IsHorizontal() const { return mHorizontal != 0; }
    bool IsWindowed() const { return mWindowed != 0; }
    void SetWindowed(bool windowed) { mWindowed = windowed ? 1 : 0; }
    int32_t GetFirstVisibleRow() const { return mFirstVisibleRow; }
    int32_t GetLastVisibleRow() const { return mLastVisibleRow; }
    cTextStyleBase* GetNormalStyle() const { return mpNormalStyle; }
    cTextStyleBase* GetHighlightStyle() const { return mpHighlightStyle; }
    cTextStyleBase* GetLockedStyle() const { return mpLockedStyle; }
    cTextStyleBase* GetLockedHighlightStyle() const { return mpLockedHighlightStyle; }

protected:
    void ShiftItems(float dy);

    float mSpacing = 0.0f;
    int32_t mAlignment = ALIGN_KEEP;
    cTextStyleBase* mpNormalStyle = nullptr;
    cTextStyleBase* mpHighlightStyle = nullptr;
    cTextStyleBase* mpLockedStyle = nullptr;
    cTextStyleBase* mpLockedHighlightStyle = nullptr;
    uint8_t mHorizontal = 0;
    int32_t mFirstVisibleRow = 0;
    int32_t mLastVisibleRow = VISIBLE_ROWS - 1;
    uint8_t mWindowed = 0;
    int32_t mItemCount = 0;
    float mItemAlpha = 1.0f;
};

class cUIScrollList : public cUIMenu {
public:
    void Reset() override;
    void InitList(cScreenManager* owner, const VRDX::PVector4& position, float spacing, bool horizontal,
                  int32_t alignment, cTextStyleBase* normal, cTextStyleBase* highlight) override;
    void HighlightItem(int32_t index) override;
    void UnhighlightItem(int32_t index) override;

    // 45 to 48.
    virtual void SetItem(cUIMenuItem* item, const cUIMenuItemDesc* descriptor);
    virtual cUIMenuItem* GetCurrentItem() const;
    virtual void SelectNext() = 0;
    virtual void SelectPrevious() = 0;

    int32_t GetCurrentIndex() const { return mCurrentItem; }

protected:
    int32_t mCurrentItem = 0;
};

/*
===============================================================================

    cUIListScreen

    The list that reacts to input (the plain dispatch), plays the menu
    sounds, sends its items' messages and slides horizontally. Setup makes
    the standard list: vertical at (840, 100), spacing 50, centred, or
    horizontal at (-100, 240), spacing 70, left aligned; the menu styles;
    target x 320. The page fills it with SetItem (the first item is
    highlighted), adds it as a child and activates it.

    Moves wrap, unless the list is windowed: then the window scrolls by
    one spacing at its edges and the selection stops at the ends. A move
    plays "MenuMove" even when the selection cannot move. Confirm plays
    "MenuLock" on a locked item, else "MenuConfirm" and sends the item's
    message; back plays "MenuBack" and sends (21, 0). An empty list does
    not move.

    The slide: in from 840 (forward) or -200 (back) at 2000 px/s, braking
    1800 px/s each second within 200 px of 320, never below 100 px/s;
    arrived, it still runs while a child does. Out at 2000 px/s to -200
    (forward) or 840 (back), then parked on the other side.

        list.Setup(this, false);
        list.SetItem(&mItems[0], &rows[0]);
        AddChild(&list);
        list.SetActive(true);

===============================================================================
*/
class cUIListScreen : public cUIScrollList {
public:
    static constexpr float START_SPEED = 2000.0f;
    static constexpr float BRAKING = 1800.0f;
    static constexpr float BRAKING_DISTANCE = 200.0f;
    static constexpr float MIN_SPEED = 100.0f;
    static constexpr float REST_X = 320.0f;
    static constexpr float RIGHT_X = 840.0f;
    static constexpr float LEFT_X = -200.0f;

    void Reset() override;
    void HandleInput(cTkInputDevice* input) override { DispatchPlain(input, mSticks); }
    bool TransitionInStep(float dt) override;
    bool TransitionOutStep(float dt) override;
    void OnConfirm() override;
    void OnBack() override;
    void OnUp() override;
    void OnDown() override;
    void OnLeft() override;
    void OnRight() override;
    // Up and down when vertical, left and right when horizontal, and the others.
    bool TakesAction(int32_t action) const override;
    void OnExtra() override {}
    void SelectNext() override;
    void SelectPrevious() override;

    // 49.
    virtual void Setup(cScreenManager* owner, bool horizontal);

    float GetSlideSpeed() const { return mSlideSpeed; }
    float GetTargetX() const { return mTargetX; }
    void SetTargetX(float x) { mTargetX = x; }

protected:
    // The arrival: at the target, stopped; still running while a child runs.
    bool Arrive(bool childrenDone, uint8_t& transition);

    float mSlideSpeed = 0.0f;
    float mTargetX = REST_X;
};
