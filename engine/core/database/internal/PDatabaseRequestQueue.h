#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

class PDatabaseRequest;
class PDatabaseState;

/*
===============================================================================

    PDatabaseRequestQueue

    The queued database requests (PDatabaseRequest), sorted by priority,
    lower values first; a request goes behind every queued request of
    equal or lower value. Queueing what a request still queued asks for
    (the same file, or the same database to delete) shares that request;
    every new request releases the request semaphore once. The queue has
    its own spin lock.

===============================================================================
*/
class PDatabaseRequestQueue {
public:
    explicit PDatabaseRequestQueue(PDatabaseState& state) : state(state) {}
    ~PDatabaseRequestQueue() { deleteAll(); }
    PDatabaseRequestQueue(const PDatabaseRequestQueue&) = delete;
    PDatabaseRequestQueue& operator=(const PDatabaseRequestQueue&) = delete;

    PResult queue(PDatabaseRequest** out, uint32_t type, const char* fileName, PDatabase* relativeDatabase,
                  PDatabaseKey id, uint32_t priority);
    PResult cancel(PDatabaseRequest* request); // PE_NOT_FOUND when it is not queued
    PDatabaseRequest* takeNext();              // off the queue; null when none
    void deleteAll();                          // shut-down

private:
    void insertByPriority(PDatabaseRequest* request); // the caller holds the lock
    bool unlink(PDatabaseRequest* request); // false when it is not queued; the caller holds the lock

    PDatabaseState& state;
    PDatabaseRequest* head = nullptr;
    PSpinLock lock;
};

} // namespace VRDX
