#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    Online answers and who receives them

    Every slow request of the online services answers later, on the main
    thread, inside POnline::runCallbacks. Two kinds of receivers:

    - a callback waits for every answer of one id (1101, statistics
      received); any number of callbacks may wait for the same id;
    - a call result waits for the one answer to one call handle (1104,
      1105, 1106). Registering a call result again replaces its old
      registration, so the old call's answer then finds nobody and is
      dropped, as is every answer that nobody waits for.

    The registry is built on first use and never destroyed, so objects
    with static storage may register in their constructors (before the
    services start) and unregister in their destructors (after they
    stopped). It belongs to the main thread: no lock.

        class cBoard {
            POnlineHandler<cBoard, POnlineLeaderboardFound> mFound{this, &cBoard::OnFound};
            void Find() { POnlineCallbacks::registerCallResult(&mFound, call); }
            void OnFound(const POnlineLeaderboardFound* answer, bool ioFailure, POnlineCall call);
        };

    A handler object unregisters itself when it is destroyed.

===============================================================================
*/

// A call handle; 0 means the call was refused and nothing will answer.
typedef uint64_t POnlineCall;

// The result word of an answer: 1 is success; other values are failures.
enum : int32_t { ONLINE_RESULT_OK = 1, ONLINE_RESULT_FAIL = 2 };

// Statistics and achievements of this run arrived (callback).
struct POnlineUserStatsReceived {
    static const int32_t ID = 1101;
    uint64_t gameId;                            // the application id in the low 32 bits, the high ones 0
    int32_t result;
    uint64_t user;
};

// A board was found or created (call result of findOrCreateLeaderboard).
struct POnlineLeaderboardFound {
    static const int32_t ID = 1104;
    uint64_t board;                             // 0 when not found
    uint8_t found;
};

// Rows of a board were downloaded (call result of downloadLeaderboardEntries). The entries can be read
// with getDownloadedLeaderboardEntry only while this answer is being delivered.
struct POnlineLeaderboardScoresDownloaded {
    static const int32_t ID = 1105;
    uint64_t board;
    uint64_t entries;
    int32_t count;
};

// A score was uploaded (call result of uploadLeaderboardScore).
struct POnlineLeaderboardScoreUploaded {
    static const int32_t ID = 1106;
    uint8_t success;
    uint64_t board;
    int32_t score;
    uint8_t changed;                            // the board now holds this score for the user
    int32_t newRank;                            // 1-based; 0 when the user has no row
    int32_t previousRank;
};

// A receiver of answers of one id.
class POnlineCallback {
public:
    explicit POnlineCallback(int32_t id) : mId(id) {}
    virtual ~POnlineCallback();                 // unregisters
    POnlineCallback(const POnlineCallback&) = delete;
    POnlineCallback& operator=(const POnlineCallback&) = delete;

    // data points to the answer record of the id; call is 0 for callbacks.
    virtual void run(const void* data, bool ioFailure, POnlineCall call) = 0;
    int32_t getId() const { return mId; }

private:
    int32_t mId;
};

// A receiver that calls a member function of its owner with the typed answer.
template <typename Owner, typename Answer> class POnlineHandler : public POnlineCallback {
public:
    typedef void (Owner::*Method)(const Answer* answer, bool ioFailure, POnlineCall call);

    POnlineHandler(Owner* owner, Method method)
        : POnlineCallback(Answer::ID), mOwner(owner), mMethod(method) {}

    void run(const void* data, bool ioFailure, POnlineCall call) override {
        (mOwner->*mMethod)(static_cast<const Answer*>(data), ioFailure, call);
    }

private:
    Owner* mOwner;
    Method mMethod;
};

class POnlineCallbacks {
public:
    // Waits for every answer of the callback's id. Registering twice keeps one registration.
    static void registerCallback(POnlineCallback* callback);
    static void unregisterCallback(POnlineCallback* callback);
    static bool isCallbackRegistered(const POnlineCallback* callback);

    // Waits for the one answer to call, replacing what the object waited for before; call 0 only
    // unregisters.
    static void registerCallResult(POnlineCallback* callback, POnlineCall call);
    static void unregisterCallResult(POnlineCallback* callback);
    static POnlineCall getPendingCall(const POnlineCallback* callback);     // 0 when none

    // Hands an answer to its receivers: the call result of call (which is unregistered first, it runs
    // once), or, for call 0, every callback of the id. False when nobody waited.
    static bool deliver(int32_t id, POnlineCall call, const void* data, bool ioFailure);
};

} // namespace VRDX
