#pragma once

#include <cstdint>

#include "game/core/screens/cScreenContext.h"
#include "game/ui/frontend/cHowToPlayPages.h"
#include "game/ui/frontend/cMenuListPanels.h"
#include "game/ui/screens/cUIPage.h"

class cProfile;

/*
===============================================================================

    cOptionSettings

    The four player settings both options pages show and change, with
    their row texts: the effect and music volume levels (0 to 10), the
    aiming sensitivity (5 to 300 in steps of 5) and the control type (3
    keyboard and mouse, 4 pad).

    Read takes them from the progress record: a volume v gives the level
    int((v + 0.05) x 10), kept within 0 to 10 (a stored volume that is not
    a number or far outside 0 to 1 comes from a damaged file); a control
    type other than 4 is 3, while the record keeps what it holds; the
    sensitivity as stored. Change moves one row's setting a step and
    applies it at once: to the options in force (the sound manager's
    volumes, the aiming sensitivity, the control-type word) and to the
    record (the sensitivity is written whether it moved or not; a volume
    at its limit changes nothing). The control type toggles: 4 becomes 3,
    anything else 4.

    Row texts are "label: value" in the page's 64-unit buffers (labels
    731, 710, 337 and 315; the control type's value is text 668 for 3 and
    745 for 4); the footer help of a row is 188, 273, 52, 66, and 267 for
    the others.

===============================================================================
*/
class cOptionSettings {
public:
    static constexpr int32_t ROW_SOUND = 0;
    static constexpr int32_t ROW_MUSIC = 1;
    static constexpr int32_t ROW_SENSITIVITY = 2;
    static constexpr int32_t ROW_CONTROL = 3;
    static constexpr int32_t SETTING_ROWS = 4;
    static constexpr int32_t ROW_CAPACITY = 64;         // units of a row text, the terminator included
    static constexpr int32_t LEVEL_MAX = 10;
    static constexpr int32_t SENSITIVITY_MIN = 5;
    static constexpr int32_t SENSITIVITY_MAX = 300;
    static constexpr int32_t SENSITIVITY_STEP = 5;
    static constexpr uint32_t TEXT_KEYBOARD_MOUSE = 668;
    static constexpr uint32_t TEXT_PAD = 745;
    static constexpr uint32_t TEXT_OTHER_ROW_HELP = 267;
    static const uint32_t LABEL_TEXTS[SETTING_ROWS];
    static const uint32_t HELP_TEXTS[SETTING_ROWS];

    // The level of a stored volume: int((v + 0.05) x 10) within 0 to 10.
    static int32_t VolumeLevel(float volume);

    // The four settings from the record (the first-run values without one).
    void Read(const cProfile* record);
    // One step of a setting row (0 to 3) down or up, applied at once; false when a limit stopped it (the
    // sensitivity's record write happens all the same).
    bool Change(int32_t row, bool increase, cScreenContext* context, cProfile* record);
    // The row's text into its buffer (rows 0 to 3); the buffer the row keeps.
    const char16_t* Format(int32_t row, const cScreenManager* owner);
    static uint32_t HelpText(int32_t row);

    int32_t GetSoundLevel() const { return mSoundLevel; }
    int32_t GetMusicLevel() const { return mMusicLevel; }
    int32_t GetSensitivity() const { return mSensitivity; }
    int32_t GetControlType() const { return mControlType; }
    const char16_t* GetRowText(int32_t row) const { return mRows[row]; }

private:
    int32_t mSoundLevel = LEVEL_MAX;
    int32_t mMusicLevel = LEVEL_MAX;
    int32_t mSensitivity = 150;
    int32_t mControlType = 3;
    char16_t mRows[SETTING_ROWS][ROW_CAPACITY] = {};
};

/*
===============================================================================

    cOptionsList, cOptionsScreen

    The in-game options page, opened from the pause of play: the control
    layout page (set up hidden without its lines, never shown; as a child
    it slides with the page), the list of six rows (the four settings, then 769, which
    restarts the level, and 700, which ends it on its results page, each
    after a question) and the footer with the highlighted row's help.

    The list takes no input: the page routes it (the plain dispatch) and
    moves the list's highlight itself. Left and right change the row's
    setting ("MenuMove" on rows 0 to 3, also at a limit). Confirm on rows 4
    and 5 saves the progress record, plays "MenuConfirm" and opens the
    group's dialog with 471 or 545 (two choices); the dialog's first
    answer (47) reaches the list, which sends the row's message (36, 37);
    the second (48) leaves everything as it is. Back saves the record and
    sends 20 (resume) unless the page is transitioning.

    While the page comes in, the post chain's sepia tone is remembered
    (once per opening) and set to 1.0, so the paused game shows in sepia;
    when it has gone out the tone is put back, within 0 to 1. Neither
    happens while the colour filter has chosen sepia itself.

    Init runs once per level (the HUD screen's set-up): it reads the
    settings from the progress record and puts the control type in force.
    The title, the rows, the footer and the layout page are made when the
    page first comes in (BeginTransitionIn, MakeElements), since most
    levels are played without a pause; each pause then only slides it in
    again, so the row and values carry over.

===============================================================================
*/
class cOptionsList final : public cUIListScreen {
public:

    void Reset() override { cUIListScreen::Reset(); }
    void Notify(uint32_t message, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice*) override {}
};

class cOptionsScreen final : public cUIPage {
public:
    static constexpr int32_t ROW_COUNT = 6;
    static constexpr uint32_t TEXT_TITLE = 579;
    static constexpr uint32_t TEXT_RESTART = 769;
    static constexpr uint32_t TEXT_QUIT = 700;
    static constexpr uint32_t TEXT_RESTART_QUESTION = 471;
    static constexpr uint32_t TEXT_QUIT_QUESTION = 545;
    static constexpr float SEPIA_PAUSED = 1.0f;

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    // The page's texts, rows and layout page made (once after each Init), then the slide in.
    void BeginTransitionIn() override;
    void MakeElements();
    bool AreElementsMade() const { return mElementsMade; }
    void HandleInput(cTkInputDevice* input) override { DispatchPlain(input, mSticks); }
    bool TransitionInStep(float dt) override;
    bool TransitionOutStep(float dt) override;
    void OnConfirm() override;
    void OnBack() override;
    void OnUp() override;
    void OnDown() override;
    void OnLeft() override { DecreaseOption(); }
    void OnRight() override { IncreaseOption(); }
    void OnExtra() override {}

    void DecreaseOption() { ChangeOption(false); }
    void IncreaseOption() { ChangeOption(true); }
    void RefreshCurrentOption();

    cOptionsList& GetList() { return mList; }
    cControlsHelpPage& GetHelpPage() { return mHelp; }
    const cOptionSettings& GetSettings() const { return mSettings; }

private:
    void ChangeOption(bool increase);

    cControlsHelpPage mHelp;
    cOptionsList mList;
    cUIMenuItem mRows[ROW_COUNT];
    cUIMenuItemDesc mRowDescs[ROW_COUNT];
    cOptionSettings mSettings;
    float mRememberedSepia = 0.0f;
    uint8_t mSepiaHeld = 0;                     // the tone was remembered in this opening
    uintptr_t mInitParameter = 0;               // Init's, for the layout page made later
    int32_t mInitControlType = 0;               // in force when Init ran: the texts' icons are made under it
    bool mElementsMade = false;
};

/*
===============================================================================

    cFrontEndOptionsPage

    The options group's page: the options list (cOptionsMenuList: its
    left, right and row changes reach the group as 23, 24 and 25, which
    call DecreaseOption, IncreaseOption and RefreshCurrentOption), six
    rows (the four settings, 854 the progress reset after a question, 801
    the credits), the footer with the row's help, raised for the two-line
    languages (1 and 3). The settings are read from the progress record
    at every opening. A volume row at its limit plays "MenuLock"; every
    other change "MenuMove".

===============================================================================
*/
class cFrontEndOptionsPage final : public cUIPage {
public:
    static constexpr int32_t ROW_COUNT = 6;
    static constexpr uint32_t TEXT_TITLE = 579;
    static constexpr uint32_t TEXT_RESET = 854;
    static constexpr uint32_t TEXT_CREDITS = 801;
    static constexpr int32_t LANGUAGE_FRENCH = 1;
    static constexpr int32_t LANGUAGE_GERMAN = 3;

    void Reset() override;
    void Update(float dt) override { cUIScreen::Update(dt); }
    void ReleaseResources() override { cUIPage::ReleaseResources(); }
    void Init(cScreenManager* owner, uintptr_t parameter) override;

    void DecreaseOption() { ChangeOption(false); }
    void IncreaseOption() { ChangeOption(true); }
    void RefreshCurrentOption();

    cOptionsMenuList& GetList() { return mList; }
    const cOptionSettings& GetSettings() const { return mSettings; }

private:
    void ChangeOption(bool increase);

    cOptionsMenuList mList;
    cUIMenuItem mRows[ROW_COUNT];
    cUIMenuItemDesc mRowDescs[ROW_COUNT];
    cOptionSettings mSettings;
};
