#pragma once

#include <cstddef>
#include <cstdint>

#include "game/ui/elements/cUIAnimatedImage.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIPage.h"

class cFrontEndGameLink;
class cSteamLeaderboard;
class cUIResources;
struct sLeaderboardView;

// The leaderboard the player picked: what the filter panel publishes when it is confirmed and the leaderboard
// screen reads when it opens. One for the program, held by the leaderboard page.
struct cLeaderboardSelection {
    int32_t level = 0;                          // 0..11
    int32_t mode = 0;                           // 0 free, 1 timed, 2 defense, 3 survival
    int32_t difficulty = 1;                     // 1 normal, 2 extreme
};

namespace LeaderboardText {

// A persona name (UTF-8, at most bytes long or up to its terminator) as UTF-16 into out: invalid or cut
// sequences become U+FFFD, characters past the basic plane a surrogate pair; at most capacity - 1 units and
// the terminator (a pair that would not fit is left out). Answers the units written.
int32_t DecodePersonaName(const char* utf8, size_t bytes, char16_t* out, int32_t capacity);
// "%i" of value into out (capacity units, the terminator included), with "," between groups of three digits
// when separators is set.
void FormatNumber(char16_t* out, int32_t capacity, int32_t value, bool separators);

} // namespace LeaderboardText

/*
===============================================================================

    cLeaderboardFilterPanel

    Where the player picks a leaderboard: three lines (level 0..11, mode
    0..3, difficulty 1..2) with a caption and a value each. Up and down
    choose the line, wrapping, without a sound; left and right change its
    value, wrapping, with "MenuMove". Confirm plays "MenuConfirm", writes
    the choice into the shared selection and sends 40; back plays
    "MenuBack" and sends 21. The selected value is highlighted and framed
    by the two arrows, which hide while a transition begins and pulse
    again once the panel is not arriving.

        panel.SetSelection(&selection);
        panel.SetImages(&resources);
        panel.Init(manager, 0);

===============================================================================
*/
class cLeaderboardFilterPanel final : public cUIScreen {
public:
    static constexpr int32_t LINE_COUNT = 3;
    static constexpr int32_t LEVEL_COUNT = 12;
    static constexpr int32_t MODE_COUNT = 4;
    static constexpr int32_t FIRST_DIFFICULTY = 1;
    static constexpr int32_t LAST_DIFFICULTY = 2;
    static constexpr uint32_t LEVEL_TEXTS[LEVEL_COUNT] = {338, 532, 539, 564, 652, 794, 576, 31, 457, 484, 918, 392};
    static constexpr uint32_t MODE_TEXTS[MODE_COUNT] = {665, 757, 291, 197};
    static constexpr uint32_t DIFFICULTY_TEXTS[LAST_DIFFICULTY + 1] = {0, 748, 890};
    static constexpr uint32_t CAPTIONS[LINE_COUNT] = {219, 439, 867};
    static constexpr uint32_t FIRST_VALUES[LINE_COUNT] = {637, 142, 895};    // until the first refresh
    static constexpr float CAPTION_Y[LINE_COUNT] = {120.0f, 190.0f, 260.0f};
    static constexpr float VALUE_OFFSET_Y = 20.0f;
    static constexpr float ARROW_SIZE = 16.0f;
    static constexpr float ARROW_GAP = 15.0f;
    static constexpr float ARROW_PULSE = 1.5f;

    void SetSelection(cLeaderboardSelection* selection) { mpSelection = selection; }
    void SetImages(const cUIResources* images) { mpImages = images; }

    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void HandleInput(cTkInputDevice* input) override { DispatchCharacters(input, mSticks); }
    void BeginTransitionIn() override;
    void BeginTransitionOut() override;
    void OnConfirm() override;
    void OnBack() override;
    void OnUp() override;
    void OnDown() override;
    void OnLeft() override;
    void OnRight() override;
    void Refresh() override;

    int32_t GetLine() const { return mLine; }
    int32_t GetLevel() const { return mLevel; }
    int32_t GetMode() const { return mMode; }
    int32_t GetDifficulty() const { return mDifficulty; }
    const cUIText& GetValue(int32_t line) const { return mValues[line]; }
    const cUIImage& GetArrow(int32_t i) const { return mArrows[i & 1]; }

private:
    void StepValue(int32_t by);
    void ShowArrows(bool shown);

    cUIText mCaptions[LINE_COUNT];
    cUIText mValues[LINE_COUNT];
    cUIImage mArrows[2];
    int32_t mLine = 0;
    int32_t mLevel = 0;
    int32_t mMode = 0;
    int32_t mDifficulty = FIRST_DIFFICULTY;
    cLeaderboardSelection* mpSelection = nullptr;
    const cUIResources* mpImages = nullptr;
};

/*
===============================================================================

    cLeaderboardScreen

    Ten rows (rank, name, score) of the selected leaderboard in one of
    three views (0 global, 1 friends, 2 around the player), with the
    board's level, mode and difficulty and the view between two arrows.
    It slides in and out (cUISlideScreen).

    While it is active, one step of its request state machine runs each
    update: 1 builds "<level>_<mode>_<difficulty>" and finds the board, 2
    waits for the board (busy image shown), 3 picks the view's download
    (4 global ranks 0..10, 6 around the player -4..+5, 8 friends), the
    odd states wait for that view, 10 fills the rows, 0 is idle (busy
    image hidden). Left and right change the view (wrapping, "MenuMove"),
    clear the rows and start again at 1, also while a download is under
    way. Back plays "MenuBack" and sends 22 to the page. Rows past the
    view's count read "...". Without a leaderboard the screen waits in 2.

        screen.SetSelection(&selection);
        screen.SetGame(&link);
        screen.Init(manager, 0);

===============================================================================
*/
class cLeaderboardScreen final : public cUISlideScreen {
public:
    enum eRequest : int32_t {
        REQUEST_IDLE = 0,
        REQUEST_FIND = 1,
        REQUEST_WAIT_BOARD = 2,
        REQUEST_PICK = 3,
        REQUEST_GLOBAL = 4,
        REQUEST_WAIT_GLOBAL = 5,
        REQUEST_AROUND = 6,
        REQUEST_WAIT_AROUND = 7,
        REQUEST_FRIENDS = 8,
        REQUEST_WAIT_FRIENDS = 9,
        REQUEST_FILL = 10,
    };
    enum eView : int32_t { VIEW_GLOBAL = 0, VIEW_FRIENDS = 1, VIEW_AROUND = 2, VIEW_COUNT = 3 };
    static constexpr int32_t ROW_COUNT = 10;
    static constexpr int32_t TEXT_UNITS = 64;
    static constexpr uint32_t VIEW_TEXTS[VIEW_COUNT] = {162, 607, 372};
    static constexpr int32_t GLOBAL_FIRST = 0;
    static constexpr int32_t GLOBAL_LAST = 10;
    static constexpr int32_t AROUND_BEFORE = -4;
    static constexpr int32_t AROUND_AFTER = 5;
    static constexpr float VIEW_X = 320.0f;
    static constexpr float VIEW_Y = 100.0f;
    static constexpr float BUSY_X = 576.0f;
    static constexpr float BUSY_Y = 416.0f;
    static constexpr float BUSY_SIZE = 64.0f;
    static constexpr int32_t BUSY_FRAMES = 8;
    static constexpr float BUSY_FRAME_TIME = 0.033f;
    static constexpr const char16_t* EMPTY_ROW = u"...";

    void SetSelection(const cLeaderboardSelection* selection) { mpSelection = selection; }
    void SetGame(cFrontEndGameLink* game) { mpGame = game; }
    void SetImages(const cUIResources* images) { mpImages = images; }

    void Update(float dt) override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void OnBack() override;
    void OnLeft() override;
    void OnRight() override;

    void RefreshViewLabel();
    void FillRows();
    void ClearRows();

    int32_t GetRequest() const { return mRequest; }
    int32_t GetView() const { return mView; }
    const cUIText& GetRank(int32_t row) const { return mRows[row].texts[0]; }
    const cUIText& GetName(int32_t row) const { return mRows[row].texts[1]; }
    const cUIText& GetScore(int32_t row) const { return mRows[row].texts[2]; }
    const cUIText& GetViewLabel() const { return mViewLabel; }
    const cUIText& GetLevelLabel() const { return mLevelLabel; }
    const cUIText& GetModeLabel() const { return mModeLabel; }
    const cUIText& GetDifficultyLabel() const { return mDifficultyLabel; }
    const cUIAnimatedImage& GetBusy() const { return mBusy; }
    const cUIImage& GetArrow(int32_t i) const { return mArrows[i & 1]; }

private:
    struct cRow {
        cUIText texts[3];                       // rank, name, score
        char16_t buffers[3][TEXT_UNITS];
    };

    void StepRequest(cSteamLeaderboard* board);
    void ChangeView(int32_t by);
    void SetLabel(cUIText& label, char16_t* buffer, uint32_t text);
    void RefreshBoardLabels();
    bool ViewOf(const cSteamLeaderboard& board, sLeaderboardView* view) const;

    cUIImage mArrows[2];
    cUIText mLevelLabel;
    char16_t mLevelBuffer[TEXT_UNITS] = {};
    cUIText mViewLabel;
    char16_t mViewBuffer[TEXT_UNITS] = {};
    cRow mRows[ROW_COUNT] = {};
    cUIText mDifficultyLabel;
    char16_t mDifficultyBuffer[TEXT_UNITS] = {};
    cUIText mModeLabel;
    char16_t mModeBuffer[TEXT_UNITS] = {};
    cUIAnimatedImage mBusy;
    int32_t mRequest = REQUEST_IDLE;
    int32_t mLevel = 0;
    int32_t mMode = 0;
    int32_t mDifficulty = 1;
    int32_t mView = VIEW_GLOBAL;
    const cLeaderboardSelection* mpSelection = nullptr;
    cFrontEndGameLink* mpGame = nullptr;
    const cUIResources* mpImages = nullptr;
};

/*
===============================================================================

    cLeaderboardPage

    The leaderboard group's page (title text 416): it opens on the
    filter panel; the panel's 40 slides the leaderboard screen in
    (forward), the screen's 22 slides the panel back (back). The shown
    sub-screen leaves first; once every child is still, CompleteSwitch
    releases it and starts the other. The page holds the shared
    selection.

        page.SetGame(&link);
        page.SetImages(&resources);
        groups.leaderboard.SetFirstScreen(&page);

===============================================================================
*/
class cLeaderboardPage final : public cUIPage {
public:
    static constexpr uint32_t TEXT_TITLE = 416;
    static constexpr int32_t SCREEN_FILTER = 0;
    static constexpr int32_t SCREEN_BOARD = 1;

    cLeaderboardPage();

    void SetGame(cFrontEndGameLink* game) { mScreen.SetGame(game); }
    void SetImages(const cUIResources* images);

    void Reset() override;
    void Update(float dt) override;
    void ReleaseResources() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Notify(uint32_t message, uintptr_t parameter) override;

    void CompleteSwitch(int32_t index);

    bool IsSwitching() const { return mSwitching != 0; }
    int32_t GetShown() const { return mShown; }
    const cLeaderboardSelection& GetSelection() const { return mSelection; }
    cLeaderboardFilterPanel& GetPanel() { return mPanel; }
    cLeaderboardScreen& GetScreen() { return mScreen; }

private:
    uint8_t mSwitching = 0;
    cLeaderboardFilterPanel mPanel;
    cLeaderboardScreen mScreen;
    int32_t mShown = SCREEN_FILTER;
    int32_t mTarget = SCREEN_FILTER;
    cUIScreen* mScreens[2] = {};
    cLeaderboardSelection mSelection;
};
