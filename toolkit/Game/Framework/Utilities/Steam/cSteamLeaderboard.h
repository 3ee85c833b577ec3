#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/online/POnlineCallbacks.h"

class cHeap;

// A downloaded row: the persona name (always terminated), the global rank and the score.
struct sLeaderboardRow {
    char name[64];
    int32_t rank;
    int32_t score;
};

// One of the three views, as handed out: the rows stay owned by the leaderboard.
struct sLeaderboardView {
    sLeaderboardRow* rows;
    int32_t count;
    bool ready;
};

/*
===============================================================================

    cSteamLeaderboard

    One leaderboard of numeric scores, higher first, per level, game mode
    and difficulty ("graveyard_timed_normal"). Find looks the board up
    (creating it when missing); with a board held, the three views
    (the global ranks, the ranks around the user, the user's friends) can
    be downloaded and the user's score uploaded, keeping the best.

    Every request answers later, inside POnline::runCallbacks; one runs
    at a time. The state (the first field) says what is pending:

        0 idle, 1 finding, 2 global, 3 around the user, 4 friends,
        5 uploading

    Downloads and the upload need the services, a board and state 0;
    otherwise they do nothing. Find always goes: it drops the board held
    and its views first. A caller abandons a pending request by setting
    the state to 0; the late answer is then dropped.

    A download frees its view first. Its answer fills the view with at
    most the rows the request can return (the range's size; 1,024 for
    friends), each name the persona cut to 63 bytes at a UTF-8 boundary,
    and marks it ready, also with no rows or when the rows could not be
    allocated. A failed find leaves no board, and the views of earlier
    downloads stay until the next download of the same view.

    Board names come from tables of 12 levels, 4 modes (0 free, 1 timed,
    2 defense, 3 survival) and 3 difficulties; FormatBoardName answers
    false outside them, and FindBoard then makes no Find.

        board.FindBoard(1, 1, 1);               // graveyard_timed_normal
        ...                                     // frames pass: state 1, then 0
        if (board.HasBoard()) { board.DownloadGlobal(0, 10); }
        ...
        if (board.IsGlobalReady()) { board.GetGlobal(&view); }

    Main thread only.

===============================================================================
*/
class cSteamLeaderboard {
public:
    enum eState : int32_t {
        STATE_IDLE = 0,
        STATE_FINDING = 1,
        STATE_GLOBAL = 2,
        STATE_AROUND = 3,
        STATE_FRIENDS = 4,
        STATE_UPLOADING = 5,
    };
    static const int32_t LEVEL_COUNT = 12;
    static const int32_t MODE_COUNT = 4;
    static const int32_t DIFFICULTY_COUNT = 3;
    static const char* const LEVEL_NAMES[LEVEL_COUNT];
    static const char* const MODE_NAMES[MODE_COUNT];
    static const char* const DIFFICULTY_NAMES[DIFFICULTY_COUNT];
    static const size_t BOARD_NAME_SIZE = 128;
    static const int32_t FRIEND_ROW_LIMIT = 1024;

    // What is pending; callers may set it to 0 to abandon a request.
    int32_t mState = STATE_IDLE;

    cSteamLeaderboard();
    ~cSteamLeaderboard();                       // frees the rows
    cSteamLeaderboard(const cSteamLeaderboard&) = delete;
    cSteamLeaderboard& operator=(const cSteamLeaderboard&) = delete;

    // "<level>_<mode>_<difficulty>" into name (BOARD_NAME_SIZE bytes); false outside the tables.
    static bool FormatBoardName(int32_t level, int32_t mode, int32_t difficulty, char* name);
    // Find of that board; false (and no Find) outside the tables.
    bool FindBoard(int32_t level, int32_t mode, int32_t difficulty);

    bool Reset();                               // state 0, no board, empty views; true
    void FreeViews();
    void ClearBoard();
    void Find(const char* name);
    bool HasBoard() const { return mBoard != 0; }
    uint64_t GetBoard() const { return mBoard; }
    int32_t GetState() const { return mState; }

    void DownloadGlobal(int32_t first, int32_t last);  // ranks first..last
    void DownloadAroundUser(int32_t before, int32_t after);   // the user's rank + before .. + after
    void DownloadFriends();
    void UploadScore(int32_t score);

    bool IsGlobalReady() const { return mGlobal.ready; }
    bool IsFriendsReady() const { return mFriends.ready; }
    bool IsAroundReady() const { return mAround.ready; }
    void GetGlobal(sLeaderboardView* view) const { *view = mGlobal; }
    void GetFriends(sLeaderboardView* view) const { *view = mFriends; }
    void GetAround(sLeaderboardView* view) const { *view = mAround; }

    // Rows come from this heap instead of the engine heap (null: the engine heap again); the views are
    // freed first.
    void SetRowHeap(cHeap* heap);

    void OnLeaderboardFound(const VRDX::POnlineLeaderboardFound* result, bool ioFailure,
                            VRDX::POnlineCall call);
    void OnEntriesDownloaded(const VRDX::POnlineLeaderboardScoresDownloaded* result, bool ioFailure,
                             VRDX::POnlineCall call);
    void OnScoreUploaded(const VRDX::POnlineLeaderboardScoreUploaded* result, bool ioFailure,
                         VRDX::POnlineCall call);

private:
    void FreeView(sLeaderboardView* view);
    sLeaderboardView* PendingView();
    void Download(int32_t request, int32_t start, int32_t end, int32_t state, int64_t limit);
    sLeaderboardRow* AllocateRows(int32_t count);

    uint64_t mBoard = 0;
    sLeaderboardView mGlobal{};
    sLeaderboardView mFriends{};
    sLeaderboardView mAround{};
    VRDX::POnlineHandler<cSteamLeaderboard, VRDX::POnlineLeaderboardFound> mFindResult;
    VRDX::POnlineHandler<cSteamLeaderboard, VRDX::POnlineLeaderboardScoreUploaded> mUploadResult;
    VRDX::POnlineHandler<cSteamLeaderboard, VRDX::POnlineLeaderboardScoresDownloaded> mDownloadResult;
    VRDX::POnlineCall mPendingCall = 0;         // the call the state waits for
    int32_t mPendingLimit = 0;                  // the rows the pending download can return
    cHeap* mpRowHeap = nullptr;
};
