#pragma once

#include <cstdint>

#include "game/ui/elements/cUIText.h"
#include "game/ui/frontend/cMenuListPanels.h"
#include "game/ui/screens/cUIMenu.h"
#include "game/ui/screens/cUIPage.h"

/*
===============================================================================

    cMenuPage

    The front-end pages that are plain menus: a title, a footer help text
    and a vertical list of rows. A row is {text number, message, target
    row}: with message 32768 (jump) its parameter is the group record of
    the screen manager's table row it names (the group's id by address);
    any other message goes with parameter 0.

    Init, in this order: the page set-up with the title, the list set up
    with the page's owner as its owner, the rows filled (IsRowLocked marks
    the locked ones), the list added as a child and the footer as an
    element, the list marked active, the footer text set. Every opening
    rebuilds the rows and the highlight starts on the first.

    Confirming a row is the list's (cUIListScreen): "MenuConfirm" and the
    row's message to the owner, "MenuLock" on a locked row.

        cMainMenuPage page;
        page.Reset();
        page.Init(manager, 0);

===============================================================================
*/
struct cMenuRow {
    uint32_t text;                              // string number
    uint32_t message;                           // 32768: jump to targetRow's group
    int32_t targetRow;                          // a row of the screen manager's table (jumps only)
};

class cMenuPage : public cUIPage {
public:
    static constexpr int32_t MAX_ROWS = 6;

    void Init(cScreenManager* owner, uintptr_t parameter) override;

    cUIListScreen& GetList() { return mList; }
    const cUIMenuItem& GetRow(int32_t row) const { return mRows[row]; }
    int32_t GetRowCount() const { return mRowCount; }
    uint32_t GetTitleText() const { return mTitleText; }
    uint32_t GetFooterText() const { return mFooterText; }

protected:
    cMenuPage(cUIListScreen& list, uint32_t title, uint32_t footer, const cMenuRow* rows, int32_t count)
        : mList(list), mTitleText(title), mFooterText(footer), mpRowTable(rows), mRowCount(count) {}

    virtual bool IsRowLocked(int32_t row) const {
        (void)row;
        return false;
    }

    cUIListScreen& mList;
    uint32_t mTitleText;
    uint32_t mFooterText;
    const cMenuRow* mpRowTable;
    int32_t mRowCount;
    cUIMenuItem mRows[MAX_ROWS];
    cUIMenuItemDesc mRowDescs[MAX_ROWS];
};

/*
===============================================================================

    cMainMenuPage

    Rows: play (500), rewards (387), leaderboards (234), options (452),
    controls (210), quit (528, message 50). Every opening sets the game's
    difficulty to normal (1), so the choosers start from normal.

    Notify: 50 opens the group's dialog with the quit question (545, two
    choices); its first answer (47) sets the game's quit request, which
    ends the program; the second (48) and every other message go to the
    standard Notify. Left jumps to the developer level list only while
    the developer level-select switch is on.

===============================================================================
*/
class cMainMenuPage final : public cMenuPage {
public:
    static constexpr uint32_t TEXT_TITLE = 548;
    static constexpr uint32_t TEXT_FOOTER = 762;
    static constexpr uint32_t TEXT_QUIT_QUESTION = 545;
    static constexpr int32_t DIFFICULTY_NORMAL = 1;
    static constexpr int32_t ROW_COUNT = 6;
    static const cMenuRow ROWS[ROW_COUNT];

    cMainMenuPage() : cMenuPage(mOwnList, TEXT_TITLE, TEXT_FOOTER, ROWS, ROW_COUNT) {}

    void Reset() override;
    void Update(float) override {}
    void ReleaseResources() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Notify(uint32_t message, uintptr_t parameter) override;
    void OnLeft() override;

private:
    cUIListScreen mOwnList;
};

/*
===============================================================================

    cMedalTotalsPanel, cPlayMenuPage

    Rows: levels (465), challenges (334), tutorials (211). The page holds
    a medal totals panel (a slide screen answering Show with the list's
    current row), set before the page opens (SetTotalsPanel; without one
    nothing is shown): Init starts it and adds it as a child after the
    footer, and every input step shows the totals of the highlighted row.

===============================================================================
*/
class cMedalTotalsPanel : public cUISlideScreen {
public:
    using cUISlideScreen::Show;
    // The totals of a play menu row: 0 levels, 1 challenges, 2 tutorials (hidden).
    virtual void Show(int32_t item) = 0;
};

class cPlayMenuPage final : public cMenuPage {
public:
    static constexpr uint32_t TEXT_TITLE = 571;
    static constexpr uint32_t TEXT_FOOTER = 845;
    static constexpr int32_t ROW_COUNT = 3;
    static const cMenuRow ROWS[ROW_COUNT];

    cPlayMenuPage() : cMenuPage(mOwnList, TEXT_TITLE, TEXT_FOOTER, ROWS, ROW_COUNT) {}

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice* input) override;

    void SetTotalsPanel(cMedalTotalsPanel* panel) { mpTotals = panel; }
    cMedalTotalsPanel* GetTotalsPanel() const { return mpTotals; }

private:
    cUIListScreen mOwnList;
    cMedalTotalsPanel* mpTotals = nullptr;
};

/*
===============================================================================

    cRewardsMenuPage

    Rows: colour filters (91), gallery (38), biographies (376), music
    (74). A prompt (487, gTextStylePrompt, centred at 320, 320) is made
    hidden; it shows once the page has arrived and hides the moment the
    page starts to leave.

===============================================================================
*/
class cRewardsMenuPage final : public cMenuPage {
public:
    static constexpr uint32_t TEXT_TITLE = 198;
    static constexpr uint32_t TEXT_FOOTER = 428;
    static constexpr uint32_t TEXT_ARRIVED = 487;
    static constexpr float ARRIVED_X = 320.0f;
    static constexpr float ARRIVED_Y = 320.0f;
    static constexpr int32_t ROW_COUNT = 4;
    static const cMenuRow ROWS[ROW_COUNT];

    cRewardsMenuPage() : cMenuPage(mOwnList, TEXT_TITLE, TEXT_FOOTER, ROWS, ROW_COUNT) {}

    void Init(cScreenManager* owner, uintptr_t parameter) override;
    bool TransitionInStep(float dt) override;
    bool TransitionOutStep(float dt) override;

    const cUIText& GetArrivedText() const { return mArrived; }

private:
    cUIListScreen mOwnList;
    cUIText mArrived;
};

/*
===============================================================================

    cMultiplayerMenuPage

    Rows: co-operative (36) and versus (927) level choosers.

===============================================================================
*/
class cMultiplayerMenuPage final : public cMenuPage {
public:
    static constexpr uint32_t TEXT_TITLE = 350;
    static constexpr uint32_t TEXT_FOOTER = 641;
    static constexpr int32_t ROW_COUNT = 2;
    static const cMenuRow ROWS[ROW_COUNT];

    cMultiplayerMenuPage() : cMenuPage(mOwnList, TEXT_TITLE, TEXT_FOOTER, ROWS, ROW_COUNT) {}

    void Reset() override;

private:
    cUIListScreen mOwnList;
};

/*
===============================================================================

    cColourFilterPage

    Six filters (884, 364, 784, 375, 777, 218) with messages 0 to 5, on
    the colour-filter list (its confirm applies the filter, the page
    stays). Rows 0 to 4 are locked unless their unlock byte (the record's
    five bytes from offset 548) is set or the developer rewards switch is
    on; row 5 never is. Without a progress record rows 0 to 4 are locked.

===============================================================================
*/
class cColourFilterPage final : public cMenuPage {
public:
    static constexpr uint32_t TEXT_TITLE = 572;
    static constexpr uint32_t TEXT_FOOTER = 245;
    static constexpr int32_t ROW_COUNT = 6;
    static constexpr int32_t LOCKABLE_ROWS = 5;
    static const cMenuRow ROWS[ROW_COUNT];

    cColourFilterPage() : cMenuPage(mOwnList, TEXT_TITLE, TEXT_FOOTER, ROWS, ROW_COUNT) {}

protected:
    bool IsRowLocked(int32_t row) const override;

private:
    cColourFilterList mOwnList;
};
