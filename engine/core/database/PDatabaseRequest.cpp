/*
 * Lets callers queue the loading or deletion of a database and follow the outcome. A request goes
 * into the engine's queue, finish later publishes its id and result, and the requester polls
 * isDone before reading them. Requests are reference counted, and the release that drops the last
 * reference destroys the request.
 */
#include "engine/core/database/PDatabaseRequest.h"

#include <cstring>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/internal/PDatabaseRequestQueue.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/POwner.h"

namespace VRDX {

PElementType PDatabaseRequest::staticType(&PBase::staticType);

PDatabaseRequest::PDatabaseRequest(uint32_t type, char* fileName, PDatabase* relativeDatabase,
                                   PDatabaseKey id, uint32_t priority)
    : type(type), fileName(fileName), relativeDatabase(relativeDatabase), databaseId(id), priority(priority) {
}

// The name has to come from PStringPool, since the request owns it and returns it there.
PDatabaseRequest::~PDatabaseRequest() {
    PStringPool::get().free(fileName);
}

PDatabaseKey PDatabaseRequest::getDatabaseId() const {
    return atomicLoad(&databaseId);
}

PResult PDatabaseRequest::getResult() const {
    return (PResult)atomicLoad(&result);
}

uint32_t PDatabaseRequest::getReferenceCount() const {
    return atomicLoad(&referenceCount);
}

bool PDatabaseRequest::isDone() const {
    return atomicLoad(&done) != 0;
}

// The id and result are stored before done, which the requester polls.
void PDatabaseRequest::finish(PDatabaseKey id, PResult outcome) {
    atomicStore(&databaseId, id);
    atomicStore(&result, (uint32_t)outcome);
    atomicStore(&done, 1);
}

// A load is compared by file name and a deletion by key; the relative database and the priority do
// not count. For a load, otherName must not be null.
bool PDatabaseRequest::matches(uint32_t otherType, const char* otherName, PDatabaseKey id) const {
    if (type != otherType) {
        return false;
    }
    return type == LOAD ? std::strcmp(fileName, otherName) == 0 : databaseId == id;
}

// Requests are queued by the engine-wide database state; before start-up and after shut-down there is no
// queue (PE_NOT_INITIALIZED).
static PDatabaseRequestQueue* getQueue() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? &state->requestQueue : nullptr;
}

PResult PDatabaseRequest::queueLoad(PDatabaseRequest** request, const char* name, PDatabase* relativeDatabase,
                                    uint32_t priority) {
    if (request == nullptr || name == nullptr || relativeDatabase == nullptr) {
        return PE_NULL_POINTER;
    }
    PDatabaseRequestQueue* queue = getQueue();
    return queue != nullptr ? queue->queue(request, LOAD, name, relativeDatabase, 0, priority)
                            : PE_NOT_INITIALIZED;
}

PResult PDatabaseRequest::queueDelete(PDatabaseRequest** request, PDatabaseKey id, uint32_t priority) {
    if (request == nullptr) {
        return PE_NULL_POINTER;
    }
    if (id == 0) {
        return PE_INVALID_VALUE;
    }
    PDatabaseRequestQueue* queue = getQueue();
    return queue != nullptr ? queue->queue(request, DELETE, nullptr, nullptr, id, priority)
                            : PE_NOT_INITIALIZED;
}

PResult PDatabaseRequest::cancel(PDatabaseRequest* request) {
    if (request == nullptr) {
        return PE_NULL_POINTER;
    }
    // Without a queue nothing can be waiting in it, so the answer is PE_NOT_FOUND and not
    // PE_NOT_INITIALIZED.
    PDatabaseRequestQueue* queue = getQueue();
    return queue != nullptr ? queue->cancel(request) : PE_NOT_FOUND;
}

PResult PDatabaseRequest::release(PDatabaseRequest* request) {
    if (request == nullptr) {
        return PE_NULL_POINTER;
    }
    uint32_t count;
    // The swap succeeds only if the count is still the one just read; otherwise the loop reads it
    // again. A count of 0 is refused before it could wrap around. Afterwards count holds the value
    // before the drop, so 1 means this was the last reference.
    do {
        count = atomicLoad(&request->referenceCount);
        if (count == 0) {
            return PE_UNKNOWN_ERROR;
        }
    } while (!compareAndSwap(&request->referenceCount, count - 1, count));
    PResult result = PE_NO_ERROR;
    // Each release of a load unpins the database, not just the last one. If the database cannot be
    // locked, the reference has been dropped all the same and only the return value tells.
    if (request->type == LOAD) {
        PDatabase* database = PLinkResolver::lockDatabase(request->getDatabaseId(), false);
        if (database == nullptr) {
            result = PE_RESOURCE_UNAVAILABLE;
        } else {
            database->setPinned(0);
            database->unlock();
        }
    }
    if (count == 1) {
        POwner<PDatabaseRequest> last(request);
    }
    return result;
}

} // namespace VRDX
