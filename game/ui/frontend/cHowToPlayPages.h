#pragma once

#include <cstdint>

#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIScreen.h"

class cUIResources;

/*
===============================================================================

    cControlsHelpPage, cZombieGuidePage, cPickupGuidePage, cWeaponGuidePage

    The four help pages, full-screen slides that take no input.

    cControlsHelpPage holds the control layout twice, 17 lines for the
    pad and 17 for keyboard and mouse, built from the same text numbers
    with button icons (large) from the atlas of the control type in force
    when each line is made: Init sets the control-type word to 4, builds
    the pad lines, sets it to 3, builds the keyboard lines and puts the
    word back as it was. Every line starts hidden; a line a device does
    not show rests below the screen (y 1244.444). Render shows the pad set
    while the word is 4 and the keyboard set otherwise, as it stands in
    that frame. InitHidden sets the page up without its lines, for a page
    that starts hidden and may never show (the pause page's): the two
    sets are made, as Init makes them, the first time the page is drawn.

    The picture pages (the front-end controls page's tabs) each make a
    caption (gTextStylePrompt, centred, no icons) and a picture (85.333 x
    113.778, centred; the first picture of the set is added first) per
    entry from their tables; the pick-up page adds four headings
    (gTextStyleFigure). Their pictures come from the front-end image set
    (SetResources; without one they draw no texture).

        page.SetResources(&ui.GetResources());
        page.Reset();
        page.Init(manager, 0);
        page.BeginTransitionIn();

===============================================================================
*/
class cControlsHelpPage final : public cUISlideScreen {
public:
    static constexpr int32_t LINE_COUNT = 17;
    static constexpr float HIDDEN_Y = 1244.444f;
    static const uint32_t LINE_TEXTS[LINE_COUNT];
    struct cLinePlace {
        float x, y;
    };
    static const cLinePlace PAD_LINES[LINE_COUNT];
    static const cLinePlace KEYBOARD_LINES[LINE_COUNT];

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void InitHidden(cScreenManager* owner, uintptr_t parameter);
    void HandleInput(cTkInputDevice*) override {}
    void Render() override;

    cUIText& GetPadLine(int32_t i) { return mPadLines[i]; }
    cUIText& GetKeyboardLine(int32_t i) { return mKeyboardLines[i]; }

private:
    void BuildLines(cUIText* lines, const cLinePlace* places);
    void BuildSets();

    cUIText mPadLines[LINE_COUNT];
    cUIText mKeyboardLines[LINE_COUNT];
    bool mLinesWaiting = false;                 // set up by InitHidden: the lines are made at the first draw
};

// One picture of a guide page: caption text, picture file, where each sits (virtual pixels, centres).
struct cGuideEntry {
    uint32_t caption;
    const char* picture;
    float captionX, captionY;
    float pictureX, pictureY;
    float width, height;                        // 0: the standard 85.333 x 113.778
};

// The picture pages' common part: N captions and pictures from a table.
class cGuidePage : public cUISlideScreen {
public:
    static constexpr float PICTURE_WIDTH = 85.333f;
    static constexpr float PICTURE_HEIGHT = 113.778f;

    void HandleInput(cTkInputDevice*) override {}
    void SetResources(const cUIResources* resources) { mpResources = resources; }

protected:
    void ResetEntries(cUIText* captions, cUIImage* pictures, int32_t count);
    void BuildEntries(const cGuideEntry* entries, cUIText* captions, cUIImage* pictures, int32_t count);

    const cUIResources* mpResources = nullptr;
};

class cZombieGuidePage final : public cGuidePage {
public:
    static constexpr int32_t ENTRY_COUNT = 10;
    static const cGuideEntry ENTRIES[ENTRY_COUNT];

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;

    const cUIText& GetCaption(int32_t i) const { return mCaptions[i]; }
    const cUIImage& GetPicture(int32_t i) const { return mPictures[i]; }

private:
    cUIText mCaptions[ENTRY_COUNT];
    cUIImage mPictures[ENTRY_COUNT];
};

class cPickupGuidePage final : public cGuidePage {
public:
    static constexpr int32_t ENTRY_COUNT = 8;
    static constexpr int32_t HEADING_COUNT = 4;
    static const cGuideEntry ENTRIES[ENTRY_COUNT];
    struct cHeading {
        uint32_t text;
        float x, y;
    };
    static const cHeading HEADINGS[HEADING_COUNT];

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;

    const cUIText& GetCaption(int32_t i) const { return mCaptions[i]; }
    const cUIImage& GetPicture(int32_t i) const { return mPictures[i]; }
    const cUIText& GetHeading(int32_t i) const { return mHeadings[i]; }

private:
    cUIText mCaptions[ENTRY_COUNT];
    cUIImage mPictures[ENTRY_COUNT];
    cUIText mHeadings[HEADING_COUNT];
};

class cWeaponGuidePage final : public cGuidePage {
public:
    static constexpr int32_t ENTRY_COUNT = 12;
    static const cGuideEntry ENTRIES[ENTRY_COUNT];

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;

    const cUIText& GetCaption(int32_t i) const { return mCaptions[i]; }
    const cUIImage& GetPicture(int32_t i) const { return mPictures[i]; }

private:
    cUIText mCaptions[ENTRY_COUNT];
    cUIImage mPictures[ENTRY_COUNT];
};
