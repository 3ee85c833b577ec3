#pragma once

#include <cstdint>

namespace VRDX {

class POnlineStore;

// Faults the memory back end injects; all off by default.
struct POnlineFaults {
    int32_t ioFailures = 0;                     // the next this many call results fail with an I/O failure
    bool missingBoards = false;                 // finds answer "not found"
    uint32_t statsAppId = 0;                    // statistics answers name this application (0: ours)
    uint32_t statsHighBits = 0;                 // and carry these high 32 bits in the game id
    int32_t statsResult = 1;                    // and this result
    int32_t latePumps = 0;                      // answers arrive this many passes later than they would
    bool failWrites = false;                    // remote files, achievements and boards are not written
    bool refuseCalls = false;                   // asynchronous calls answer the call handle 0
    int32_t extraEntries = 0;                   // downloads claim this many entries more than they hold
    bool loggedOff = false;                     // the user is not logged on
};

// Calls the services received, and what became of the answers.
struct POnlineCounters {
    int32_t requestStats = 0;
    int32_t getAchievement = 0;
    int32_t setAchievement = 0;
    int32_t storeStats = 0;
    int32_t finds = 0;
    int32_t downloads = 0;
    int32_t uploads = 0;
    int32_t fileWrites = 0;
    int32_t fileReads = 0;
    int32_t fileExists = 0;
    int32_t delivered = 0;
    int32_t dropped = 0;
};

/*
===============================================================================

    POnlineMemory

    What tests reach of the memory back end (POnline::memory()): faults
    to inject, counters of calls and answers, and its store, which tests
    fill with the local store's text formats.

        POnline::memory()->setUsers("ana\tAna\t1\n");
        POnline::memory()->setBoard("graveyard_timed_normal", "ana\t500\t1\n");
        POnline::memory()->faults.latePumps = 2;

===============================================================================
*/
class POnlineMemory {
public:
    explicit POnlineMemory(POnlineStore* store) : mpStore(store) {}

    POnlineFaults faults;
    POnlineCounters counters;

    void setUser(const char* name);             // the user of this run
    bool setUsers(const char* usersText);       // users.tsv lines; false when they do not parse
    bool setBoard(const char* board, const char* rowsText);
    POnlineStore* getStore() { return mpStore; }

private:
    POnlineStore* mpStore;
};

} // namespace VRDX
