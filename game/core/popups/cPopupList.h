#pragma once

#include <cstddef>
#include <cstdint>

class cUITextLink;
class cHudRole;
class cScoreOwner;

/*
===============================================================================

    cPopup

    One score pop-up: a short text at a place in the world (or on the
    screen) that either rises and fades (mode 0) or, after fading in for
    0.6 seconds, flies to a target in `duration` seconds and credits its
    score once it is more than 90% of the way there (mode 1): to its own
    score owner (SetOwner, the panel it flies to), else to the list's. The owner of the list hands every entry its text
    element once (BindText); the entry positions it, fades it, updates and
    draws it.

    SetText formats into an 80-unit buffer (79 characters and the end):
    %d and %i take the given integers in order, %u and %x them as unsigned,
    %% is a percent sign; a conversion with no integer left, and any other
    one, stays in the text as written. So a text from a string table can
    be passed as the format without harm.

===============================================================================
*/
class cPopup {
public:
    static constexpr int TEXT_SIZE = 80;

    void SetText(const char16_t* format, const int32_t* first = nullptr, const int32_t* second = nullptr);
    void SetWorldPosition(float x, float y, float z);   // the base is the projected point
    void SetScreenPosition(float x, float y);           // the base is this point
    void FlyTo(float x, float y);                       // mode 1, to this target
    void SetDuration(float seconds) { mDuration = seconds; }
    void SetScore(int32_t score) { mScore = score; }
    void SetMultiplier(int32_t multiplier) { mMultiplier = multiplier; }
    void SetViewport(uint32_t viewport) { mViewport = viewport; }
    // The score owner this entry credits; null: the list's (Alloc clears it).
    void SetOwner(cScoreOwner* owner) { mpOwner = owner; }
    cScoreOwner* GetOwner() const { return mpOwner; }
    void SetVisible(bool visible) { mVisible = visible ? 1 : 0; }
    bool IsVisible() const { return mVisible != 0; }
    cUITextLink* GetText() const { return mpText; }
    char16_t* GetTextBuffer() { return mTextBuffer; }

    void BindText(cUITextLink* text) { mpText = text; }

    float GetExpiry() const { return mExpiry; }
    int32_t GetScore() const { return mScore; }

private:
    friend class cPopupList;
    enum eState : uint8_t { FREE, SET_UP, ACTIVE };

    void Start();
    void Update(float dt, cScoreOwner* owner, cHudRole* hud);

    float mExpiry = 0.0f;
    float mDuration = 0.0f;
    float mElapsed = 0.0f;
    float mAge = 0.0f;
    uint32_t mNext = UINT32_MAX;
    int32_t mScore = 0;
    int32_t mMultiplier = 0;
    uint32_t mViewport = 0;
    cUITextLink* mpText = nullptr;
    cScoreOwner* mpOwner = nullptr;
    char16_t mTextBuffer[TEXT_SIZE] = {};
    float mWorld[3] = {};
    float mTarget[2] = {};
    float mScreen[2] = {};
    uint8_t mMode = 0;
    uint8_t mScreenAnchored = 0;
    uint8_t mVisible = 0;
    eState mState = FREE;
};

/*
===============================================================================

    cPopupList

    The score pop-ups of one gameplay screen: 150 entries that are never
    allocated nor freed, kept on a free list and on an active list sorted
    by expiry (among equal expiries the newer entry first). Alloc takes a
    free entry, or, when none is left, recycles the active one that expires
    first (it vanishes without crediting its score); Add starts it for a
    lifetime; Update moves the clock, retires what has expired and updates
    the rest from the first to expire to the last; Draw renders the visible
    ones.

        cPopup* popup = list.Alloc();
        popup->SetText(u"%d", &amount);
        popup->SetWorldPosition(x, y, z);
        popup->FlyTo(590.0f, 40.0f);
        popup->SetDuration(0.5f);
        popup->SetScore(amount);
        list.Add(popup, 2.0f);

    The list projects world positions and credits scores through what its
    owner binds: the user interface's WorldToScreen and a score owner.

===============================================================================
*/
class cPopupList {
public:
    static constexpr int COUNT = 150;
    static constexpr uint32_t NONE = UINT32_MAX;

    cPopupList();                               // as Init leaves it

    void Init();
    cPopup* Alloc();
    void Add(cPopup* entry, float lifetime);
    void Update(float dt);
    void Draw();

    void BindHud(cHudRole* hud) { mpHud = hud; }
    void SetScoreOwner(cScoreOwner* owner) { mpScoreOwner = owner; }

    cPopup& GetEntry(int index) { return mEntries[index]; }
    float GetClock() const { return mClock; }
    uint32_t GetActiveHead() const { return mActive; }
    // The active entries, first to expire first; at most `capacity` indices written, their count answered.
    int GetActive(uint32_t* indices, int capacity) const;

private:
    void Retire(uint32_t index);

    float mClock = 0.0f;
    uint32_t mActive = NONE;
    uint32_t mFree = NONE;
    cPopup mEntries[COUNT];
    cScoreOwner* mpScoreOwner = nullptr;
    cHudRole* mpHud = nullptr;
};
