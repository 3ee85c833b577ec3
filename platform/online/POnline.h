#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/online/POnlineCallbacks.h"

namespace VRDX {

class POnlineMemory;

/*
===============================================================================

    POnline

    The online services the game reports to: the user, achievements and
    statistics, leaderboards, friends' persona names and remote files for
    the save. This layer keeps them on this machine; there are no
    accounts, keys or passwords: the application id is a constant and the
    user is the login user.

    One back end per run, chosen by init from the environment variable
    GRX_ONLINE:

        "local" (the default)   a store in $XDG_DATA_HOME/grallox/ (when
                                XDG_DATA_HOME is unset, empty or relative:
                                $HOME/.local/share/grallox/)
        "local:<folder>"        a store in that folder
        "memory"                a store in memory only, with injectable
                                faults and call counters (POnlineMemory),
                                for tests
        "offline"               no services

    Offline, before init, after shutdown, or when the store cannot be
    opened, every accessor answers null: the services are not running.

    Slow requests answer through POnlineCallbacks. runCallbacks, on the
    main thread once per idle pass, delivers the queued answers in the
    order of their requests, each at least one pass after its request.
    An answer that nobody waits for is dropped.

        POnline::init();
        if (POnlineUserStats* stats = POnline::userStats()) { stats->requestCurrentStats(); }
        ...
        POnline::runCallbacks();        // every idle pass
        ...
        POnline::shutdown();

    Main thread only.

===============================================================================
*/

// The user of this run.
class POnlineUser {
public:
    virtual bool isLoggedOn() = 0;
    virtual uint64_t getUserId() = 0;

protected:
    ~POnlineUser() = default;
};

// A downloaded leaderboard row.
struct POnlineLeaderboardEntry {
    uint64_t user;
    int32_t globalRank;                         // 1-based
    int32_t score;
    int32_t details;                            // always 0: no details are kept
};

// Achievements and leaderboards.
class POnlineUserStats {
public:
    enum : int32_t { SORT_ASCENDING = 1, SORT_DESCENDING = 2 };
    enum : int32_t { DISPLAY_NUMERIC = 1 };
    enum : int32_t { REQUEST_GLOBAL = 0, REQUEST_AROUND_USER = 1, REQUEST_FRIENDS = 2 };
    enum : int32_t { UPLOAD_KEEP_BEST = 1, UPLOAD_FORCE_UPDATE = 2 };

    // Asks for this run's statistics: POnlineUserStatsReceived answers. False when the user is not logged on.
    virtual bool requestCurrentStats() = 0;
    // False (and *achieved untouched) until this run's statistics arrived, or for a name that is not one.
    virtual bool getAchievement(const char* name, bool* achieved) = 0;
    // Records the achievement at any time; storeStats keeps it.
    virtual bool setAchievement(const char* name) = 0;
    virtual bool storeStats() = 0;

    // POnlineLeaderboardFound answers. Boards sort descending and show numbers; a name that is not a
    // board name (POnlineText) or another sort answers "not found".
    virtual POnlineCall findOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) = 0;
    // POnlineLeaderboardScoresDownloaded answers. Global: ranks start..end; around the user: the user's
    // rank + start to the user's rank + end; friends: every friend's row and the user's (range unused).
    virtual POnlineCall downloadLeaderboardEntries(uint64_t board, int32_t request, int32_t start,
                                                   int32_t end) = 0;
    // Only while the download's answer is being delivered.
    virtual bool getDownloadedLeaderboardEntry(uint64_t entries, int32_t index,
                                               POnlineLeaderboardEntry* entry) = 0;
    // POnlineLeaderboardScoreUploaded answers.
    virtual POnlineCall uploadLeaderboardScore(uint64_t board, int32_t method, int32_t score) = 0;

protected:
    ~POnlineUserStats() = default;
};

class POnlineFriends {
public:
    // UTF-8; the user name when the user has no persona; "" for an unknown user.
    virtual const char* getFriendPersonaName(uint64_t user) = 0;

protected:
    ~POnlineFriends() = default;
};

class POnlineUtils {
public:
    virtual uint32_t getAppId() = 0;
    virtual void setOverlayNotificationPosition(int32_t position) = 0;     // there is no overlay

protected:
    ~POnlineUtils() = default;
};

// Remote files: whole files of up to 100 MB, named [A-Za-z0-9._-].
class POnlineRemoteStorage {
public:
    // Replaces the file atomically; false leaves the old one as it was.
    virtual bool fileWrite(const char* name, const void* data, uint32_t size) = 0;
    // Reads at most size bytes from the file's start; answers the bytes read (0 for a missing file).
    virtual int32_t fileRead(const char* name, void* buffer, uint32_t size) = 0;
    virtual bool fileExists(const char* name) = 0;
    // The file's size in bytes; 0 for a missing file.
    virtual uint64_t getFileSize(const char* name) = 0;

protected:
    ~POnlineRemoteStorage() = default;
};

class POnline {
public:
    static constexpr uint32_t APP_ID = 640480;
    static const char* const PROGRAM_FOLDER;    // "grallox"
    static const char* const DEFAULT_SEED_FOLDER;   // "Assets/GameData/Online"

    // Starts the back end the environment names; false when the services do not run. A second init
    // while running does nothing and answers true.
    static bool init();
    static void runCallbacks();
    // Drops the answers still queued; inside a handler the services stop when runCallbacks returns.
    static void shutdown();

    static POnlineUser* user();
    static POnlineUserStats* userStats();
    static POnlineFriends* friends();
    static POnlineUtils* utils();
    static POnlineRemoteStorage* remoteStorage();
    // The memory back end's faults, counters and store; null with any other back end.
    static POnlineMemory* memory();

    // The folder the local store takes its seed files from (relative paths from the working folder);
    // read by init.
    static void setSeedFolder(const char* folder);
};

} // namespace VRDX
