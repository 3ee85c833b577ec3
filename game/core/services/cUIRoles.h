#pragma once

#include <cstdint>

#include "game/core/services/cRecordStates.h"
#include "game/core/services/cUIElement.h"

namespace VRDX {
struct PVector2;
class PDatabase;
class PTexture;
}
class cTkInputDevice;
class cScreenManager;

/*
===============================================================================

    cUITextLink, cUIImageLink, cUIScreenLink

    The user-interface elements that game-core objects hold or drive. Each
    is an element (cUIElement: its reset, position, visibility, update,
    render and release, which the core calls as they are) with the few
    operations of its own kind the core needs. The user interface
    subsystem's element classes implement them; the game core never
    builds one itself but is handed the elements it uses (a pop-up list
    its 150 texts, the screen manager its background, a screen group its
    screens).

    Positions are in pixels of the 640 x 480 virtual screen, y down.

===============================================================================
*/
class cUITextLink : public cUIElement {
public:
    // The text is the caller's: the pointer is kept, not the characters.
    virtual void SetText(const char16_t* text) = 0;
    virtual void SetAlpha(float alpha) = 0;         // 0 to 1
};

class cUIImageLink : public cUIElement {
public:
    // A plain white 16 x 16 image at the origin.
    virtual void CreateDefault() = 0;
    // The first texture of the database as the image's next frame (an image that flips through frames);
    // false once it holds no more: a still image holds none, a flipping one 160.
    virtual bool AddDatabase(VRDX::PDatabase* database) = 0;
};

// A screen: its state (active, in a transition) is read and set directly; its next link (GetNext) holds
// only screens.
class cUIScreenLink : public cUIElement {
public:
    virtual void Init(cScreenManager* owner, uintptr_t parameter) = 0;   // owner: where its messages go
    virtual void Notify(uint32_t message, uintptr_t parameter) = 0;
    virtual void HandleInput(cTkInputDevice* input) = 0;
    virtual void BeginTransitionIn() = 0;
    virtual void BeginTransitionOut() = 0;
    virtual bool TransitionInStep(float dt) = 0;    // true while the transition still runs
    virtual bool TransitionOutStep(float dt) = 0;
    // How far a page of several steps has come (the group showing it waits for a step); 0 for the rest.
    virtual int32_t GetPageState() const { return 0; }

    cUIScreenLink* GetNextScreen() const { return static_cast<cUIScreenLink*>(mpNext); }
    bool IsActive() const { return mActive != 0; }
    void SetActive(bool active) { mActive = active ? 1 : 0; }
    bool IsTransitioningIn() const { return mTransitionIn != 0; }
    bool IsTransitioningOut() const { return mTransitionOut != 0; }

protected:
    uint8_t mActive = 0;
    uint8_t mTransitionIn = 0;
    uint8_t mTransitionOut = 0;
};

/*
===============================================================================

    cScoreOwner

    What a score pop-up credits when it arrives: the score panel it was
    made for. AddScore adds score (times multiplier when that is not 0).

===============================================================================
*/
class cScoreOwner {
public:
    virtual void AddScore(int64_t score, int32_t multiplier) = 0;

    virtual ~cScoreOwner() = default;
};

/*
===============================================================================

    The user interface roles

    What the game core asks of the user interface subsystem beyond its
    elements, one role for each of its parts: the text styles (start-up of
    the shared objects, fonts, the shared text styles and the 2D transform
    stack), the image sets (with the release queue and the image
    registry), the HUD (the unlock notices, the layout editor's messages
    and the projection of world points to the virtual screen) and the
    screen fader.

    Text styles are numbered as the game's shared styles (1 to 7); fonts 0
    ("GOODDOG.FNT") and 1 ("GRXFOO.FNT"). Colours are RGBA from 0 to 1;
    a style's definition is one plain record (cTextStyleState).

    The program binds one object per role at start-up (cRoles). Main
    thread only, except LoadUIFontsAndAtlases, which runs as a job on the
    input/output thread.

===============================================================================
*/

// Start-up of the shared objects, fonts and the shared text styles.
class cTextStylesRole {
public:
    // Start-up.
    virtual void InitUIObjects() = 0;
    virtual bool DefineTextStyles() = 0;            // one step; true when finished
    virtual void LoadUIFontsAndAtlases() = 0;       // the body of the input/output job
    virtual void EnsureTransformStack() = 0;

    // Shared text styles: a style (1 to 7; any other number is ignored) given its whole definition.
    virtual void DefineTextStyle(int32_t style, const cTextStyleState& state) = 0;
    virtual void UpdateTextStyle(int32_t style, float dt) = 0;

    virtual ~cTextStylesRole() = default;
};

// Image sets and element resources. The game's own image sets, which a playable level's load releases and loads
// again, are a world system (cWorldSystems::gameImages).
class cImageSetsRole {
public:
    virtual void UnloadAllImageSets() = 0;
    virtual void UnloadImageSet(int32_t set) = 0;
    virtual bool LoadFrontEndImagesTask() = 0;      // one step; true when done
    virtual void FlushReleaseQueue() = 0;
    virtual void ClearImageRegistry() = 0;
    // A player texture loaded with the HUD images ("Second_Char_Diffuse.dds", "Main_Char_rampage.dds",
    // "Second_Char_rampage.dds"), by its file name; null when not loaded.
    virtual VRDX::PTexture* GetPlayerTexture(const char* name) = 0;

    virtual ~cImageSetsRole() = default;
};

// The HUD: unlock notices, the layout editor and the projection to the virtual screen.
class cHudRole {
public:
    // Unlock notices.
    virtual void InitUnlockNotices() = 0;
    virtual bool PushUnlockNotice(int32_t notice) = 0;     // false when the ring of 10 is full

    // Layout editor.
    virtual bool IsLayoutEditorEditing() = 0;
    virtual void ResetHudMessages() = 0;

    // A world point in the virtual screen of a viewport (split screen: half width, viewport 1 shifted).
    virtual void WorldToScreen(VRDX::PVector2& point, float x, float y, float z, uint32_t viewport) = 0;

    virtual ~cHudRole() = default;
};

// The screen fader.
class cFaderRole {
public:
    virtual void SetFaderColour(int32_t which, float r, float g, float b, float a) = 0;   // 0 or 1
    virtual void ScaleFaderColour(float scale) = 0;
    // The fader's level (clamped to 0..1 unless it holds) and its reset; a user interface without a fader
    // leaves them empty.
    virtual void SetFaderLevel(float level) {}
    virtual void ResetFade() {}

    virtual ~cFaderRole() = default;
};
