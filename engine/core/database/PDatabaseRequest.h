#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PSimpleListElement.h"
#include "engine/core/types/PBase.h"

namespace VRDX {

/*
===============================================================================

    PDatabaseRequest

    A load or delete of a database, queued for the loading steps
    (PLinkResolver::processRequests). The queue is sorted by priority, 0
    to 255, lower values first; a request goes behind every queued request
    of equal or lower value. Queueing the file name (or database id) of a
    request still queued shares that request: its reference count rises,
    and a lower priority value moves it forward. Every new request
    releases the request semaphore once.

    A loading step takes the first request and processes it: a load finds or
    loads the file relative to the request's database and pins the database
    (one that another thread is still reading once the read has ended;
    PE_RESOURCE_UNAVAILABLE and no id when that read failed and deleted it); a
    delete deletes the database when it is not pinned and nothing references
    it. done is set then, with the result and the database id. The requester
    polls isDone and ends its share with release (which unpins a loaded
    database); a request still queued is withdrawn with cancel instead.

        PDatabaseRequest* request;
        if (PDatabaseRequest::queueLoad(&request, "level.vrdx.gz", menu, 10) == PE_NO_ERROR) {
            ...wait until request->isDone(), use request->getDatabaseId()...
            PDatabaseRequest::release(request);
        }

===============================================================================
*/
class PDatabaseRequest : public PSimpleListElement<PDatabaseRequest>, public PBase {
public:
    enum : uint32_t { LOAD = 1, DELETE = 2 };
    static constexpr uint32_t MAX_PRIORITY = 255;

    ~PDatabaseRequest() override; // frees the file name

    PElementType* getType() const override { return &staticType; }

    // PE_NULL_POINTER null name or database, PE_OUT_OF_MEMORY without memory. Priorities above MAX_PRIORITY
    // become MAX_PRIORITY.
    // Before engine start-up and after shut-down there is no queue: PE_NOT_INITIALIZED (cancel:
    // PE_NOT_FOUND).
    static PResult queueLoad(PDatabaseRequest** request, const char* fileName, PDatabase* relativeDatabase,
                             uint32_t priority);
    // PE_INVALID_VALUE id 0
    static PResult queueDelete(PDatabaseRequest** request, PDatabaseKey id, uint32_t priority);
    static PResult cancel(PDatabaseRequest* request); // PE_NOT_FOUND when it is not queued
    // PE_UNKNOWN_ERROR when no share is left; PE_RESOURCE_UNAVAILABLE when the database it loaded is gone.
    // The last share deletes it.
    static PResult release(PDatabaseRequest* request);

    // The loading step's side: the outcome of a request it has taken off the queue.
    void finish(PDatabaseKey id, PResult outcome);

    uint32_t getRequestType() const { return type; }
    const char* getFileName() const { return fileName; }
    PDatabase* getRelativeDatabase() const { return relativeDatabase; }
    PDatabaseKey getDatabaseId() const;
    PResult getResult() const;
    uint32_t getReferenceCount() const;
    uint32_t getPriority() const { return priority; }
    bool isDone() const;

    static PElementType staticType; // a plain class under PBase

private:
    friend class PDatabaseRequestQueue; // queues, shares and takes the requests

    PDatabaseRequest(uint32_t type, char* fileName, PDatabase* relativeDatabase, PDatabaseKey id,
                     uint32_t priority);
    bool matches(uint32_t otherType, const char* otherName, PDatabaseKey id) const;

    uint32_t type;
    char* fileName; // string-pool copy; null for a delete
    PDatabase* relativeDatabase;
    volatile uint32_t databaseId;
    volatile uint32_t result = PE_NO_ERROR;
    volatile uint32_t referenceCount = 1;
    uint32_t priority;
    volatile uint32_t done = 0;
};

} // namespace VRDX
