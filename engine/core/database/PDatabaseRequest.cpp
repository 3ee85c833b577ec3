#include "engine/core/database/PDatabaseRequest.h"

#include <cstring>

#include "engine/core/database/PLinkResolverState.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

PElementType PDatabaseRequest::staticType(&PBase::staticType);

static PDatabaseRequest* queueHead = nullptr;
static PSpinLock queueLock;

PDatabaseRequest::PDatabaseRequest(uint32_t type, char* fileName, PDatabase* relativeDatabase,
                                   PDatabaseKey id, uint32_t priority)
    : type(type), fileName(fileName), relativeDatabase(relativeDatabase), databaseId(id), priority(priority) {
}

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

bool PDatabaseRequest::matches(uint32_t otherType, const char* otherName, PDatabaseKey id) const {
    if (type != otherType) {
        return false;
    }
    return type == LOAD ? std::strcmp(fileName, otherName) == 0 : databaseId == id;
}

void PDatabaseRequest::insertByPriority() {
    PDatabaseRequest** link = &queueHead;
    while (*link != nullptr && (*link)->priority <= priority) {
        link = &(*link)->next;
    }
    next = *link;
    *link = this;
}

bool PDatabaseRequest::unlinkQueued() {
    for (PDatabaseRequest** link = &queueHead; *link != nullptr; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            next = nullptr;
            return true;
        }
    }
    return false;
}

// The new request is made before the queue's lock is taken; when an identical request turns out to be
// queued, that one is shared and the new one dropped.
PResult PDatabaseRequest::queue(PDatabaseRequest** out, uint32_t type, const char* name,
                                PDatabase* relativeDatabase, PDatabaseKey id, uint32_t priority) {
    if (priority > MAX_PRIORITY) {
        priority = MAX_PRIORITY;
    }
    char* copy = PStringPool::get().copyText(name);
    if (name != nullptr && copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PDatabaseRequest* created = new PDatabaseRequest(type, copy, relativeDatabase, id, priority);
    if (created == nullptr) {
        PStringPool::get().free(copy);
        return PE_OUT_OF_MEMORY;
    }
    PDatabaseRequest* shared = nullptr;
    {
        PSpinLockScope scope(queueLock);
        for (PDatabaseRequest* r = queueHead; r != nullptr && shared == nullptr; r = r->next) {
            if (r->matches(type, name, id)) {
                shared = r;
            }
        }
        if (shared != nullptr) {
            atomicAdd(&shared->referenceCount, 1);
            if (priority < shared->priority) {
                shared->unlinkQueued();
                shared->priority = priority;
                shared->insertByPriority();
            }
        } else {
            created->insertByPriority();
        }
    }
    if (shared != nullptr) {
        delete created;
        *out = shared;
        return PE_NO_ERROR;
    }
    PLinkResolverState::releaseCount();
    *out = created;
    return PE_NO_ERROR;
}

PResult PDatabaseRequest::queueLoad(PDatabaseRequest** request, const char* name, PDatabase* relativeDatabase,
                                    uint32_t priority) {
    if (request == nullptr || name == nullptr || relativeDatabase == nullptr) {
        return PE_NULL_POINTER;
    }
    return queue(request, LOAD, name, relativeDatabase, 0, priority);
}

PResult PDatabaseRequest::queueDelete(PDatabaseRequest** request, PDatabaseKey id, uint32_t priority) {
    if (request == nullptr) {
        return PE_NULL_POINTER;
    }
    if (id == 0) {
        return PE_INVALID_VALUE;
    }
    return queue(request, DELETE, nullptr, nullptr, id, priority);
}

// The semaphore count the request released stays: a loading step woken by it finds nothing and answers 1.
PResult PDatabaseRequest::cancel(PDatabaseRequest* request) {
    if (request == nullptr) {
        return PE_NULL_POINTER;
    }
    bool last = false;
    {
        PSpinLockScope scope(queueLock);
        PDatabaseRequest* r = queueHead;
        while (r != nullptr && r != request) {
            r = r->next;
        }
        if (r == nullptr) {
            return PE_NOT_FOUND;
        }
        last = atomicAdd(&request->referenceCount, (uint32_t)-1) == 0;
        if (last) {
            request->unlinkQueued();
        }
    }
    if (last) {
        delete request;
    }
    return PE_NO_ERROR;
}

PResult PDatabaseRequest::release(PDatabaseRequest* request) {
    if (request == nullptr) {
        return PE_NULL_POINTER;
    }
    uint32_t count;
    do {
        count = atomicLoad(&request->referenceCount);
        if (count == 0) {
            return PE_UNKNOWN_ERROR;
        }
    } while (!compareAndSwap(&request->referenceCount, count - 1, count));
    PResult result = PE_NO_ERROR;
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
        delete request;
    }
    return result;
}

PDatabaseRequest* PDatabaseRequest::takeNext() {
    PSpinLockScope scope(queueLock);
    PDatabaseRequest* request = queueHead;
    if (request != nullptr) {
        queueHead = request->next;
        request->next = nullptr;
    }
    return request;
}

void PDatabaseRequest::deleteQueued() {
    PDatabaseRequest* requests;
    {
        PSpinLockScope scope(queueLock);
        requests = queueHead;
        queueHead = nullptr;
    }
    while (requests != nullptr) {
        PDatabaseRequest* next = requests->next;
        delete requests;
        requests = next;
    }
}

} // namespace VRDX
