#pragma once

#include <cstdint>

#include "game/ui/elements/cUIText.h"

class cTkInputDevice;

// Where the layout editor reads its input: a pad (or keyboard) in slot 0, and game actions taken once a
// press. cTkLayoutInput answers it from the game's input device; tests script their own.
class cUILayoutInput {
public:
    virtual bool HasPad() = 0;
    virtual bool TakeAction(int32_t action) = 0;

    virtual ~cUILayoutInput() = default;
};

class cTkLayoutInput final : public cUILayoutInput {
public:
    explicit cTkLayoutInput(cTkInputDevice* input) : mpInput(input) {}
    bool HasPad() override;
    bool TakeAction(int32_t action) override;

private:
    cTkInputDevice* mpInput;
};

/*
===============================================================================

    cUILayoutEditor

    A developer's tool for placing HUD widgets: the HUD set-ups register
    their named images and bars (at most 31; later ones are ignored), and
    the editor selects one, moves or resizes it by one virtual pixel a
    press and shows its name, position and size in an info text. While it
    is active (the active byte) the current screen group's screens get no
    menu input. The game makes, resets and fills it and creates its info
    text, but nothing switches it on.

        kinds       0 any element, 1 cUIImage, 2 cUIBar
        SelectInput action 12 the previous entry, 15 the next (wrapping)
        MoveInput   18, 19, 20, 21: x - 1, x + 1, y - 1, y + 1
        ResizeInput 5 and 3 wider and narrower, 2 and 4 taller and lower
                    (images and bars; other elements have no size)

        editor.Reset();                                     // the screen manager's start
        editor.Register(&panel, u"Score panel", cUILayoutEditor::KIND_IMAGE);
        editor.DrawInfo();                                  // the end of DefineTextStyles
        cTkLayoutInput pad(&input);
        editor.SelectInput(pad); editor.MoveInput(pad); editor.UpdateInfo();

    Input does nothing without a pad in slot 0. The info text is the
    formatted name, position and size bounded to its 128 characters. One
    instance, held by the user interface (cUIHud); the names are the
    registering set-ups' and must outlive their entries. Main thread only.

===============================================================================
*/
class cUILayoutEditor {
public:
    static constexpr int32_t SLOTS = 32;
    static constexpr int32_t MAX_ENTRIES = 31;
    static constexpr int32_t INFO_LENGTH = 128;
    enum eKind : int32_t { KIND_ELEMENT = 0, KIND_IMAGE = 1, KIND_BAR = 2 };

    struct cEntry {
        cUIElement* widget;
        const char16_t* name;
        int32_t kind;
    };

    cUILayoutEditor();
    cUILayoutEditor(const cUILayoutEditor&) = delete;
    cUILayoutEditor& operator=(const cUILayoutEditor&) = delete;

    void Register(cUIElement* widget, const char16_t* name, int32_t kind);
    void Reset();
    bool DrawInfo();
    void UpdateInfo();
    void SelectInput(cUILayoutInput& input);
    void MoveInput(cUILayoutInput& input);
    void ResizeInput(cUILayoutInput& input);
    void ReleaseResources() { mInfoText.ReleaseResources(); }
    void Refresh() { mInfoText.Refresh(); }

    bool IsActive() const { return mActive != 0; }
    void SetActive(bool active) { mActive = active ? 1 : 0; }
    int32_t GetSelected() const { return mSelected; }
    int32_t GetCount() const { return mCount; }
    const cEntry& GetEntry(int32_t index) const { return mEntries[index & (SLOTS - 1)]; }
    const char16_t* GetInfo() const { return mInfo; }
    bool IsInfoCreated() const { return mInfoCreated != 0; }
    cUIText& GetInfoText() { return mInfoText; }

private:
    // The selected widget moved or resized by (dx, dy) virtual pixels.
    void Move(float dx, float dy);
    void Resize(float dw, float dh);

    int32_t mSelected = 0;
    int32_t mCount = 0;
    cEntry mEntries[SLOTS] = {};
    char16_t mInfo[INFO_LENGTH] = {};
    cUIText mInfoText;
    uint8_t mInfoCreated = 0;
    uint8_t mActive = 0;
};
