#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/online/POnline.h"
#include "platform/online/POnlineMemory.h"
#include "platform/online/POnlineStore.h"

namespace VRDX {

/*
===============================================================================

    POnlineService

    The running back end behind POnline's accessors: it answers every
    call from its store and queues the answers of the slow ones, which
    runCallbacks delivers. A request does its work when it is made (a
    download takes its rows then); only the answer waits.

    Answers are due one pass after the pass in which they were queued
    (plus the injected lateness), and leave the queue in order: a late
    answer holds back those behind it.

===============================================================================
*/
class POnlineService final : public POnlineUser,
                             public POnlineUserStats,
                             public POnlineFriends,
                             public POnlineUtils,
                             public POnlineRemoteStorage {
public:
    POnlineService();
    ~POnlineService();

    // The local store in folder; false when it cannot be opened.
    bool openLocal(const std::string& folder, const std::string& seedFolder, const char* userName);
    void openMemory();

    // Delivers the answers that are due; stops early when stop() returns true.
    void runCallbacks(bool (*stop)());

    POnlineMemory* getMemory() { return &mMemory; }
    POnlineStore* getStore() { return &mStore; }

    // POnlineUser
    bool isLoggedOn() override;
    uint64_t getUserId() override;
    // POnlineUserStats
    bool requestCurrentStats() override;
    bool getAchievement(const char* name, bool* achieved) override;
    bool setAchievement(const char* name) override;
    bool storeStats() override;
    POnlineCall findOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) override;
    POnlineCall downloadLeaderboardEntries(uint64_t board, int32_t request, int32_t start,
                                           int32_t end) override;
    bool getDownloadedLeaderboardEntry(uint64_t entries, int32_t index,
                                       POnlineLeaderboardEntry* entry) override;
    POnlineCall uploadLeaderboardScore(uint64_t board, int32_t method, int32_t score) override;
    // POnlineFriends
    const char* getFriendPersonaName(uint64_t user) override;
    // POnlineUtils
    uint32_t getAppId() override;
    void setOverlayNotificationPosition(int32_t position) override;
    // POnlineRemoteStorage
    uint64_t getFileSize(const char* name) override;
    bool fileWrite(const char* name, const void* data, uint32_t size) override;
    int32_t fileRead(const char* name, void* buffer, uint32_t size) override;
    bool fileExists(const char* name) override;

private:
    struct Answer {
        int32_t id;
        POnlineCall call;
        bool ioFailure;
        uint64_t due;
        union {
            POnlineUserStatsReceived stats;
            POnlineLeaderboardFound found;
            POnlineLeaderboardScoresDownloaded downloaded;
            POnlineLeaderboardScoreUploaded uploaded;
        } data;
        std::vector<POnlineLeaderboardEntry> entries;
    };

    Answer* queue(int32_t id, POnlineCall call);
    bool takeIoFailure();

    POnlineStore mStore;
    POnlineMemory mMemory;
    std::deque<Answer> mAnswers;
    uint64_t mPasses = 0;
    uint64_t mNextCall = 1;
    uint64_t mNextEntries = 1;
    bool mStatsArrived = false;
    const Answer* mpDelivering = nullptr;       // the answer in delivery, whose entries can be read
};

} // namespace VRDX
