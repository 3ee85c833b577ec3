#pragma once

#include <cstddef>
#include <cstdint>

#include "game/core/screens/cScreenGroups.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIScreen.h"

class cProfile;
class cTextStyleBase;
class cUIResources;

/*
===============================================================================

    cLevelTables

    The level records the selection screens send with message 5: the
    loading group's id (the front-end group), the level script's path and
    0. The tables are constant data of the program, so the pointer a
    screen sends stays valid after the screen is gone.

      LEVELS       48, index level x 4 + mode (free, timed, defense,
                   survival): ".../Level1_free.bin" to "Level12_survival"
      CHALLENGES   22: ".../challenge1.bin" to "challenge22.bin"
      COOP         48, as LEVELS: "coop1_free.bin" to "coop12_survival"
      VERSUS       36, index level x 3 + mode (free, timed, survival):
                   "versus1_free.bin" to "versus12_survival.bin"

    Every path lies in SCRIPT_FOLDER. The content tool writes a script for
    every path here.

===============================================================================
*/
struct cLevelTables {
    static constexpr int32_t LEVEL_COUNT = 12;
    static constexpr int32_t LEVEL_ENTRIES = 48;
    static constexpr int32_t CHALLENGE_COUNT = 22;
    static constexpr int32_t VERSUS_ENTRIES = 36;
    static constexpr const char* SCRIPT_FOLDER = "Assets/GameData/Levels/Scripts/";

    static const cLevelRecord LEVELS[LEVEL_ENTRIES];
    static const cLevelRecord CHALLENGES[CHALLENGE_COUNT];
    static const cLevelRecord COOP[LEVEL_ENTRIES];
    static const cLevelRecord VERSUS[VERSUS_ENTRIES];
};

/*
===============================================================================

    cSelectionScreen

    What the four level and challenge choosers share: a full-screen slide
    (cUISlideScreen) with two arrow images that pulse without pause, texts
    and images laid out in virtual pixels, the words of the string table
    through the owner, the progress record from the owner's binding, the
    medal row and the best-score line, and the choice written into the
    game before message 5.

    The textures come from the user interface's image sets (SetImages,
    before Init); without them the images draw nothing. Without an owner
    the words are empty and nothing is recorded or sent; without a
    progress record every entry is closed and every medal and score is 0.

        screen.SetImages(&userInterface.GetResources());
        screen.Init(manager, 0);

===============================================================================
*/
class cSelectionScreen : public cUISlideScreen {
public:
    static constexpr int32_t NAME_UNITS = 64;           // a name buffer, terminator included
    static constexpr int32_t HINT_UNITS = 256;
    static constexpr float ARROW_SIZE = 16.0f;
    static constexpr float ARROW_GAP = 15.0f;           // between a framed text and its arrows
    static constexpr float ARROW_PULSE = 1.5f;          // seconds
    static constexpr float MEDAL_SIZE = 64.0f;
    static constexpr int32_t MEDAL_COUNT = 4;
    static constexpr uint32_t TEXT_BEST_SCORE = 735;
    static constexpr const char* SCORE_PLACEHOLDER_TEXT = "TEXT NOT SET";
    static constexpr const char* LOCK_PLACEHOLDER_TEXT = "NOT SET";
    static const char* const MEDAL_IMAGES[MEDAL_COUNT];         // bronze, silver, gold, developers'
    static const char* const LOCKED_MEDAL_IMAGES[MEDAL_COUNT];

    void SetImages(const cUIResources* images) { mpImages = images; }

    // cUIScreen::Update, then a new 1.5 s pulse for each arrow whose pulse has ended.
    void Update(float dt) override;

    const cUIImage& GetArrow(int32_t i) const { return mArrows[i & 1]; }

protected:
    const char16_t* String(uint32_t text) const;        // "" without an owner
    // Copies the text into a buffer of units (cut to fit, always terminated).
    void CopyString(char16_t* buffer, size_t units, uint32_t text) const;
    VRDX::PTexture* Texture(const char* file) const;
    const cProfile* Profile() const;
    // Whether the single-player unlock entry (level x 4 + mode) is open: the levels-unlocked switch, or an entry
    // below 24 with its unlock byte set.
    bool IsUnlockEntryOpen(int32_t entry) const;

    // A centred text without wrap, and a centred, queued image keeping its aspect; both enter the element list.
    void AddText(cUIText& text, float x, float y, const char16_t* words, cTextStyleBase* style);
    void AddImage(cUIImage& image, float x, float y, float width, float height, const char* file);
    // The four medals of the row at y, at the given x positions.
    void AddMedals(const float (&x)[MEDAL_COUNT], float y);
    // The medal images' textures: achieved for medal >= 1, 2, 3, 4, else "_locked", each over the whole texture.
    void ShowMedalTextures(int32_t medal, int32_t count);
    // digits: the score in decimal with thousands separators; line: "<text 735>: <digits>". Both hold units.
    void WriteScoreLine(char16_t* digits, char16_t* line, size_t units, uint64_t score) const;
    // The choice of what to play: the level index, the weapon set and (when not null) the difficulty.
    void Choose(int32_t levelIndex, int32_t weaponSet, const int32_t* difficulty) const;

    cUIImage mArrows[2];                        // left and right, or up and down
    cUIImage mMedals[MEDAL_COUNT];
    const cUIResources* mpImages = nullptr;
};

/*
===============================================================================

    cLevelFormScreen

    The level forms (single-player, co-operative, versus): value rows
    that left and right step between 0 and their last value, then a start
    row. Up on any row but the first runs OnBack and down on any row but
    the start row runs OnConfirm, so both move between rows with the back
    and confirm sounds. Every handler ends with Refresh.

      OnBack     "MenuBack"; the row above, or from the first row the
                 owner's 21 (back)
      OnConfirm  on a value row "MenuConfirm" and the row below; on the
                 start row Start when the entry is open, else "MenuLock"
      OnLeft/Right  the row's value by one, "MenuMove"; at its bound it
                 stays, "MenuLock"; on the start row nothing

    Derived forms bind their value rows (BindRows) in Init and answer
    IsEntryOpen, Start and Refresh.

===============================================================================
*/
class cLevelFormScreen : public cSelectionScreen {
public:
    struct cValueRow {
        int32_t* value;
        int32_t last;
    };

    void OnConfirm() override;
    void OnBack() override;
    void OnUp() override;
    void OnDown() override;
    void OnLeft() override;
    void OnRight() override;

    int32_t GetRow() const { return mRow; }
    bool IsStartRow() const { return mRow == mValueRows; }

protected:
    void BindRows(const cValueRow* rows, int32_t count);
    virtual bool IsEntryOpen() const = 0;
    virtual void Start() = 0;                   // the start row confirmed on an open entry

    // The current row's text in the highlight (or locked highlight) style, framed by the arrows at
    // x +- (w / 2 + 15), y + s / 2 unless hidden.
    void Highlight(cUIText& text, bool open, bool framed, bool hideLeft, bool hideRight);

    int32_t mRow = 0;

private:
    void Step(int32_t by);

    const cValueRow* mpRows = nullptr;
    int32_t mValueRows = 0;
};
