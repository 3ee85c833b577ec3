/*
 * Runs one leaderboard request at a time and keeps the downloaded rows in three views. Find,
 * Download and UploadScore each register a call result, note its call in mPendingCall and set
 * mState; the matching handler accepts an answer only if both still fit, then returns the state to
 * idle. A board must be found before downloads or uploads do anything. Row memory belongs to this
 * class and goes back to the heap that mpRowHeap selects.
 */
#include "toolkit/Game/Framework/Utilities/Steam/cSteamLeaderboard.h"

#include <cstdio>
#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "heaps/cHeap.h"
#include "platform/online/POnline.h"

using namespace VRDX;

// These strings become part of the board names, so changing one makes Find look up, or create, a
// different board.
const char* const cSteamLeaderboard::LEVEL_NAMES[LEVEL_COUNT] = {
    "thewoods", "graveyard", "suburbia", "drivein", "armybase", "secretlab",
    "level7",   "level8",    "level9",   "level10", "level11",  "level12",
};
const char* const cSteamLeaderboard::MODE_NAMES[MODE_COUNT] = {"free", "timed", "defense", "survival"};
const char* const cSteamLeaderboard::DIFFICULTY_NAMES[DIFFICULTY_COUNT] = {"casual", "normal", "extreme"};

// The persona into a row's name: cut to 63 bytes, never inside a UTF-8 sequence.
static void copyName(char* name, const char* persona) {
    const size_t room = sizeof(sLeaderboardRow::name) - 1;
    size_t length = strnlen(persona, room + 1);
    if (length > room) {
        length = room;
        // persona[length] is the first byte left out. If it continues a sequence, the cut moves
        // back to that sequence's first byte, which is left out too: a three-byte character
        // starting at byte 62 gives a name of 62 bytes.
        while (length > 0 && ((uint8_t)persona[length] & 0xC0) == 0x80) {
            length--;
        }
    }
    memcpy(name, persona, length);
    name[length] = 0;
}

cSteamLeaderboard::cSteamLeaderboard()
    : mFindResult(this, &cSteamLeaderboard::OnLeaderboardFound),
      mUploadResult(this, &cSteamLeaderboard::OnScoreUploaded),
      mDownloadResult(this, &cSteamLeaderboard::OnEntriesDownloaded) {
}

cSteamLeaderboard::~cSteamLeaderboard() {
    FreeViews();
}

bool cSteamLeaderboard::FormatBoardName(int32_t level, int32_t mode, int32_t difficulty, char* name) {
    if (level < 0 || level >= LEVEL_COUNT || mode < 0 || mode >= MODE_COUNT || difficulty < 0 ||
        difficulty >= DIFFICULTY_COUNT) {
        return false;
    }
    const int written = snprintf(name, BOARD_NAME_SIZE, "%s_%s_%s", LEVEL_NAMES[level], MODE_NAMES[mode],
                                 DIFFICULTY_NAMES[difficulty]);
    // snprintf returns the length it needed, so a result of BOARD_NAME_SIZE or more means the name
    // was cut.
    return written > 0 && (size_t)written < BOARD_NAME_SIZE;
}

// True says the name was valid, not that a request is pending: Find can still return without
// starting one.
bool cSteamLeaderboard::FindBoard(int32_t level, int32_t mode, int32_t difficulty) {
    char name[BOARD_NAME_SIZE];
    if (!FormatBoardName(level, mode, difficulty, name)) {
        return false;
    }
    Find(name);
    return true;
}

// Goes further than setting mState to 0, as the handlers are unregistered too. The row heap stays
// selected.
bool cSteamLeaderboard::Reset() {
    FreeViews();
    POnlineCallbacks::unregisterCallResult(&mFindResult);
    POnlineCallbacks::unregisterCallResult(&mUploadResult);
    POnlineCallbacks::unregisterCallResult(&mDownloadResult);
    mState = STATE_IDLE;
    mBoard = 0;
    mPendingCall = 0;
    return true;
}

// A row takes 72 bytes, so a full friends view of 1,024 rows needs 73,728. The memory is not
// initialised.
sLeaderboardRow* cSteamLeaderboard::AllocateRows(int32_t count) {
    const size_t bytes = (size_t)count * sizeof(sLeaderboardRow);
    return (sLeaderboardRow*)(mpRowHeap != nullptr ? mpRowHeap->Alloc(bytes) : PMemory::allocate(bytes));
}

// Copies handed out earlier by GetGlobal, GetFriends or GetAround still point at the freed rows
// and must not be used after this.
void cSteamLeaderboard::FreeView(sLeaderboardView* view) {
    if (view->rows != nullptr) {
        if (mpRowHeap != nullptr) {
            mpRowHeap->Free(view->rows);
        } else {
            PMemory::free(view->rows);
        }
    }
    view->rows = nullptr;
    view->count = 0;
    view->ready = false;
}

void cSteamLeaderboard::FreeViews() {
    FreeView(&mGlobal);
    FreeView(&mFriends);
    FreeView(&mAround);
}

void cSteamLeaderboard::SetRowHeap(cHeap* heap) {
    // Must come before the switch, because FreeView picks the heap to free to from mpRowHeap. A
    // download still pending allocates when its answer arrives, so it uses the new heap.
    FreeViews();
    mpRowHeap = heap;
}

void cSteamLeaderboard::ClearBoard() {
    if (mBoard != 0) {
        mBoard = 0;
        FreeViews();
    }
}

void cSteamLeaderboard::Find(const char* name) {
    POnlineUserStats* stats = POnline::userStats();
    if (stats == nullptr || name == nullptr) {
        return;
    }
    // The old board goes before the request is made, so HasBoard stays false until the new one is
    // found.
    ClearBoard();
    const POnlineCall call = stats->findOrCreateLeaderboard(name, POnlineUserStats::SORT_DESCENDING,
                                                            POnlineUserStats::DISPLAY_NUMERIC);
    if (call == 0) {
        return;
    }
    POnlineCallbacks::registerCallResult(&mFindResult, call);
    mPendingCall = call;
    mState = STATE_FINDING;
}

void cSteamLeaderboard::OnLeaderboardFound(const POnlineLeaderboardFound* result, bool ioFailure,
                                           POnlineCall call) {
    if (mState != STATE_FINDING || call != mPendingCall) {
        return;                                 // abandoned
    }
    mState = STATE_IDLE;
    mBoard = result->found != 0 && !ioFailure ? result->board : 0;
}

// Null while idle, finding or uploading, which is how a download answer is dropped after the
// caller set the state to 0.
sLeaderboardView* cSteamLeaderboard::PendingView() {
    switch (mState) {
    case STATE_GLOBAL:
        return &mGlobal;
    case STATE_AROUND:
        return &mAround;
    case STATE_FRIENDS:
        return &mFriends;
    default:
        return nullptr;
    }
}

void cSteamLeaderboard::Download(int32_t request, int32_t start, int32_t end, int32_t state, int64_t limit) {
    POnlineUserStats* stats = POnline::userStats();
    if (stats == nullptr || mBoard == 0 || mState != STATE_IDLE) {
        return;
    }
    sLeaderboardView* view = state == STATE_GLOBAL ? &mGlobal : state == STATE_AROUND ? &mAround : &mFriends;
    // Freed before the request goes out, so the view is empty and not ready even if no call could
    // be started.
    FreeView(view);
    const POnlineCall call = stats->downloadLeaderboardEntries(mBoard, request, start, end);
    if (call == 0) {
        return;
    }
    POnlineCallbacks::registerCallResult(&mDownloadResult, call);
    mPendingCall = call;
    // The limit arrives as 64 bits so that the range arithmetic cannot overflow. Ranks 0 to 10
    // give 11; a reversed range such as 10 to 0 gives -9, which becomes 0.
    mPendingLimit = limit < 0 ? 0 : limit > INT32_MAX ? INT32_MAX : (int32_t)limit;
    mState = state;
}

void cSteamLeaderboard::DownloadGlobal(int32_t first, int32_t last) {
    Download(POnlineUserStats::REQUEST_GLOBAL, first, last, STATE_GLOBAL, (int64_t)last - first + 1);
}

void cSteamLeaderboard::DownloadAroundUser(int32_t before, int32_t after) {
    Download(POnlineUserStats::REQUEST_AROUND_USER, before, after, STATE_AROUND, (int64_t)after - before + 1);
}

void cSteamLeaderboard::DownloadFriends() {
    Download(POnlineUserStats::REQUEST_FRIENDS, 0, 0, STATE_FRIENDS, FRIEND_ROW_LIMIT);
}

void cSteamLeaderboard::OnEntriesDownloaded(const POnlineLeaderboardScoresDownloaded* result, bool ioFailure,
                                            POnlineCall call) {
    sLeaderboardView* view = PendingView();
    if (view == nullptr || call != mPendingCall) {
        return;                                 // abandoned
    }
    // The view was emptied by Download, so after a failure it stays not ready.
    if (ioFailure) {
        mState = STATE_IDLE;
        return;
    }
    POnlineUserStats* stats = POnline::userStats();
    POnlineFriends* friends = POnline::friends();
    int32_t count = result->count < 0 ? 0 : result->count;
    // An answer of 20 entries to a request for ranks 0 to 10 is cut to 11 rows.
    if (count > mPendingLimit) {
        count = mPendingLimit;
    }
    sLeaderboardRow* rows = nullptr;
    if (count > 0 && stats != nullptr) {
        rows = AllocateRows(count);
    }
    int32_t filled = 0;
    while (rows != nullptr && filled < count) {
        POnlineLeaderboardEntry entry;
        if (!stats->getDownloadedLeaderboardEntry(result->entries, filled, &entry)) {
            // The rows filled so far are kept, and count then covers only those.
            break;
        }
        sLeaderboardRow& row = rows[filled];
        memset(&row, 0, sizeof(row));
        copyName(row.name, friends != nullptr ? friends->getFriendPersonaName(entry.user) : "");
        row.rank = entry.globalRank;
        row.score = entry.score;
        filled++;
    }
    view->rows = rows;
    view->count = filled;
    // Also releases rows that were allocated when the first entry could not be read.
    if (filled == 0) {
        FreeView(view);                         // no rows are kept for an empty view
    }
    // Set after FreeView, which clears it.
    view->ready = true;
    mState = STATE_IDLE;
}

void cSteamLeaderboard::UploadScore(int32_t score) {
    POnlineUserStats* stats = POnline::userStats();
    if (stats == nullptr || mBoard == 0 || mState != STATE_IDLE) {
        return;
    }
    const POnlineCall call = stats->uploadLeaderboardScore(mBoard, POnlineUserStats::UPLOAD_KEEP_BEST, score);
    if (call == 0) {
        return;
    }
    POnlineCallbacks::registerCallResult(&mUploadResult, call);
    mPendingCall = call;
    mState = STATE_UPLOADING;
}

// The outcome is not examined: the state returns to idle whether or not the score was accepted.
void cSteamLeaderboard::OnScoreUploaded(const POnlineLeaderboardScoreUploaded*, bool, POnlineCall call) {
    if (mState != STATE_UPLOADING || call != mPendingCall) {
        return;                                 // abandoned
    }
    mState = STATE_IDLE;
}
