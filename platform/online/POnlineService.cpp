/*
 * Answers online requests from the store. Statistics, board finds, downloads and uploads do their
 * work at once, but queue an answer that a later runCallbacks pass delivers through
 * POnlineCallbacks; achievements and remote files answer directly by return value. A queued answer
 * carries its record and, for downloads, its rows, which can be read only while it is being
 * delivered. The faults in mMemory bend these answers, and its counters record the calls.
 */
#include "platform/online/POnlineService.h"

#include <cstring>

namespace VRDX {

// mMemory gets the address of mStore, so what is filled in through it is what the requests below
// read.
POnlineService::POnlineService() : mMemory(&mStore) {
}

POnlineService::~POnlineService() = default;

bool POnlineService::openLocal(const std::string& folder, const std::string& seedFolder,
                               const char* userName) {
    if (!mStore.openFolder(folder, seedFolder)) {
        return false;
    }
    mStore.setUser(userName);
    return true;
}

void POnlineService::openMemory() {
    mStore.setUser("player");
}

POnlineService::Answer* POnlineService::queue(int32_t id, POnlineCall call) {
    Answer& answer = mAnswers.emplace_back();
    answer.id = id;
    answer.call = call;
    answer.ioFailure = false;
    // Due in the next pass at the earliest: a request made at pass 5 is due at 6, or at 8 with
    // latePumps 2. A handler that starts a request during pass 6 gets 7, so the delivery loop
    // cannot run on through its own follow-ups.
    answer.due = mPasses + 1 + (uint64_t)(mMemory.faults.latePumps > 0 ? mMemory.faults.latePumps : 0);
    // Fields that a request leaves unset read as 0, which the failure paths rely on: found,
    // success and the entries handle then say that there is nothing.
    memset(&answer.data, 0, sizeof(answer.data));
    return &answer;
}

// Uses up one injected failure. Only accepted board calls ask, so refused calls and statistics
// requests leave the count as it is.
bool POnlineService::takeIoFailure() {
    if (mMemory.faults.ioFailures <= 0) {
        return false;
    }
    mMemory.faults.ioFailures--;
    return true;
}

void POnlineService::runCallbacks(bool (*stop)()) {
    mPasses++;
    // Answers leave strictly in queue order: one not yet due also holds back those behind it, even
    // if they are due. stop is asked before each delivery, and whatever it holds back stays queued
    // for the next pass.
    while (!mAnswers.empty() && mAnswers.front().due <= mPasses && !stop()) {
        // Taken off the queue before delivery, because a handler may queue new requests and change
        // mAnswers meanwhile.
        const Answer answer = std::move(mAnswers.front());
        mAnswers.pop_front();
        // Noted before delivery, so the receiver of this answer can already call getAchievement.
        // The whole 64-bit id is compared: an answer with high bits set or another application
        // does not count.
        if (answer.id == POnlineUserStatsReceived::ID &&
            answer.data.stats.gameId == (uint64_t)POnline::APP_ID &&
            answer.data.stats.result == ONLINE_RESULT_OK) {
            mStatsArrived = true;
        }
        mpDelivering = &answer;
        const bool delivered =
            POnlineCallbacks::deliver(answer.id, answer.call, &answer.data, answer.ioFailure);
        mpDelivering = nullptr;
        (delivered ? mMemory.counters.delivered : mMemory.counters.dropped)++;
    }
}

// ---- POnlineUser ----

bool POnlineService::isLoggedOn() {
    return !mMemory.faults.loggedOff;
}

uint64_t POnlineService::getUserId() {
    return mStore.getUserId();
}

// ---- POnlineUserStats ----

bool POnlineService::requestCurrentStats() {
    mMemory.counters.requestStats++;
    if (!isLoggedOn() || mMemory.faults.refuseCalls) {
        return false;
    }
    // Call handle 0 sends the answer to every callback registered for the id instead of to one
    // call result.
    Answer* answer = queue(POnlineUserStatsReceived::ID, 0);
    const uint32_t app = mMemory.faults.statsAppId != 0 ? mMemory.faults.statsAppId : POnline::APP_ID;
    answer->data.stats.gameId = ((uint64_t)mMemory.faults.statsHighBits << 32) | app;
    answer->data.stats.result = mMemory.faults.statsResult;
    answer->data.stats.user = mStore.getUserId();
    return true;
}

bool POnlineService::getAchievement(const char* name, bool* achieved) {
    mMemory.counters.getAchievement++;
    // Refused until a matching, successful statistics answer has gone through runCallbacks;
    // setAchievement has no such condition.
    if (!mStatsArrived || !POnlineText::isAchievementName(name) || achieved == nullptr) {
        return false;
    }
    *achieved = mStore.hasAchievement(name);
    return true;
}

bool POnlineService::setAchievement(const char* name) {
    mMemory.counters.setAchievement++;
    if (!POnlineText::isAchievementName(name)) {
        return false;
    }
    mStore.setAchievement(name);
    return true;
}

bool POnlineService::storeStats() {
    mMemory.counters.storeStats++;
    // The fault is copied to the store right before each write, so switching it takes effect from
    // the next one.
    mStore.setFailWrites(mMemory.faults.failWrites);
    return mStore.storeAchievements();
}

POnlineCall POnlineService::findOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) {
    mMemory.counters.finds++;
    if (mMemory.faults.refuseCalls || name == nullptr) {
        return 0;
    }
    const POnlineCall call = mNextCall++;
    Answer* answer = queue(POnlineLeaderboardFound::ID, call);
    answer->ioFailure = takeIoFailure();
    // Any other sort or display is still answered, but with board 0 and found 0, as for a missing
    // board.
    if (!answer->ioFailure && !mMemory.faults.missingBoards && sort == SORT_DESCENDING &&
        display == DISPLAY_NUMERIC) {
        answer->data.found.board = mStore.findBoard(name);
        answer->data.found.found = answer->data.found.board != 0 ? 1 : 0;
    }
    return call;
}

POnlineCall POnlineService::downloadLeaderboardEntries(uint64_t board, int32_t request, int32_t start,
                                                       int32_t end) {
    mMemory.counters.downloads++;
    const POnlineBoard* rows = mStore.getBoard(board);
    if (mMemory.faults.refuseCalls || rows == nullptr || request < REQUEST_GLOBAL ||
        request > REQUEST_FRIENDS) {
        return 0;
    }
    const POnlineCall call = mNextCall++;
    Answer* answer = queue(POnlineLeaderboardScoresDownloaded::ID, call);
    answer->data.downloaded.board = board;
    answer->ioFailure = takeIoFailure();
    if (answer->ioFailure) {
        return call;
    }
    std::vector<POnlineLeaderboardEntry>& entries = answer->entries;
    // The rank comes from the index in the whole board, so friends' rows keep their global ranks,
    // with gaps. Rows are copied now; uploads made before delivery do not alter them.
    auto take = [&](size_t index) {
        const POnlineBoard::Row& row = rows->getRow(index);
        entries.push_back({mStore.idOf(rows->getName(row)), (int32_t)(index + 1), row.score, 0});
    };
    size_t begin = 0;
    size_t stop = 0;
    if (request == REQUEST_GLOBAL) {
        rows->globalRange(start, end, &begin, &stop);
    } else if (request == REQUEST_AROUND_USER) {
        // Here start and end are offsets from the user's rank: at rank 5, -2 and 2 ask for ranks 3
        // to 7, which are indexes 2 to 6.
        rows->aroundUser(mStore.getUserName(), start, end, &begin, &stop);
    } else {
        // Friends ignore start and end; begin and stop stay 0, so the loop below adds nothing.
        for (size_t i = 0; i < rows->getCount(); i++) {
            if (mStore.isFriendOrUser(rows->getName(rows->getRow(i)))) {
                take(i);
            }
        }
    }
    for (size_t i = begin; i < stop; i++) {
        take(i);
    }
    answer->data.downloaded.entries = mNextEntries++;
    // Summed in 64 bits so that a large extraEntries cannot overflow before the cut to INT32_MAX.
    // With 3 rows and extraEntries 2 the answer claims 5, but reading index 3 or 4 returns false.
    const int64_t claimed =
        (int64_t)entries.size() + (mMemory.faults.extraEntries > 0 ? mMemory.faults.extraEntries : 0);
    answer->data.downloaded.count = claimed > INT32_MAX ? INT32_MAX : (int32_t)claimed;
    return call;
}

bool POnlineService::getDownloadedLeaderboardEntry(uint64_t entries, int32_t index,
                                                   POnlineLeaderboardEntry* entry) {
    // The handle must belong to the answer being delivered now; one kept from an earlier download
    // is refused.
    if (mpDelivering == nullptr || mpDelivering->id != POnlineLeaderboardScoresDownloaded::ID ||
        entries == 0 || mpDelivering->data.downloaded.entries != entries || index < 0 ||
        (size_t)index >= mpDelivering->entries.size() || entry == nullptr) {
        return false;
    }
    *entry = mpDelivering->entries[(size_t)index];
    return true;
}

POnlineCall POnlineService::uploadLeaderboardScore(uint64_t board, int32_t method, int32_t score) {
    mMemory.counters.uploads++;
    POnlineBoard* rows = mStore.getBoard(board);
    if (mMemory.faults.refuseCalls || rows == nullptr ||
        (method != UPLOAD_KEEP_BEST && method != UPLOAD_FORCE_UPDATE)) {
        return 0;
    }
    const POnlineCall call = mNextCall++;
    Answer* answer = queue(POnlineLeaderboardScoreUploaded::ID, call);
    POnlineLeaderboardScoreUploaded& uploaded = answer->data.uploaded;
    uploaded.board = board;
    uploaded.score = score;
    answer->ioFailure = takeIoFailure();
    if (answer->ioFailure) {
        return call;
    }
    const POnlineBoard::Upload upload = rows->upload(mStore.getUserName(), score, method == UPLOAD_KEEP_BEST);
    mStore.setFailWrites(mMemory.faults.failWrites);
    // The row is already changed in memory when the board is saved, so a failed save takes it back
    // at once, before another upload could move the indexes undo relies on. An unchanged board is
    // not written: a keep-best 900 against a held 1200 still reports success, with changed 0 and
    // both ranks equal.
    if (upload.changed && !mStore.saveBoard(board)) {
        rows->undo(upload);
        uploaded.previousRank = upload.previousRank;
        uploaded.newRank = upload.previousRank;
        return call;                            // success 0: the board is as it was
    }
    uploaded.success = 1;
    uploaded.changed = upload.changed ? 1 : 0;
    uploaded.newRank = upload.newRank;
    uploaded.previousRank = upload.previousRank;
    return call;
}

// ---- POnlineFriends ----

const char* POnlineService::getFriendPersonaName(uint64_t user) {
    return mStore.personaOf(user);
}

// ---- POnlineUtils ----

uint32_t POnlineService::getAppId() {
    return POnline::APP_ID;
}

void POnlineService::setOverlayNotificationPosition(int32_t) {
}

// ---- POnlineRemoteStorage ----

bool POnlineService::fileWrite(const char* name, const void* data, uint32_t size) {
    mMemory.counters.fileWrites++;
    mStore.setFailWrites(mMemory.faults.failWrites);
    return mStore.writeRemote(name, data, size);
}

int32_t POnlineService::fileRead(const char* name, void* buffer, uint32_t size) {
    mMemory.counters.fileReads++;
    return mStore.readRemote(name, buffer, size);
}

uint64_t POnlineService::getFileSize(const char* name) {
    return mStore.remoteSize(name);
}

bool POnlineService::fileExists(const char* name) {
    mMemory.counters.fileExists++;
    return mStore.remoteExists(name);
}

} // namespace VRDX
